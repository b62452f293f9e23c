#pragma once
// The bare Lua 5.4 figure the interpreter's costs are compared with: a host that keeps one
// global table, compiles the formula once and refills the same names.
#include <lua.hpp>

#include <cmath>
#include <string>

namespace bench {

// A Lua state with the formula compiled once and one global table it runs in. The bare
// host refills the same names, so it keeps the table and overwrites the values: the least
// work any host can do for one evaluation.
class BareLua {
public:
    explicit BareLua(const char* formula) : L_(luaL_newstate()) {
        luaL_openlibs(L_);
        const std::string chunk = std::string("return ") + formula;
        luaL_loadstring(L_, chunk.c_str());
        formula_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_createtable(L_, 0, 128);
    }
    ~BareLua() { lua_close(L_); }
    BareLua(const BareLua&) = delete;
    BareLua& operator=(const BareLua&) = delete;

    // Emptying: "ret" = 0 (the other names are all written again).
    void Clear() {
        lua_pushnumber(L_, 0.0);
        lua_setfield(L_, 1, "ret");
    }
    void SetNumber(const char* name, double value) {
        lua_pushnumber(L_, value);
        lua_setfield(L_, 1, name);
    }
    void SetText(const char* name, const char* value) {
        lua_pushstring(L_, value);
        lua_setfield(L_, 1, name);
    }
    // Runs the formula in the table, stores its value in "ret" and reads "ret" back
    // (NaN when the formula fails).
    double Evaluate() {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, formula_);
        lua_pushvalue(L_, 1);
        lua_setupvalue(L_, -2, 1);
        if (lua_pcall(L_, 0, 1, 0) != LUA_OK) {
            lua_pop(L_, 1);
            return std::nan("");
        }
        lua_setfield(L_, 1, "ret");
        lua_getfield(L_, 1, "ret");
        const double result = lua_tonumber(L_, -1);
        lua_pop(L_, 1);
        return result;
    }

private:
    lua_State* L_;
    int formula_ = LUA_NOREF;
};

} // namespace bench
