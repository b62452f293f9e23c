#pragma once
// The pattern functions of the string library (find, match, gmatch, gsub) with every step of
// the matcher counted. Lua's own matcher backtracks inside one library call, where no
// instruction hook runs: a pattern such as ("a*"):rep(20) .. "b" over a long text would keep
// the caller's thread for hours. These functions behave as Lua 5.4's do (the same matcher,
// adapted from its string library, lstrlib.c, Copyright (C) 1994-2023 Lua.org, PUC-Rio, MIT
// licence) and report their steps, so the sandbox can stop them within its budget.
struct lua_State;

namespace interpreter {

// Called with the steps made since the last call (at most a few thousand at a time); raises a
// Lua error to stop the match.
using PatternSteps = void (*)(lua_State* L, long steps);

// Replaces find, match, gmatch and gsub in the table at stack index `library` (the string
// library) with the counted functions.
void InstallCountedPatterns(lua_State* L, int library, PatternSteps steps);

} // namespace interpreter
