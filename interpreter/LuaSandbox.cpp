#include "LuaSandbox.h"

#include "LuaPatterns.h"

#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <time.h>

namespace interpreter {

namespace {

// Standard names a formula may not use; reading one of them (when no variable has that
// name) fails with a clear text instead of a nil.
constexpr std::string_view kUnavailableNames[] = {
    "io",       "os",      "require",  "load",           "loadstring",   "dofile",
    "loadfile", "debug",   "package",  "collectgarbage", "coroutine",    "print",
    "rawget",   "rawset",  "rawequal", "rawlen",         "getmetatable", "setmetatable",
    "module",   "setfenv", "getfenv",  "warn",           "_G",
};

constexpr const char* kBaseFunctions[] = {"assert", "error",    "ipairs",   "next", "pairs",
                                          "select", "tonumber", "tostring", "type", "_VERSION"};

struct Library {
    const char* name;
    lua_CFunction open;
};
constexpr Library kLibraries[] = {
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_UTF8LIBNAME, luaopen_utf8},
};

constexpr const char* kMoveNames[] = {"DammiPrimoFiglio", "DammiNodoSuccessivo", "DammiNodoPadre",
                                      "DammiPrimaLavorazione", "DammiLavorazioneSuccessiva"};

constexpr const char* kResultName = "ret";

// The most names an expression may read to run on its own environment (more: the usual path).
constexpr int kMostPlainReads = 64;

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// What may follow an operand and would make it a call, a field or an index.
bool opensAccess(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    if (at >= text.size()) return false;
    const char c = text[at];
    if (c == '.') return !(at + 1 < text.size() && text[at + 1] == '.'); // ".." joins, "." is a field
    return c == '(' || c == '{' || c == '[' || c == ':' || c == '"' || c == '\'';
}

// The names an expression reads, each once in the order of first use, when it is made only of
// names, numbers, short texts, operators and parentheses: no call, field, index, table, function,
// comment or long text. Such an expression cannot run anything that writes a variable, so its
// names may be read before it runs. False (the usual path) for anything else or too many names.
bool PlainReads(std::string_view text, std::string_view (&names)[kMostPlainReads], int& count) {
    static constexpr std::string_view kOperandWords[] = {"and", "or", "not", "nil", "true", "false"};
    static constexpr std::string_view kOtherWords[] = {
        "break", "do", "else",  "elseif", "end",    "for",  "function", "goto",
        "if",    "in", "local", "repeat", "return", "then", "until",    "while"};
    count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (isNameStart(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            const std::string_view word = text.substr(i, end - i);
            i = end;
            if (std::find(std::begin(kOperandWords), std::end(kOperandWords), word) !=
                std::end(kOperandWords))
                continue;
            if (std::find(std::begin(kOtherWords), std::end(kOtherWords), word) != std::end(kOtherWords) ||
                word == "_ENV" || opensAccess(text, i))
                return false;
            if (std::find(names, names + count, word) != names + count) continue;
            if (count == kMostPlainReads) return false;
            names[count++] = word;
        } else if ((c >= '0' && c <= '9') ||
                   (c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')) {
            // A number: digits, letters (hexadecimal, exponents), points and an exponent's sign.
            ++i;
            while (i < text.size() &&
                   (isNameChar(text[i]) || text[i] == '.' ||
                    ((text[i] == '+' || text[i] == '-') &&
                     (text[i - 1] == 'e' || text[i - 1] == 'E' || text[i - 1] == 'p' || text[i - 1] == 'P'))))
                ++i;
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c) {
                if (text[i] == '\n') return false;
                i += text[i] == '\\' ? 2 : 1;
            }
            if (i >= text.size()) return false;
            ++i;
            if (opensAccess(text, i)) return false;
        } else if (c == ')') {
            ++i;
            if (opensAccess(text, i)) return false;
        } else if (c == '-') {
            if (i + 1 < text.size() && text[i + 1] == '-') return false; // a comment
            ++i;
        } else if (c == '.') {
            // "..": joining ("..." and a lone "." were refused or are not expressions).
            if (!(i + 1 < text.size() && text[i + 1] == '.') || (i + 2 < text.size() && text[i + 2] == '.'))
                return false;
            i += 2;
        } else if (c == '=') {
            if (!(i + 1 < text.size() && text[i + 1] == '=')) return false;
            i += 2;
        } else if (std::strchr("+*/%^#&~|<>(", c) != nullptr) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

bool isUnavailable(std::string_view name) {
    for (std::string_view unavailable : kUnavailableNames)
        if (name == unavailable) return true;
    return false;
}

void pushNumber(lua_State* L, double value) {
    constexpr double kLargestExactInteger = 9007199254740992.0; // 2^53
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kLargestExactInteger &&
        !(value == 0.0 && std::signbit(value)))
        lua_pushinteger(L, static_cast<lua_Integer>(value));
    else
        lua_pushnumber(L, value);
}

// The value of a variable as formulas read it.
void pushValue(lua_State* L, const Variable& variable) {
    if (variable.isText())
        lua_pushlstring(L, variable.text().data(), variable.text().size());
    else
        pushNumber(L, variable.number());
}

// The writes into the set allocate on the C++ heap; they are kept apart so that no C++
// object is alive when the caller raises a Lua error. On a refusal the reason is copied
// into failure.
void describeRefusal(char* failure, std::size_t failureSize) noexcept {
    try {
        throw;
    } catch (const std::length_error& e) {
        std::snprintf(failure, failureSize, "%s", e.what());
    } catch (...) {
        std::snprintf(failure, failureSize, "%s", "not enough memory");
    }
}

bool storeNumber(VariableSet& set, std::string_view name, double value, char* failure,
                 std::size_t failureSize) noexcept {
    try {
        set.setNumber(name, value);
        return true;
    } catch (...) {
        describeRefusal(failure, failureSize);
        return false;
    }
}

bool storeText(VariableSet& set, std::string_view name, std::string_view value, char* failure,
               std::size_t failureSize) noexcept {
    try {
        set.setText(name, value);
        return true;
    } catch (...) {
        describeRefusal(failure, failureSize);
        return false;
    }
}

// Calls one move of the host's callback; on an exception copies its text into failure.
bool callMove(IKeloCallBack& callback, int which, std::int32_t id, std::int32_t& result, char* failure,
              std::size_t failureSize) noexcept {
    try {
        switch (which) {
        case 0:
            result = callback.DammiPrimoFiglio(id);
            break;
        case 1:
            result = callback.DammiNodoSuccessivo(id);
            break;
        case 2:
            result = callback.DammiNodoPadre(id);
            break;
        case 3:
            result = callback.DammiPrimaLavorazione(id);
            break;
        default:
            result = callback.DammiLavorazioneSuccessiva(id);
            break;
        }
        return true;
    } catch (const std::exception& e) {
        std::snprintf(failure, failureSize, "%s", e.what());
    } catch (...) {
        std::snprintf(failure, failureSize, "%s", "unknown error");
    }
    return false;
}

bool callVersion(IKeloCallBack& callback, std::int32_t& result, char* failure,
                 std::size_t failureSize) noexcept {
    try {
        result = callback.GetVersione();
        return true;
    } catch (const std::exception& e) {
        std::snprintf(failure, failureSize, "%s", e.what());
    } catch (...) {
        std::snprintf(failure, failureSize, "%s", "unknown error");
    }
    return false;
}

// Processor time this thread has used, in seconds.
double threadProcessorTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string numberText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

} // namespace

LuaSandbox& LuaSandbox::of(lua_State* L) {
    return **static_cast<LuaSandbox**>(lua_getextraspace(L));
}

void* LuaSandbox::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* memory = static_cast<Memory*>(ud);
    if (!block) oldSize = 0; // then oldSize only tells the kind of object
    if (newSize == 0) {
        std::free(block);
        memory->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && newSize - oldSize > memory->limit - memory->used) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (!grown) return nullptr;
    memory->used = memory->used - oldSize + newSize;
    if (newSize > oldSize && memory->sandbox) memory->sandbox->countAllocation(newSize - oldSize);
    return grown;
}

// What a running formula allocates counts against its budget. The allocator cannot raise an
// error: once the budget is spent, the count hook is made to run at the next instruction.
void LuaSandbox::countAllocation(std::size_t bytes) noexcept {
    if (!set_ || phase_ != Phase::Running) return;
    instructions_ += static_cast<std::int64_t>(bytes / kBytesPerStep);
    if (instructions_ > kInstructionBudget && !budgetExceeded_) {
        budgetExceeded_ = true;
        lua_sethook(L_, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
    }
}

bool LuaSandbox::outOfTime() {
    const double now = threadProcessorTime();
    if (startTime_ < 0) startTime_ = now;
    return now - startTime_ > kTimeLimit;
}

void LuaSandbox::countHook(lua_State* L, lua_Debug*) {
    LuaSandbox& sandbox = of(L);
    sandbox.instructions_ += kHookInterval;
    if (sandbox.instructions_ > kInstructionBudget) sandbox.budgetExceeded_ = true;
    if (!sandbox.budgetExceeded_ && sandbox.outOfTime()) sandbox.timeExceeded_ = true;
    if (sandbox.budgetExceeded_ || sandbox.timeExceeded_) luaL_error(L, "instruction budget exceeded");
}

void LuaSandbox::countSteps(lua_State* L, long steps) {
    LuaSandbox& sandbox = of(L);
    sandbox.instructions_ += steps;
    if (sandbox.instructions_ > kInstructionBudget) sandbox.budgetExceeded_ = true;
    if (!sandbox.budgetExceeded_ && steps >= kHookInterval && sandbox.outOfTime())
        sandbox.timeExceeded_ = true;
    if (sandbox.budgetExceeded_ || sandbox.timeExceeded_) luaL_error(L, "instruction budget exceeded");
}

namespace {

// How a library function's work is counted beyond its values and texts.
enum LibraryCallKind : lua_Integer {
    kPlainCall,   // nothing more
    kTableLength, // it goes through the table it takes first (table.concat, insert, remove, unpack)
    kTableSort,   // n log n comparisons of the table it takes first
    kTableMove,   // the range (f, e) it takes second and third
    kRepetition,  // string.rep: a step per repetition when the text and the separator are empty
};

LibraryCallKind kindOf(const char* library, const char* function) {
    if (std::strcmp(library, LUA_STRLIBNAME) == 0 && std::strcmp(function, "rep") == 0) return kRepetition;
    if (std::strcmp(library, LUA_TABLIBNAME) != 0) return kPlainCall;
    if (std::strcmp(function, "sort") == 0) return kTableSort;
    if (std::strcmp(function, "move") == 0) return kTableMove;
    if (std::strcmp(function, "pack") == 0) return kPlainCall;
    return kTableLength;
}

// At most what the budget can take, so that the sums below cannot overflow.
constexpr long kMostSteps = LuaSandbox::kInstructionBudget + 1;

long textSteps(lua_State* L, int first, int last) {
    long steps = 0;
    for (int i = first; i <= last; ++i)
        if (lua_type(L, i) == LUA_TSTRING)
            steps += static_cast<long>(lua_rawlen(L, i) / LuaSandbox::kBytesPerStep);
    return std::min(steps, kMostSteps);
}

// Whether the value at index is a text without a byte (a number is never one).
bool emptyText(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING && lua_rawlen(L, index) == 0;
}

} // namespace

// A library function called through its counting closure: (original function, kind).
int LuaSandbox::countedLibraryCall(lua_State* L) {
    const auto kind = static_cast<LibraryCallKind>(lua_tointeger(L, lua_upvalueindex(2)));
    const int arguments = lua_gettop(L);
    long steps = 1 + arguments + textSteps(L, 1, arguments);
    if ((kind == kTableLength || kind == kTableSort) && lua_type(L, 1) == LUA_TTABLE) {
        const auto length = static_cast<double>(lua_rawlen(L, 1));
        const double work = kind == kTableSort ? length * std::log2(length + 1) : length;
        steps += static_cast<long>(std::min(work, static_cast<double>(kMostSteps)));
    } else if (kind == kTableMove) {
        int fromIsInteger = 0, toIsInteger = 0;
        const lua_Integer from = lua_tointegerx(L, 2, &fromIsInteger),
                          to = lua_tointegerx(L, 3, &toIsInteger);
        if (fromIsInteger && toIsInteger && to >= from) {
            const auto range = static_cast<lua_Unsigned>(to) - static_cast<lua_Unsigned>(from);
            steps += static_cast<long>(std::min<lua_Unsigned>(range, kMostSteps));
        }
    } else if (kind == kRepetition && emptyText(L, 1) && (lua_isnoneornil(L, 3) || emptyText(L, 3))) {
        // Repeating nothing gives nothing, yet goes through every repetition: the text it
        // returns does not show that work.
        int timesIsInteger = 0;
        const lua_Integer times = lua_tointegerx(L, 2, &timesIsInteger);
        if (timesIsInteger && times > 0)
            steps += static_cast<long>(std::min<lua_Unsigned>(static_cast<lua_Unsigned>(times), kMostSteps));
    }
    countSteps(L, steps);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    const int results = lua_gettop(L);
    countSteps(L, results + textSteps(L, 1, results));
    return results;
}

// Replaces every function of the library table at index with its counting closure. The
// original stays in the global table (out of the formulas' reach) as "library.function", where
// Lua finds the name it gives in the function's argument errors.
void LuaSandbox::countLibraryCalls(lua_State* L, int library, const char* name) {
    library = lua_absindex(L, library);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int globals = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, library) != 0) {
        if (lua_type(L, -1) == LUA_TFUNCTION && lua_type(L, -2) == LUA_TSTRING) {
            lua_pushfstring(L, "%s.%s", name, lua_tostring(L, -2));
            lua_pushvalue(L, -2);
            lua_rawset(L, globals);
            lua_pushinteger(L, kindOf(name, lua_tostring(L, -2)));
            lua_pushcclosure(L, &LuaSandbox::countedLibraryCall, 2);
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, library); // changes the value of a key being visited: allowed
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

void LuaSandbox::noteStatus(int status) {
    if (status == LUA_ERRMEM) memoryExceeded_ = true;
}

std::unique_ptr<LuaSandbox> LuaSandbox::create(std::string& error) {
    std::unique_ptr<LuaSandbox> sandbox(new LuaSandbox);
    sandbox->L_ = lua_newstate(&LuaSandbox::allocate, &sandbox->memory_);
    if (!sandbox->L_) {
        error = "the formula interpreter could not start: not enough memory";
        return nullptr;
    }
    *static_cast<LuaSandbox**>(lua_getextraspace(sandbox->L_)) = sandbox.get();
    sandbox->memory_.sandbox = sandbox.get();
    lua_pushcfunction(sandbox->L_, &LuaSandbox::setUp);
    if (lua_pcall(sandbox->L_, 0, 0, 0) != LUA_OK) {
        error = "the formula interpreter could not start: ";
        error += lua_type(sandbox->L_, -1) == LUA_TSTRING ? lua_tostring(sandbox->L_, -1) : "unknown error";
        return nullptr;
    }
    return sandbox;
}

LuaSandbox::~LuaSandbox() {
    if (L_) lua_close(L_);
}

int LuaSandbox::setUp(lua_State* L) {
    LuaSandbox& sandbox = of(L);

    lua_newtable(L); // 1: the standard names visible to formulas
    luaL_requiref(L, LUA_GNAME, luaopen_base, 0);
    for (const char* name : kBaseFunctions) {
        lua_getfield(L, -1, name);
        if (std::strcmp(name, "tonumber") == 0) {
            // It reads the whole text it is given.
            lua_pushinteger(L, kPlainCall);
            lua_pushcclosure(L, &LuaSandbox::countedLibraryCall, 2);
        }
        lua_setfield(L, 1, name);
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, &LuaSandbox::protectedCall);
    lua_setfield(L, 1, "pcall");
    lua_pushcfunction(L, &LuaSandbox::protectedCallWithHandler);
    lua_setfield(L, 1, "xpcall");

    // Read-only views of the libraries: an empty table whose reads go to the library and
    // whose writes fail. Strings index the real string table, so dump goes from there.
    for (const Library& library : kLibraries) {
        luaL_requiref(L, library.name, library.open, 0);
        if (std::strcmp(library.name, LUA_STRLIBNAME) == 0) {
            lua_pushnil(L);
            lua_setfield(L, -2, "dump");
            InstallCountedPatterns(L, -1, &LuaSandbox::countSteps);
        }
        if (std::strcmp(library.name, LUA_MATHLIBNAME) != 0) countLibraryCalls(L, -1, library.name);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushvalue(L, -3);
        lua_setfield(L, -2, "__index");
        lua_pushstring(L, library.name);
        lua_pushcclosure(L, &LuaSandbox::refuseLibraryWrite, 1);
        lua_setfield(L, -2, "__newindex");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_setmetatable(L, -2);
        lua_setfield(L, 1, library.name);
        lua_pop(L, 1);
    }

    // V["any name"]: every variable, whatever its name.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, &LuaSandbox::variablesIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &LuaSandbox::variablesNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setfield(L, 1, "V");

    // The moves of the host's callback.
    for (int which = 0; which < static_cast<int>(std::size(kMoveNames)); ++which) {
        lua_pushinteger(L, which);
        lua_pushcclosure(L, &LuaSandbox::callbackMove, 1);
        lua_setfield(L, 1, kMoveNames[which]);
    }
    lua_pushcfunction(L, &LuaSandbox::callbackVersion);
    lua_setfield(L, 1, "GetVersione");

    // The environment of every formula: an empty table whose reads and writes go through
    // the metamethods, so that the variable set is read and written live.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, &LuaSandbox::environmentIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &LuaSandbox::environmentNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    sandbox.environmentRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    sandbox.librariesRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    sandbox.cacheRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushboolean(L, 0); // a placeholder, so that clearing the slot later needs no allocation
    sandbox.scriptGlobalsRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushboolean(L, 0); // the same for the last formula's function
    sandbox.lastFunctionRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushboolean(L, 0); // and for its plan of reads
    sandbox.lastReadsRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    sandbox.readsRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

HRESULT LuaSandbox::run(const char* formula, VariableSet& set, IKeloCallBack* callback, std::string& error) {
    set_ = &set;
    callback_ = callback;
    formula_ = formula;
    formulaLength_ = std::strlen(formula);
    instructions_ = 0;
    startTime_ = -1;
    budgetExceeded_ = false;
    timeExceeded_ = false;
    memoryExceeded_ = false;
    phase_ = Phase::Compiling;
    resultKind_ = kResultNone;

    lua_settop(L_, 0);
    lua_pushcfunction(L_, &LuaSandbox::runFormula);
    int status = lua_pcall(L_, 0, 0, 0);
    lua_sethook(L_, nullptr, 0, 0);
    noteStatus(status);
    HRESULT result = S_OK;
    if (status != LUA_OK) {
        error = describeFailure(status);
        result = budgetExceeded_ || timeExceeded_ ? E_ABORT : memoryExceeded_ ? E_OUTOFMEMORY : E_FAIL;
    }
    lua_settop(L_, 0);
    // Drop the script's own globals (no allocation: the slot exists), and collect at once
    // after a failure, which may have left much garbage behind.
    if (scriptGlobalsMade_ || status != LUA_OK) {
        lua_pushboolean(L_, 0);
        lua_rawseti(L_, LUA_REGISTRYINDEX, scriptGlobalsRef_);
        scriptGlobalsMade_ = false;
    }
    if (status != LUA_OK) lua_gc(L_, LUA_GCCOLLECT, 0);
    set_ = nullptr;
    callback_ = nullptr;
    formula_ = nullptr;
    formulaLength_ = 0;
    return result;
}

std::string LuaSandbox::describeFailure(int status) const {
    if (budgetExceeded_)
        return "the formula was stopped after " + std::to_string(kInstructionBudget) +
               " instructions (an endless loop?)";
    if (timeExceeded_)
        return "the formula was stopped after " + std::to_string(kTimeLimit) +
               " seconds of processor time (an endless loop?)";
    if (memoryExceeded_ || status == LUA_ERRMEM)
        return "the formula needs more memory than the " + std::to_string(kMemoryLimit >> 20) +
               " MiB it may use";
    std::string message;
    switch (lua_type(L_, -1)) {
    case LUA_TSTRING:
        message = lua_tostring(L_, -1);
        break;
    case LUA_TNUMBER:
        message = numberText(lua_tonumber(L_, -1));
        break;
    default:
        message = std::string("an error value of type ") + luaL_typename(L_, -1);
        break;
    }
    return (phase_ == Phase::Compiling ? "syntax error: " : "runtime error: ") + message;
}

int LuaSandbox::runFormula(lua_State* L) {
    LuaSandbox& sandbox = of(L);
    if (sandbox.isLastFormula()) {
        // The formula of the previous run again (an engine evaluating one formula for
        // many nodes or rows): its function without looking the text up.
        lua_settop(L, 2);
        lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.lastFunctionRef_); // 3: compiled formula
        lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.lastReadsRef_);    // 4: its plan of reads
        return runCompiled(L);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.cacheRef_);         // 1: cache
    lua_pushlstring(L, sandbox.formula_, sandbox.formulaLength_); // 2: formula text
    lua_pushvalue(L, 2);
    if (lua_rawget(L, 1) != LUA_TFUNCTION) { // 3: compiled formula
        lua_pop(L, 1);
        compile(L);
        planReads(L); // 4
        if (sandbox.cacheEntries_ >= kCacheLimit) {
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_rawseti(L, LUA_REGISTRYINDEX, sandbox.cacheRef_);
            lua_replace(L, 1);
            lua_newtable(L);
            lua_rawseti(L, LUA_REGISTRYINDEX, sandbox.readsRef_);
            sandbox.cacheEntries_ = 0;
        }
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.readsRef_);
        lua_pushvalue(L, 3);
        lua_pushvalue(L, 4);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        ++sandbox.cacheEntries_;
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.readsRef_);
        lua_pushvalue(L, 3);
        if (lua_rawget(L, -2) == LUA_TNIL) { // 5: the plan (false without one)
            lua_pop(L, 1);
            lua_pushboolean(L, 0);
        }
        lua_replace(L, 4);
        lua_settop(L, 4);
    }
    lua_pushvalue(L, 3);
    lua_rawseti(L, LUA_REGISTRYINDEX, sandbox.lastFunctionRef_);
    lua_pushvalue(L, 4);
    lua_rawseti(L, LUA_REGISTRYINDEX, sandbox.lastReadsRef_);
    sandbox.rememberLastFormula();
    return runCompiled(L);
}

namespace {

// The plan of reads of an expression: a full userdata of this header and one entry per name,
// with the names (user value 1, which keeps the texts the entries point to) and an environment
// of the expression's own (user value 2) that falls back on the formulas' environment for what
// it does not hold.
struct ReadsPlan {
    std::uint64_t set; // the set whose values the environment holds (VariableSet::id; 0: none)
    std::uint32_t count;
    struct Entry {
        const char* name;
        std::uint32_t length;
        std::uint32_t hint;    // where the set held the name last
        std::uint64_t version; // the version of the variable whose value the environment holds; 0: none
    };
    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
};
static_assert(sizeof(ReadsPlan) % alignof(ReadsPlan::Entry) == 0);

} // namespace

// An expression of plain reads (PlainReads) whose names are no standard names gets a plan
// (ReadsPlan). Before each run the values of its names are written into its environment, each
// only when its variable was written since (or is another one, or gone), so that a read is a
// table read instead of a call of the environment's __index; a name no variable has is left
// out and reads through __index as before. Pushes the plan, or false.
void LuaSandbox::planReads(lua_State* L) {
    LuaSandbox& sandbox = of(L);
    std::string_view names[kMostPlainReads];
    int count = 0;
    if (!sandbox.compiledExpression_ ||
        !PlainReads(std::string_view(sandbox.formula_, sandbox.formulaLength_), names, count)) {
        lua_pushboolean(L, 0);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.librariesRef_);
    for (int i = 0; i < count; ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        const bool standard = lua_rawget(L, -2) != LUA_TNIL;
        lua_pop(L, 1);
        if (standard || isUnavailable(names[i])) {
            lua_pop(L, 1);
            lua_pushboolean(L, 0);
            return;
        }
    }
    lua_pop(L, 1);
    auto* plan = static_cast<ReadsPlan*>(lua_newuserdatauv(
        L, sizeof(ReadsPlan) + sizeof(ReadsPlan::Entry) * static_cast<std::size_t>(count), 2));
    plan->set = 0;
    plan->count = static_cast<std::uint32_t>(count);
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        // The entry points to the text of the name the table keeps (Lua does not move it).
        const char* name = lua_pushlstring(L, names[i].data(), names[i].size());
        plan->entries()[i] = ReadsPlan::Entry{name, static_cast<std::uint32_t>(names[i].size()),
                                              std::numeric_limits<std::uint32_t>::max(), 0};
        lua_rawseti(L, -2, i + 1);
    }
    lua_setiuservalue(L, -2, 1);
    lua_createtable(L, 0, count);
    lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.environmentRef_);
    lua_getmetatable(L, -1);
    lua_setmetatable(L, -3);
    lua_pop(L, 1);
    lua_setiuservalue(L, -2, 2);
}

void LuaSandbox::fillReads(lua_State* L, int planIndex) {
    ReadsPlan& plan = *static_cast<ReadsPlan*>(lua_touserdata(L, planIndex));
    const VariableSet& set = *of(L).set_;
    lua_getiuservalue(L, planIndex, 2); // the environment
    const int environment = lua_gettop(L);
    int names = 0; // the names, once a value is written
    // Values of another set are all written again; until they are, the plan names no set (a
    // write that fails leaves it so, and the next run writes them all).
    const bool sameSet = plan.set == set.id();
    if (!sameSet) plan.set = 0;
    for (std::uint32_t i = 0; i < plan.count; ++i) {
        ReadsPlan::Entry& entry = plan.entries()[i];
        const Variable* variable = set.find(std::string_view(entry.name, entry.length), entry.hint);
        const std::uint64_t version = variable ? variable->version() : 0;
        if (sameSet && version == entry.version) continue;
        if (names == 0) {
            lua_getiuservalue(L, planIndex, 1);
            names = lua_gettop(L);
        }
        lua_rawgeti(L, names, static_cast<lua_Integer>(i) + 1);
        if (variable)
            pushValue(L, *variable);
        else
            lua_pushnil(L);
        lua_rawset(L, environment);
        entry.version = version; // after the write, which may fail for want of memory
    }
    if (!sameSet) {
        // Every entry now holds this set's value: from here on only what changes is written.
        plan.set = set.id();
    }
    if (names != 0) lua_remove(L, names);
}

bool LuaSandbox::isLastFormula() const {
    return hasLastFormula_ && lastFormula_.size() == formulaLength_ &&
           std::memcmp(lastFormula_.data(), formula_, formulaLength_) == 0;
}

void LuaSandbox::rememberLastFormula() noexcept {
    try {
        lastFormula_.assign(formula_, formulaLength_);
        hasLastFormula_ = true;
    } catch (...) {
        hasLastFormula_ = false;
    }
}

// Runs the compiled formula at stack index 3, with its plan of reads (or false) at 4, and stores
// its result.
int LuaSandbox::runCompiled(lua_State* L) {
    LuaSandbox& sandbox = of(L);
    // The script's own globals are made when the script first defines one (most formulas
    // define none); the slot holds the placeholder false until then.

    sandbox.phase_ = Phase::Running;
    lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, kHookInterval);
    // A script may assign _ENV; the environment is therefore set again on every run. The values
    // an expression of plain reads reads are written into its own environment while running,
    // so that what they take counts against the run's budget as the reads did.
    if (lua_type(L, 4) == LUA_TUSERDATA)
        fillReads(L, 4);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.environmentRef_);
    lua_setupvalue(L, 3, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 0, 1);
    // The hook stays until run() takes it away: storing the result runs no instruction it counts.
    return storeResult(L);
}

// Compiles the formula as an expression, else as a chunk; pushes the function.
int LuaSandbox::compile(lua_State* L) {
    LuaSandbox& sandbox = of(L);
    // The line break keeps a trailing comment from swallowing the closing parenthesis.
    const char* expression = lua_pushfstring(L, "return (%s\n)", sandbox.formula_);
    int status = luaL_loadbufferx(L, expression, std::strlen(expression), "=formula", "t");
    if (status == LUA_OK) {
        lua_remove(L, -2);
        sandbox.compiledExpression_ = true;
        return 1;
    }
    sandbox.compiledExpression_ = false;
    lua_pop(L, 2);
    status = luaL_loadbufferx(L, sandbox.formula_, sandbox.formulaLength_, "=formula", "t");
    if (status != LUA_OK) {
        sandbox.noteStatus(status);
        return lua_error(L);
    }
    return 1;
}

int LuaSandbox::storeResult(lua_State* L) {
    LuaSandbox& sandbox = of(L);
    bool stored = true;
    char failure[160] = "";
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        break;
    case LUA_TNUMBER:
    case LUA_TBOOLEAN: {
        const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1)
                             : lua_toboolean(L, -1)         ? 1.0
                                                            : 0.0;
        sandbox.resultKind_ = lua_type(L, -1) == LUA_TNUMBER ? kResultNumber : kResultTruth;
        // Usually "ret" is where it was: written there at once (a number takes no room to refuse).
        if (Variable* result = sandbox.set_->find(kResultName, sandbox.resultHint_))
            sandbox.set_->setNumber(*result, value);
        else
            stored = storeNumber(*sandbox.set_, kResultName, value, failure, sizeof failure);
        break;
    }
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        stored =
            storeText(*sandbox.set_, kResultName, std::string_view(text, length), failure, sizeof failure);
        sandbox.resultKind_ = kResultText;
        break;
    }
    default:
        return luaL_error(L, "the formula gave a %s, not a number or a text", luaL_typename(L, -1));
    }
    if (!stored) return luaL_error(L, "the result cannot be stored: %s", failure);
    return 0;
}

// Pushes the script's own global named by the value at keyIndex; false (nothing pushed)
// when there is none.
bool LuaSandbox::pushScriptGlobal(lua_State* L, int keyIndex) {
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, of(L).scriptGlobalsRef_) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, keyIndex);
    if (lua_rawget(L, -2) == LUA_TNIL) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

bool LuaSandbox::pushVariable(lua_State* L, int nameIndex) {
    std::size_t length = 0;
    const char* name = lua_tolstring(L, nameIndex, &length);
    const Variable* variable = of(L).set_->find(std::string_view(name, length));
    if (!variable) return false;
    pushValue(L, *variable);
    return true;
}

// Writes the number, text or boolean at valueIndex into the variable named at nameIndex.
void LuaSandbox::writeVariable(lua_State* L, int nameIndex, int valueIndex) {
    VariableSet& set = *of(L).set_;
    std::size_t length = 0;
    const char* name = lua_tolstring(L, nameIndex, &length);
    std::string_view key(name, length);
    bool stored = false;
    char failure[160] = "";
    switch (lua_type(L, valueIndex)) {
    case LUA_TNUMBER:
        stored = storeNumber(set, key, lua_tonumber(L, valueIndex), failure, sizeof failure);
        break;
    case LUA_TBOOLEAN:
        stored = storeNumber(set, key, lua_toboolean(L, valueIndex) ? 1.0 : 0.0, failure, sizeof failure);
        break;
    default: {
        std::size_t textLength = 0;
        const char* text = lua_tolstring(L, valueIndex, &textLength);
        countSteps(L, static_cast<long>(textLength / kBytesPerStep)); // the copy into the set
        stored = storeText(set, key, std::string_view(text, textLength), failure, sizeof failure);
        break;
    }
    }
    if (!stored) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.*s%s", 48, name, length > 48 ? "..." : "");
        luaL_error(L, "variable '%s' cannot be stored: %s", shown, failure);
    }
    if (key == kResultName) {
        const int type = lua_type(L, valueIndex);
        of(L).resultKind_ = type == LUA_TNUMBER    ? kResultNumber
                            : type == LUA_TBOOLEAN ? kResultTruth
                                                   : kResultText;
    }
}

// __index of the environment: (environment, key).
int LuaSandbox::environmentIndex(lua_State* L) {
    lua_settop(L, 2);
    if (pushScriptGlobal(L, 2)) return 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, of(L).librariesRef_);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL) return 1;
    lua_pop(L, 2);
    if (lua_type(L, 2) == LUA_TSTRING) {
        if (pushVariable(L, 2)) return 1;
        std::size_t length = 0;
        const char* name = lua_tolstring(L, 2, &length);
        if (isUnavailable(std::string_view(name, length)))
            return luaL_error(L, "'%s' is not available in formulas", name);
    }
    lua_pushnil(L);
    return 1;
}

// Makes the script's own globals of this run: a new table, stored in the registry and put
// at stack index 4 in place of the placeholder.
void LuaSandbox::makeScriptGlobals(lua_State* L) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, of(L).scriptGlobalsRef_);
    of(L).scriptGlobalsMade_ = true;
    lua_replace(L, 4);
}

// __newindex of the environment: (environment, key, value).
int LuaSandbox::environmentNewIndex(lua_State* L) {
    lua_settop(L, 3);
    LuaSandbox& sandbox = of(L);
    // 4: the script's own globals (false until the run makes one)
    const bool ownGlobals = lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.scriptGlobalsRef_) == LUA_TTABLE;
    lua_rawgeti(L, LUA_REGISTRYINDEX, sandbox.librariesRef_); // 5
    lua_pushvalue(L, 2);
    bool standardName = lua_rawget(L, 5) != LUA_TNIL;
    lua_pop(L, 2);
    int valueType = lua_type(L, 3);
    if (lua_type(L, 2) != LUA_TSTRING || standardName) {
        if (!ownGlobals) makeScriptGlobals(L);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, 4);
        return 0;
    }
    if (valueType == LUA_TNUMBER || valueType == LUA_TSTRING || valueType == LUA_TBOOLEAN) {
        if (ownGlobals) {
            lua_pushvalue(L, 2);
            lua_pushnil(L);
            lua_rawset(L, 4);
        }
        writeVariable(L, 2, 3);
        return 0;
    }
    std::size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    bool isVariable = sandbox.set_->find(std::string_view(name, length)) != nullptr;
    if (valueType == LUA_TNIL) {
        bool ownGlobal = false;
        if (ownGlobals) {
            lua_pushvalue(L, 2);
            ownGlobal = lua_rawget(L, 4) != LUA_TNIL;
            lua_pop(L, 1);
        }
        if (!ownGlobal && isVariable)
            return luaL_error(L, "variable '%s' cannot be removed (assign it a number or a text)", name);
    } else if (isVariable) {
        return luaL_error(L, "variable '%s' takes numbers and texts, not a %s", name, luaL_typename(L, 3));
    }
    if (!ownGlobals) makeScriptGlobals(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, 4);
    return 0;
}

// __index of V: (V, name).
int LuaSandbox::variablesIndex(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING || !pushVariable(L, 2)) lua_pushnil(L);
    return 1;
}

// __newindex of V: (V, name, value).
int LuaSandbox::variablesNewIndex(lua_State* L) {
    lua_settop(L, 3);
    if (lua_type(L, 2) != LUA_TSTRING)
        return luaL_error(L, "variable names are texts, not a %s", luaL_typename(L, 2));
    const char* name = lua_tostring(L, 2);
    int valueType = lua_type(L, 3);
    if (valueType == LUA_TNUMBER || valueType == LUA_TSTRING || valueType == LUA_TBOOLEAN) {
        writeVariable(L, 2, 3);
        return 0;
    }
    if (valueType == LUA_TNIL) {
        if (pushVariable(L, 2))
            return luaL_error(L, "variable '%s' cannot be removed (assign it a number or a text)", name);
        return 0;
    }
    return luaL_error(L, "variable '%s' takes numbers and texts, not a %s", name, luaL_typename(L, 3));
}

int LuaSandbox::refuseLibraryWrite(lua_State* L) {
    return luaL_error(L, "the library '%s' cannot be changed", lua_tostring(L, lua_upvalueindex(1)));
}

// pcall that cannot swallow the end of the instruction budget or of the memory.
int LuaSandbox::protectedCall(lua_State* L) {
    luaL_checkany(L, 1);
    return finishProtectedCall(L, lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0));
}

// xpcall (f, handler, ...) with the same guarantee. The script's handler is wrapped so
// that it is skipped once the run is being stopped: Lua runs a message handler before it
// unwinds, and after an error raised by the count hook it runs it with hooks disabled, so
// a looping handler would never be stopped.
int LuaSandbox::protectedCallWithHandler(lua_State* L) {
    int arguments = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &LuaSandbox::guardedHandler, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_replace(L, 1); // 1: guarded handler
    lua_replace(L, 2); // 2: function
    int status = lua_pcall(L, arguments - 2, LUA_MULTRET, 1);
    lua_remove(L, 1); // the guarded handler
    return finishProtectedCall(L, status);
}

// What pcall and xpcall return: the outcome as a boolean before the call's results or its
// error. An error that ends the run (instruction budget, memory) goes on up instead.
int LuaSandbox::finishProtectedCall(lua_State* L, int status) {
    LuaSandbox& sandbox = of(L);
    sandbox.noteStatus(status);
    if (status != LUA_OK && sandbox.aborting()) return lua_error(L);
    lua_pushboolean(L, status == LUA_OK);
    lua_insert(L, 1);
    return lua_gettop(L);
}

int LuaSandbox::guardedHandler(lua_State* L) {
    lua_settop(L, 1);
    if (of(L).aborting()) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int LuaSandbox::callbackVersion(lua_State* L) {
    LuaSandbox& sandbox = of(L);
    if (!sandbox.callback_) return luaL_error(L, "GetVersione: this evaluation was given no callback");
    std::int32_t version = 0;
    char failure[256] = "";
    if (!callVersion(*sandbox.callback_, version, failure, sizeof failure))
        return luaL_error(L, "GetVersione failed: %s", failure);
    lua_pushinteger(L, version);
    return 1;
}

// DammiPrimoFiglio and the other moves: (id) -> id reached, or -1.
int LuaSandbox::callbackMove(lua_State* L) {
    int which = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    const char* name = kMoveNames[which];
    lua_Integer id = luaL_checkinteger(L, 1);
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return luaL_error(L, "%s: id %I out of range", name, id);
    LuaSandbox& sandbox = of(L);
    if (!sandbox.callback_) return luaL_error(L, "%s: this evaluation was given no callback", name);
    std::int32_t reached = -1;
    char failure[256] = "";
    if (!callMove(*sandbox.callback_, which, static_cast<std::int32_t>(id), reached, failure, sizeof failure))
        return luaL_error(L, "%s(%I) failed: %s", name, id, failure);
    lua_pushinteger(L, reached);
    return 1;
}

} // namespace interpreter
