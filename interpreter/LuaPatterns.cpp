// The pattern functions of Lua 5.4's string library with their steps counted (see
// LuaPatterns.h). The matcher is Lua's own, function for function; what is added is the count
// of its steps (each call of the matcher, each character a repetition, a balance or a plain
// search looks at), reported every kStepsPerReport steps.
//
// Lua errors end these functions with a long jump: no object with a destructor may live on
// their stack frames.
#include "LuaPatterns.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

namespace interpreter {

namespace {

constexpr char kEscape = '%';
constexpr const char* kPatternCharacters = "^$*+?.([%-";
constexpr int kMaxCalls = 200;   // recursion depth of the matcher
constexpr int kMaxCaptures = 32; // as Lua's string library
constexpr long kStepsPerReport = 1000;
// Negative values in a capture's len are states, not lengths: -1 marks a '(' still waiting for its
// ')', -2 a '()' that yields a position.
constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;

// The ctype functions and the range tests in sets need values from 0 to 255, while a plain char
// may be negative.
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

// What one pattern operation shares between its recursive calls. The pointers lead into Lua
// strings, so those strings must stay reachable as long as the state is in use.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patternEnd;
    lua_State* L;
    PatternSteps report;
    long steps;
    // Nested calls of Match still allowed: Match takes one on entry and gives it back on a normal
    // exit.
    int matchDepth;
    // Captures opened so far, closed or not; entries from this index on hold stale data.
    unsigned char level;
    struct {
        const char* init;
        std::ptrdiff_t len;
    } capture[kMaxCaptures];
};

void Count(MatchState* ms, long steps) {
    ms->steps += steps;
    if (ms->steps >= kStepsPerReport) {
        const long made = ms->steps;
        // Cleared before the report, because the report may leave by a Lua error and not come back
        // here. It gets the full count: 5 steps added to 999 report 1004.
        ms->steps = 0;
        ms->report(ms->L, made);
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// Turns the digit after '%' into an index, '1' giving 0. '0' gives -1 and is refused, as is a
// capture that does not exist or is still open, whose length is not yet known.
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
    return l;
}

// Searches from the newest capture backwards, so that nested parentheses pair up: in '((a)b)' the
// first ')' closes capture 1 and the second closes capture 0.
int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the place just past one single-character item, where a repetition suffix may stand: for
// '[a-z]+' that is the '+'. p must not be at the pattern's end on entry; reading the character at
// the end is valid later on, as Lua strings carry a terminating zero.
const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (p == ms->patternEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        // One character is consumed before the first test for ']', so '[]]' is a set that holds
        // ']'.
        do { // look for a ']'
            if (p == ms->patternEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && p < ms->patternEnd) p++; // skip escapes (e.g. '%]')
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a':
        res = std::isalpha(c);
        break;
    case 'c':
        res = std::iscntrl(c);
        break;
    case 'd':
        res = std::isdigit(c);
        break;
    case 'g':
        res = std::isgraph(c);
        break;
    case 'l':
        res = std::islower(c);
        break;
    case 'p':
        res = std::ispunct(c);
        break;
    case 's':
        res = std::isspace(c);
        break;
    case 'u':
        res = std::isupper(c);
        break;
    case 'w':
        res = std::isalnum(c);
        break;
    case 'x':
        res = std::isxdigit(c);
        break;
    default:
        return cl == c;
    }
    // An uppercase letter is the complement of its class: '%D' tests isdigit and inverts the
    // answer. Characters that name no class have already returned above, compared as themselves,
    // so '%.' matches just a full stop.
    if (std::isupper(cl)) res = !res;
    return res;
}

// p is at the '[' and ec at the closing ']'. sig is the answer for a character found in the set,
// so a leading '^' only swaps the two results.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++; // skip the '^'
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (MatchClass(c, Byte(*p))) return sig;
        } else if (*(p + 1) == '-' && (p + 2 < ec)) {
            // p moves to the upper bound, which leaves the lower one at p - 2. A '-' right before
            // the ']' does not get here and stands for itself, as in '[a-]'.
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p)) return sig;
        } else if (Byte(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

// Tests one text character against the item from p up to ep. Failing at the text's end is what
// stops the repetition loops there.
bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
    if (s >= ms->srcEnd) return false;
    const int c = Byte(*s);
    switch (*p) {
    case '.':
        return true; // matches any char
    case kEscape:
        return MatchClass(c, Byte(*(p + 1)));
    case '[':
        return MatchBracketClass(c, p, ep - 1);
    default:
        return Byte(*p) == c;
    }
}

// p is at the two delimiters after '%b'. With '%b()' on '(a(b)c)d' cont goes 1, 2, 1, 0 and the
// result points to the 'd'.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p >= ms->patternEnd - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (*s != *p) return nullptr;
    const int b = *p;
    const int e = *(p + 1);
    int cont = 1;
    while (++s < ms->srcEnd) {
        Count(ms, 1);
        // The closing delimiter is tested first, so when both are the same character the next one
        // ends the match instead of nesting.
        if (*s == e) {
            if (--cont == 0) return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr; // the text ends out of balance
}

// Takes as many repetitions as fit, then gives them back one by one until the rest of the pattern,
// from ep + 1, matches. For 'a*ab' on 'aaab' i reaches 3, the rest fails there, and with i at 2 it
// matches.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0; // counts maximum expand for item
    while (SingleMatch(ms, s + i, p, ep)) {
        i++;
        // This scan does not enter Match, so its steps are counted here.
        Count(ms, 1);
    }
    // keeps trying to match with the maximum repetitions
    while (i >= 0) {
        const char* res = Match(ms, (s + i), ep + 1);
        if (res) return res;
        i--; // else didn't match; reduce 1 repetition to try again
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails. The call
// of Match in each round counts the steps.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = Match(ms, s, ep + 1);
        if (res != nullptr) return res;
        if (!SingleMatch(ms, s, p, ep)) return nullptr;
        s++; // try with one more repetition
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
    const int level = ms->level;
    // Tested before the write below, which would otherwise run past the array.
    if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = static_cast<unsigned char>(level + 1);
    // The rest of the pattern is matched inside this call, so on failure the capture can be taken
    // back before an earlier choice is tried again.
    const char* res = Match(ms, s, p);
    if (res == nullptr) ms->level--; // undo capture
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init; // close capture
    const char* res = Match(ms, s, p);
    // Reopened, so that another length tried by an enclosing repetition can close it elsewhere.
    if (res == nullptr) ms->capture[l].len = kCapUnfinished; // undo capture
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    const auto len = static_cast<std::size_t>(ms->capture[l].len);
    // The block comparison is charged by its length, one step for each full 64 bytes: 640 bytes
    // add 10.
    Count(ms, static_cast<long>(len / 64));
    // The remaining length is tested first, so memcmp does not read past the text.
    if (static_cast<std::size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// Matches the pattern from p on against the text from s and returns the end of the match, or null.
// Plain items move s and p and jump back to init; captures and repetitions, which may have to be
// undone, recurse for the rest of the pattern. When the pattern is used up, the current s is the
// result.
const char* Match(MatchState* ms, const char* s, const char* p) {
    // Tested before it is lowered: 200 nested calls pass and the next one raises the error, which
    // bounds the use of the C stack.
    if (ms->matchDepth-- == 0) luaL_error(ms->L, "pattern too complex");
    Count(ms, 1);
init: // using goto to optimize tail recursion
    if (p != ms->patternEnd) {
        switch (*p) {
        case '(': // start capture
            if (*(p + 1) == ')')
                s = StartCapture(ms, s, p + 2, kCapPosition);
            else
                s = StartCapture(ms, s, p + 1, kCapUnfinished);
            break;
        case ')': // end capture
            s = EndCapture(ms, s, p + 1);
            break;
        case '$':
            // Only a '$' that ends the pattern is an anchor; elsewhere it is an ordinary
            // character.
            if ((p + 1) != ms->patternEnd) goto dflt; // not the last character of the pattern
            s = (s == ms->srcEnd) ? s : nullptr;
            break;
        case kEscape: // escaped sequences not in the format class[*+?-]?
            switch (*(p + 1)) {
            case 'b': // balanced string?
                s = MatchBalance(ms, s, p + 2);
                if (s != nullptr) {
                    // Skips the 'b' escape together with its two delimiters.
                    p += 4;
                    goto init;
                }
                break;
            case 'f': { // frontier?
                p += 2;
                if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p); // points to what is next
                // Before the first character the previous one counts as '\0', and at the text's
                // end *s is the terminating zero. So '%f[%w]' matches before a leading letter and
                // '%f[%W]' after a last one. The frontier itself consumes no text.
                const char previous = (s == ms->srcInit) ? '\0' : *(s - 1);
                if (!MatchBracketClass(Byte(previous), p, ep - 1) && MatchBracketClass(Byte(*s), p, ep - 1)) {
                    p = ep;
                    goto init;
                }
                s = nullptr; // match failed
                break;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': // capture results (%0-%9)?
                s = MatchCapture(ms, s, Byte(*(p + 1)));
                if (s != nullptr) {
                    p += 2;
                    goto init;
                }
                break;
            default:
                goto dflt;
            }
            break;
        default:
        dflt : {                                              // pattern class plus optional suffix
            const char* ep = ClassEnd(ms, p);                 // points to optional suffix
            if (!SingleMatch(ms, s, p, ep)) {                 // does not match at least once?
                if (*ep == '*' || *ep == '?' || *ep == '-') { // accept empty?
                    p = ep + 1;
                    goto init;
                }
                s = nullptr; // '+' or no suffix: fail
            } else {         // matched once
                switch (*ep) {
                case '?': { // optional
                    // Taking the character is tried first. For 'ab?b' on 'ab' the optional item
                    // takes the 'b', the rest fails at the end, and the match then succeeds
                    // without it.
                    const char* res = Match(ms, s + 1, ep + 1);
                    if (res != nullptr) {
                        s = res;
                    } else {
                        p = ep + 1;
                        goto init;
                    }
                    break;
                }
                case '+': // 1 or more repetitions
                    // With the one required match taken, the rest is the same as '*'; MaxExpand
                    // counts its repetitions from the new s.
                    s++;  // 1 match already done
                    [[fallthrough]];
                case '*': // 0 or more repetitions
                    s = MaxExpand(ms, s, p, ep);
                    break;
                case '-': // 0 or more repetitions (minimum)
                    s = MinExpand(ms, s, p, ep);
                    break;
                default: // no suffix
                    s++;
                    p = ep;
                    goto init;
                }
            }
            break;
        }
        }
    }
    // Failed and successful matches both leave through here, so the depth measures nesting and not
    // the number of calls.
    ms->matchDepth++;
    return s;
}

// ---------------------------------------------------------------- the library functions

PatternSteps Reporter(lua_State* L) {
    // InstallCountedPatterns stores the report function as the first upvalue. GMatchNext has other
    // upvalues and uses the function kept in its state instead.
    return reinterpret_cast<PatternSteps>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Leaves level unset, so RestartState must run before Match. When a '^' has been stripped from p,
// lp must be one shorter too, or patternEnd would lie past the pattern.
void PrepareState(MatchState* ms, lua_State* L, PatternSteps report, const char* s, std::size_t ls,
                  const char* p, std::size_t lp) {
    ms->L = L;
    ms->report = report;
    ms->steps = 0;
    ms->matchDepth = kMaxCalls;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->patternEnd = p + lp;
}

// Only the captures are dropped between start positions: a failed Match has already restored
// matchDepth, and the steps must keep adding up over the attempts.
void RestartState(MatchState* ms) {
    ms->level = 0;
}

// Turns a Lua position into one counted from 1. With a length of 5, -2 gives 4, 0 and -9 give 1,
// and 9 stays 9, so callers must still compare with the text's end.
std::size_t RelativePosition(lua_Integer pos, std::size_t len) {
    if (pos > 0) return static_cast<std::size_t>(pos);
    if (pos == 0) return 1;
    if (pos < -static_cast<lua_Integer>(len)) return 1; // clip to 1
    return len + static_cast<std::size_t>(pos) + 1;
}

// Without captures, index 0 stands for the whole match from s to e. A position capture pushes its
// number on the Lua stack and returns the marker, so callers must test for kCapPosition before
// using the result as a length.
std::size_t GetOneCapture(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
    if (i >= ms->level) {
        if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
        *cap = s;
        return static_cast<std::size_t>(e - s);
    }
    const std::ptrdiff_t capl = ms->capture[i].len;
    *cap = ms->capture[i].init;
    if (capl == kCapUnfinished)
        luaL_error(ms->L, "unfinished capture");
    else if (capl == kCapPosition)
        lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
    return static_cast<std::size_t>(capl);
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    const char* cap;
    const auto l = static_cast<std::ptrdiff_t>(GetOneCapture(ms, i, s, e, &cap));
    if (l != kCapPosition) lua_pushlstring(ms->L, cap, static_cast<std::size_t>(l));
    // else the position was already pushed
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    // The whole match stands in when the pattern has no captures. find passes a null s to suppress
    // this, as it has already pushed the start and end.
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    // Lua guarantees a C function only 20 free stack slots, fewer than the 32 captures allowed.
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        PushOneCapture(ms, i, s, e);
    return levels;
}

bool NoPatternCharacters(const char* p, std::size_t l) {
    std::size_t upto = 0;
    do {
        // strpbrk stops at a zero, which a Lua string may contain, so the search goes on piece by
        // piece. For 'a', zero, 'b%' the first round moves upto to 2 and the second finds the '%'.
        if (std::strpbrk(p + upto, kPatternCharacters)) return false;
        upto += std::strlen(p + upto) + 1; // may have more after \0
    } while (upto <= l);
    return true;
}

const char* FindPlain(MatchState* ms, const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
    if (l2 == 0) return s1; // empty strings are everywhere
    if (l2 > l1) return nullptr;
    l2--;         // 1st char will be checked by memchr
    // From here on l1 is the number of start positions left: a text of 10 and a pattern of 3 give
    // 10 - 2 = 8.
    l1 = l1 - l2; // s2 cannot be found after that
    const char* init;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        // A candidate costs at least one step, so a text full of false starts is counted as well.
        Count(ms, static_cast<long>(l2 / 64 + 1));
        init++; // 1st char is already checked
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        l1 -= static_cast<std::size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
    std::size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const std::size_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    // A start exactly at the text's end is allowed, since an empty match is possible there.
    if (init > ls) { // start after the text's end?
        luaL_pushfail(L);
        return 1;
    }
    MatchState ms;
    if (find && (lua_toboolean(L, 4) || NoPatternCharacters(p, lp))) { // a plain search
        PrepareState(&ms, L, Reporter(L), s, ls, p, lp);
        const char* s2 = FindPlain(&ms, s + init, ls - init, p, lp);
        if (s2) {
            lua_pushinteger(L, (s2 - s) + 1);
            // Both positions count from 1 and the end is inclusive: 'lo' in 'hello' is at offset 3
            // and gives 4 and 5.
            lua_pushinteger(L, static_cast<lua_Integer>((s2 - s) + static_cast<std::ptrdiff_t>(lp)));
            return 2;
        }
    } else {
        const char* s1 = s + init;
        const bool anchor = (*p == '^');
        if (anchor) {
            p++;
            lp--; // skip anchor character
        }
        PrepareState(&ms, L, Reporter(L), s, ls, p, lp);
        // The text's end is tried as a start too, so 'x*' can match there. An anchored pattern
        // gets only the first start.
        do {
            RestartState(&ms);
            const char* res = Match(&ms, s1, p);
            if (res != nullptr) {
                if (find) {
                    lua_pushinteger(L, (s1 - s) + 1); // start
                    lua_pushinteger(L, res - s);      // end
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    luaL_pushfail(L); // not found
    return 1;
}

int Find(lua_State* L) {
    return FindOrMatch(L, true);
}

int MatchFunction(lua_State* L) {
    return FindOrMatch(L, false);
}

// The iterator's state between calls, held in a userdata that Lua collects along with the closure.
struct GMatchState {
    const char* src;       // current position
    const char* p;         // pattern
    const char* lastMatch; // end of last match
    MatchState ms;
};

int GMatchNext(lua_State* L) {
    auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // Set on each call, because the iterator may run in another coroutine than the one that made
    // it, and results and errors belong to the caller.
    gm->ms.L = L;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
        RestartState(&gm->ms);
        const char* e = Match(&gm->ms, src, gm->p);
        // An empty match where the last one ended is passed over: 'a*' on 'ab' yields 'a', then
        // skips the empty match before 'b' and yields the one at the end.
        if (e != nullptr && e != gm->lastMatch) {
            gm->src = gm->lastMatch = e;
            return PushCaptures(&gm->ms, src, e);
        }
    }
    return 0; // not found
}

int GMatch(lua_State* L) {
    std::size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    std::size_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    const PatternSteps report = Reporter(L);
    // This also drops the optional start position, so the state pushed next becomes the third
    // upvalue, where GMatchNext looks for it.
    lua_settop(L, 2); // keep the strings on the closure, so they are not collected
    auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
    if (init > ls) init = ls + 1; // start after the text's end: avoid overflows in s + init
    // A leading '^' is not stripped here, so Match compares it as an ordinary character.
    PrepareState(&gm->ms, L, report, s, ls, p, lp);
    gm->src = s + init;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, GMatchNext, 3);
    return 1;
}

// Expands the replacement text at stack index 3, copying the stretches between escapes whole. With
// 'x%1y' and a first capture 'ab' it adds 'x', 'ab' and 'y'. A '%' at the very end meets the
// terminating zero and raises the error.
void AddString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    std::size_t l;
    lua_State* L = ms->L;
    const char* news = lua_tolstring(L, 3, &l);
    const char* p;
    while ((p = static_cast<const char*>(std::memchr(news, kEscape, l))) != nullptr) {
        luaL_addlstring(b, news, static_cast<std::size_t>(p - news));
        p++; // skip the escape
        if (*p == kEscape) {
            luaL_addchar(b, *p); // '%%'
        } else if (*p == '0') {
            luaL_addlstring(b, s, static_cast<std::size_t>(e - s)); // '%0'
        } else if (std::isdigit(Byte(*p))) {                        // '%n'
            const char* cap;
            const auto resl = static_cast<std::ptrdiff_t>(GetOneCapture(ms, *p - '1', s, e, &cap));
            if (resl == kCapPosition)
                luaL_addvalue(b); // add the position to the result
            else
                luaL_addlstring(b, cap, static_cast<std::size_t>(resl));
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", kEscape);
        }
        // p is at the character after the '%'. For 'x%1y' the length goes from 4 to 1, which
        // leaves the 'y'.
        l -= static_cast<std::size_t>(p + 1 - news);
        news = p + 1;
    }
    luaL_addlstring(b, news, l);
}

// Adds the replacement for one match and returns false when the original text was kept, which lets
// GSub tell whether anything changed.
bool AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
    lua_State* L = ms->L;
    switch (tr) {
    case LUA_TFUNCTION: { // call the function
        // Addressed from the bottom of the stack, because the buffer may keep a value of its own
        // on top.
        lua_pushvalue(L, 3);
        const int n = PushCaptures(ms, s, e); // all captures as arguments
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:                 // index the table
        PushOneCapture(ms, 0, s, e); // first capture is the index
        lua_gettable(L, 3);
        break;
    default: // a number or a text
        AddString(ms, b, s, e);
        return true;
    }
    if (!lua_toboolean(L, -1)) { // nil or false?
        lua_pop(L, 1);
        luaL_addlstring(b, s, static_cast<std::size_t>(e - s)); // keep the original text
        return false;
    }
    // Numbers pass this test too and are added as text.
    if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int GSub(lua_State* L) {
    std::size_t srcl, lp;
    const char* src = luaL_checklstring(L, 1, &srcl); // subject
    const char* p = luaL_checklstring(L, 2, &lp);     // pattern
    const char* lastMatch = nullptr;
    const int tr = lua_type(L, 3); // replacement type
    // The default is the most matches possible, one before each character and one at the end: an
    // empty pattern on 'abc' matches 4 times.
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    const bool anchor = (*p == '^');
    lua_Integer n = 0;
    bool changed = false;
    MatchState ms;
    luaL_Buffer b;
    luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                     "string/function/table");
    luaL_buffinit(L, &b);
    if (anchor) {
        p++;
        lp--; // skip anchor character
    }
    PrepareState(&ms, L, Reporter(L), src, srcl, p, lp);
    while (n < maxReplacements) {
        RestartState(&ms);
        const char* e = Match(&ms, src, p);
        // An empty match right after another match is refused. Replacing 'a*' with '-' in 'ab'
        // turns the 'a' into '-', copies the 'b' and matches once more at the end, giving '-b-'.
        if (e != nullptr && e != lastMatch) { // match?
            n++;
            changed = AddValue(&ms, &b, src, e, tr) || changed;
            src = lastMatch = e;
        } else if (src < ms.srcEnd) { // otherwise, skip one character
            luaL_addchar(&b, *src++);
        } else {
            break; // end of subject
        }
        if (anchor) break;
    }
    // n can be above 0 here, when a function or table gave nil or false for each match; the
    // original string then serves without a copy.
    if (!changed) {
        lua_pushvalue(L, 1); // the original text
    } else {
        // The part not walked through, left when the replacement limit or an anchor ended the
        // loop.
        luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n); // number of substitutions
    return 2;
}

} // namespace

// Sets the four functions in the table at index library, replacing fields of the same names, and
// leaves the stack as it was.
void InstallCountedPatterns(lua_State* L, int library, PatternSteps steps) {
    // Made absolute first, since a relative index would point elsewhere after the pushes below.
    library = lua_absindex(L, library);
    const struct {
        const char* name;
        lua_CFunction function;
    } functions[] = {{"find", Find}, {"match", MatchFunction}, {"gmatch", GMatch}, {"gsub", GSub}};
    for (const auto& f : functions) {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(steps));
        lua_pushcclosure(L, f.function, 1);
        lua_setfield(L, library, f.name);
    }
}

} // namespace interpreter
