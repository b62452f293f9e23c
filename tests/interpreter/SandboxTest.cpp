// Formulas that must fail: bad texts, runaway scripts, and every way out of the sandbox.
#include "InterpreterLibraryProva.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utility>

namespace interpreter_test {
namespace {

// Each test feeds formulas to one held evaluator and one held variable set, then checks the return
// code, the error text and the text or number left in variable 0. Most tests are tables of
// formulas run in a loop, and failing ones go through expectRejected, which follows every refusal
// with a plain formula on the same objects. Evaluator and set therefore live through all cases of
// a test, so what one case stores is still there for the next unless the test empties the set. Two
// tables pin ordinary Lua answers instead, so that the counted library functions stay faithful
// while being bounded.
class SandboxTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        // This must come after the base SetUp, which creates "ret" first: result() reads index 0,
        // so "ret" has to stay the first variable and B1 the second.
        variables_->ImpostaDouble("B1", 12.5);
    }

    // The formula fails with a negative result and a text holding `fragment`, and the
    // evaluator works normally afterwards.
    void expectRejected(const std::string& formula, const std::string& fragment) {
        // Without a callback, the negative code has to come from the interpreter itself; zero is
        // success.
        EXPECT_LT(evaluate(formula.c_str()), 0) << formula;
        // The text has to be read before the next evaluation, because a successful one leaves it
        // empty.
        EXPECT_NE(errorText().find(fragment), std::string::npos) << formula << "\n  gave: " << errorText();
        // This probe also shows that the refused formula left B1 alone: 12.5 * 2 is exactly 25.0
        // in binary, so a plain equality will do. A fatal failure here leaves only this helper,
        // and the caller's loop goes on with its next case.
        ASSERT_EQ(evaluate("B1*2"), 0) << "after " << formula << ": " << errorText();
        EXPECT_EQ(result().number, 25.0) << "after " << formula;
        EXPECT_EQ(errorText(), "") << "after " << formula;
    }
};

// The fragment is searched for anywhere in the error text, so a case quotes just enough to tell
// its refusal from others.
struct RejectedCase {
    const char* formula;
    const char* fragment;
};

TEST_F(SandboxTest, BadFormulasFailWithAClearText) {
    // Formulas may be bare expressions or whole statements, and both forms appear here. error(42,
    // 0) has no "formula:1:" in its text because level 0 tells Lua to add no position. The escape
    // in "\x1bLua" ends before the L, which is no hexadecimal digit, so the text starts with the
    // mark of a precompiled Lua chunk. 1 % 0 fails because both operands are integers; with floats
    // Lua would give a NaN instead of an error.
    const RejectedCase cases[] = {
        {"B1 *", "syntax error: formula:"},
        {"ret = = 1", "syntax error"},
        {"if B1 then", "syntax error"},
        {"\x1bLua", "binary chunk"},
        {"ret = UNDEFINED_NAME + 1",
         "runtime error: formula:1: attempt to perform arithmetic on a nil value (global "
         "'UNDEFINED_NAME')"},
        {"error('stopped by the formula')", "runtime error: formula:1: stopped by the formula"},
        {"error({})", "an error value of type table"},
        {"error(42, 0)", "runtime error: 42"},
        {"{}", "the formula gave a table, not a number or a text"},
        {"function() end", "gave a function"},
        {"B1 = nil", "variable 'B1' cannot be removed"},
        {"V.B1 = {}", "variable 'B1' takes numbers and texts, not a table"},
        {"B1 = print", "'print' is not available"},
        {"B1 = function() end", "variable 'B1' takes numbers and texts, not a function"},
        {"V[1] = 2", "variable names are texts"},
        {"string.upper = nil", "the library 'string' cannot be changed"},
        {"math.pi = 3", "the library 'math' cannot be changed"},
        {"table.insert = nil", "cannot be changed"},
        {"1 % 0", "attempt to perform 'n%0'"},
    };
    for (const RejectedCase& c : cases)
        expectRejected(c.formula, c.fragment);
}

// Three bounds are exercised: the instruction budget, the memory limit and, last, the processor
// time. The pcall and xpcall cases show that a script cannot catch the stop and carry on.
TEST_F(SandboxTest, RunawayScriptsAreStopped) {
    // The recursion cases differ on purpose: return f() is a tail call that reuses its frame and
    // runs out of instructions, while 1 + f() keeps a frame per call and runs out of memory. Texts
    // of 2^24 bytes are 16 MiB, small enough for a few to fit in 64 MiB, so those loops end on the
    // budget and not on memory. The plain find tries about 100000 starts and compares about 100000
    // letters at each, some 10^10 steps inside a single call.
    const RejectedCase cases[] = {
        {"while true do end", "stopped after 10000000 instructions"},
        {"local function f() return f() end return f()", "stopped after"},
        {"while true do pcall(function() while true do end end) end", "stopped after"},
        {"xpcall(function() while true do end end, function() while true do end end)", "stopped after"},
        {"ret = string.rep('x', 2^30)", "more memory than the 64 MiB"},
        {"local s = 'x' while true do s = s .. s end", "more memory"},
        {"local t = {} for i = 1, 1e8 do t[i] = i end", "more memory"},
        {"pcall(string.rep, 'x', 2^30) ret = 1", "more memory"},
        {"local function f() return 1 + f() end return f()", "more memory"},
        // The pattern functions count their steps: backtracking inside one call is stopped too.
        {"local s = string.rep('a', 20000) ret = s:find(string.rep('a*', 20) .. 'b')", "stopped after"},
        {"for w in string.rep('a', 5000):gmatch('a-a-a-b') do end", "stopped after"},
        {"ret = string.gsub(string.rep('(', 20000), '%b()', '')", "stopped after"},
        {"local s = string.rep('a', 200000) ret = s:find(string.rep('a', 100000) .. 'b', 1, true)",
         "stopped after"},
        {"string.find(('a'):rep(200), ('a*'):rep(6) .. 'b')", "stopped after 10000000 instructions"},
        {"string.find(('a'):rep(1e6), '.-b')", "stopped after 10000000 instructions"},
        // Library calls count the values, texts and table elements they go through, and what a
        // formula allocates or stores counts too: no loop of cheap-looking calls runs for long.
        {"table.move({}, 1, 2^62, 2)", "stopped after 10000000 instructions"},
        // Repeating an empty text gives an empty text however often: the repetitions count.
        {"ret = #string.rep('', math.maxinteger) + B1", "stopped after 10000000 instructions"},
        {"ret = #string.rep('', math.maxinteger, '') + B1", "stopped after 10000000 instructions"},
        {"ret = #(''):rep(1e15)", "stopped after 10000000 instructions"},
        {"for i = 1, 1e6 do local s = string.rep('', 1e6) end", "stopped after 10000000 instructions"},
        {"table.move({}, math.mininteger, math.maxinteger, 1, {})", "stopped after 10000000 instructions"},
        {"local s = ('x'):rep(2^24) while true do local n = utf8.len(s) end", "stopped after"},
        {"local s = ('1'):rep(2^24) while true do local n = tonumber(s) end", "stopped after"},
        {"local s = ('x'):rep(2^24) while true do local t = s .. 'y' end", "stopped after"},
        {"local s = ('x'):rep(2^24) while true do local t = s:upper() end", "stopped after"},
        {"local s = ('x'):rep(2^24) while true do V.t = s end", "stopped after"},
        {"local t = table.pack(string.byte(('x'):rep(500000), 1, -1)) while true do table.sort(t) end",
         "stopped after"},
        {"local t = table.pack(string.byte(('x'):rep(500000), 1, -1)) while true do table.concat(t) end",
         "stopped after"},
        {"local t = {} for i = 1, 1e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) "
         "end",
         "stopped after"},
        // What nothing counts (comparing two long texts) is stopped by the processor time.
        {"local s, t = ('x'):rep(2^24), ('x'):rep(2^24) while s == t do end",
         "stopped after 5 seconds of processor time"},
    };
    // The probe after each case matters most here: it succeeds only if a used-up budget or a full
    // memory does not carry over into the next evaluation.
    for (const RejectedCase& c : cases)
        expectRejected(c.formula, c.fragment);
}

// What formulas store into the variable set is bounded like their own memory: as many
// variables, and as many bytes of names and texts, as the set may hold; the variables written
// before the refusal stay.
TEST_F(SandboxTest, StoredVariablesAndTextsAreBounded) {
    // Four texts of 16 MiB are exactly 64 MiB and leave no byte for names, so 't4' is refused.
    // Names of 4000 bytes reach the byte limit after some 16700 variables, well before the count
    // limit. "ret" and B1 take two of the 100000 places, so 'v99998' is the last that fits. In the
    // last case a and b hold 32 MiB and the returned text needs 32 more, too much even once the
    // old text of "ret" is given back.
    const RejectedCase cases[] = {
        {"local s = string.rep('x', 2^24) for i = 1, 40 do V['t' .. i] = s end",
         "variable 't4' cannot be stored: the variable set may hold at most 64 MiB of names and texts"},
        {"local p = string.rep('n', 4000) for i = 1, 1e5 do V[p .. i] = i end",
         "cannot be stored: the variable set may hold at most 64 MiB of names and texts"},
        {"for i = 1, 1e6 do V['v' .. i] = i end",
         "variable 'v99999' cannot be stored: the variable set may hold at most 100000 variables"},
        {"local s = string.rep('x', 2^24) ret = s V.a = s V.b = s return s .. s",
         "the result cannot be stored: the variable set may hold at most 64 MiB"},
    };
    for (const RejectedCase& c : cases) {
        // Variables stored before a refusal stay, so each case needs an emptied set, or the
        // previous one's leftovers would shift the exact name at which the limit is hit.
        variables_->SvuotaVariabili();
        // Emptying restarts the indexes, so "ret" is written first again to regain index 0.
        variables_->ImpostaDouble("ret", 0.0);
        variables_->ImpostaDouble("B1", 12.5);
        // The probe now runs on a nearly full set: writing 25 into the existing "ret" adds no
        // variable, so it must still work.
        expectRejected(c.formula, c.fragment);
    }
}

// The counted pattern functions answer as Lua's own.
TEST_F(SandboxTest, PatternFunctionsAnswerAsLuasOwn) {
    // Unlike a RejectedCase, the expected text here is the whole result.
    struct Case {
        const char* formula;
        const char* expected;
    };
    // Each formula is shaped to end in one text: table.concat joins multiple return values,
    // parentheses around gsub drop its replacement count, and .. '' turns a number into a text. An
    // empty pattern matches before each letter and at the end, hence four matches in 'abc' and
    // "-a-b-c-". A negative start counts from the end: -2 in 'hello' is position 4, so find gives
    // 4,4.
    const Case cases[] = {
        {"table.concat({string.find('hello world', 'o w')}, ',')", "5,7"},
        {"table.concat({string.find('hello world', 'l+')}, ',')", "3,4"},
        {"table.concat({('a.b'):find('.', 2, true)}, ',')", "2,2"},
        {"table.concat({('hello'):find('l', -2)}, ',')", "4,4"},
        {"tostring(string.find('abc', 'd'))", "nil"},
        {"tostring(string.find('abc', 'a', 10))", "nil"},
        {"table.concat({string.match('key = value', '(%w+)%s*=%s*(%w+)')}, ',')", "key,value"},
        {"table.concat({string.match('hello', '()ll()')}, ',')", "3,5"},
        {"string.match('THE (quick (brown)) fox', '%b()')", "(quick (brown))"},
        {"string.match('  trimmed  ', '^%s*(.-)%s*$')", "trimmed"},
        {"string.match('abcabc', '(abc)%1')", "abc"},
        {"string.match('x2024-01-05', '%d+$')", "05"},
        {"(string.gsub('THE (quick) fox', '%f[%a]%a+', function(w) return w:lower() end))",
         "the (quick) fox"},
        {"(string.gsub('hello world', '(%w+)', '<%1>'))", "<hello> <world>"},
        {"(string.gsub('abc', '', '-'))", "-a-b-c-"},
        {"(string.gsub('hello world', 'o', {o = '0'}))", "hell0 w0rld"},
        {"(string.gsub('x y', '%w', '%0%0%%'))", "xx% yy%"},
        {"select(2, string.gsub('aaa', 'a', 'b', 2)) .. ''", "2"},
        {"(string.gsub('abc', '^a', 'A'))", "Abc"},
        {"local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
         "return table.concat(t, ';')",
         "a1;b2"},
        {"local n = 0 for w in ('abc'):gmatch('') do n = n + 1 end return n .. ''", "4"},
        {"local t = {} for w in ('one two  three'):gmatch('%a+', 4) do t[#t + 1] = w end "
         "return table.concat(t, '|')",
         "two|three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // This assertion sits in the test body, so the first formula that fails to evaluate ends
        // the whole test; a wrong text only marks it failed.
        ASSERT_EQ(evaluate(c.formula), 0) << errorText();
        EXPECT_EQ(result().text, c.expected);
    }
    // The replacement '%2' is invalid because the pattern has no captures, in which case only %0
    // and %1 stand for the whole match. Forty groups exceed the 32 captures Lua allows by default.
    const RejectedCase errors[] = {
        {"string.find('a', '[a')", "malformed pattern (missing ']')"},
        {"string.find('a', 'a%')", "malformed pattern (ends with '%')"},
        {"string.gsub('a', 'a', '%2')", "invalid capture index %2"},
        {"string.match('a', '%f')", "missing '[' after '%f' in pattern"},
        {"string.match('a', '%b')", "missing arguments to '%b'"},
        {"string.gsub('a', 'a', true)", "string/function/table expected"},
        {"string.match(string.rep('a', 300), string.rep('(a)', 40))", "too many captures"},
    };
    for (const RejectedCase& c : errors)
        expectRejected(c.formula, c.fragment);
}

// string.rep, whose repetitions of an empty text count against the budget, answers as Lua's own,
// empty texts and a million repetitions of one included.
TEST_F(SandboxTest, RepetitionsAnswerAsLuasOwn) {
    // Separators go only between repetitions, so three empty texts joined by '-' give "--". Zero
    // or negative counts give an empty text, and the appended letter keeps the expected result
    // from being empty. A million empty repetitions must fit in the budget that stops 1e15 of them
    // in the runaway test.
    const std::pair<const char*, const char*> cases[] = {
        {"string.rep('', 5) .. 'x'", "x"},
        {"string.rep('', 3, '-')", "--"},
        {"string.rep('ab', 3, ',')", "ab,ab,ab"},
        {"string.rep(5, 2)", "55"},
        {"string.rep('x', -1) .. string.rep('', 0, '') .. 'y'", "y"},
        {"#string.rep('', 1e6) .. '/' .. #string.rep('', 1e6, '')", "0/0"},
    };
    for (const auto& [formula, expected] : cases) {
        SCOPED_TRACE(formula);
        ASSERT_EQ(evaluate(formula), 0) << errorText();
        EXPECT_EQ(result().text, expected);
    }
}

TEST_F(SandboxTest, FilesTheSystemAndOtherCodeAreOutOfReach) {
    // Most cases fail when the missing global name is looked up, before any call is made, so the
    // arguments never matter. The string library itself is present but lacks dump, so there the
    // error names a field or a method instead. _ENV.os is expected to give the same refusal as a
    // bare os.
    const RejectedCase cases[] = {
        {"io.open('/etc/passwd')", "'io' is not available in formulas"},
        {"io.read()", "'io' is not available"},
        {"os.execute('true')", "'os' is not available"},
        {"os.getenv('HOME')", "'os' is not available"},
        {"os.exit(1)", "'os' is not available"},
        {"require('io')", "'require' is not available"},
        {"load('return 1')()", "'load' is not available"},
        {"loadstring('return 1')()", "'loadstring' is not available"},
        {"dofile('/etc/passwd')", "'dofile' is not available"},
        {"loadfile('/etc/passwd')", "'loadfile' is not available"},
        {"debug.getinfo(1)", "'debug' is not available"},
        {"package.loadlib('libc.so.6', 'system')", "'package' is not available"},
        {"collectgarbage('stop')", "'collectgarbage' is not available"},
        {"coroutine.wrap(function() end)", "'coroutine' is not available"},
        {"string.dump(math.max)", "field 'dump'"},
        {"('x'):dump()", "method 'dump'"},
        {"setmetatable({}, {})", "'setmetatable' is not available"},
        {"getmetatable('').__index.dump", "'getmetatable' is not available"},
        {"rawset(V, 'x', 1)", "'rawset' is not available"},
        {"_G.io", "'_G' is not available"},
        {"_ENV.os.execute('true')", "'os' is not available"},
        {"getmetatable(V)", "'getmetatable' is not available"},
    };
    for (const RejectedCase& c : cases)
        expectRejected(c.formula, c.fragment);
}

TEST_F(SandboxTest, NoFormulaCreatesAFile) {
    // The process id in the name keeps test processes running at the same time from seeing each
    // other's marker.
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("kelo-interpreter-marker-" + std::to_string(getpid()));
    // A file left behind by an earlier process with the same id would look like a breach; removing
    // a file that does not exist is no error.
    std::filesystem::remove(marker);
    const std::string path = marker.string();
    const std::string formulas[] = {
        "io.open('" + path + "', 'w'):write('x')",
        "os.execute('touch " + path + "')",
        "io.popen('touch " + path + "')",
        "os.rename('/nonexistent', '" + path + "')",
        "load(\"io.open('" + path + "', 'w')\")()",
        "pcall(function() return io.open('" + path + "', 'w') end)\nret = 1",
    };
    for (const std::string& formula : formulas) {
        // The return code is left unchecked because the pcall formula swallows its own error and
        // goes on to ret = 1; only the file's absence counts.
        evaluate(formula.c_str());
        EXPECT_FALSE(std::filesystem::exists(marker)) << formula;
    }
    // This matters when an expectation above has failed, which does not stop the test: the file
    // does not outlive the run.
    std::filesystem::remove(marker);
}

// A variable of a reserved name is still the variable: only missing names are refused.
TEST_F(SandboxTest, AVariableMayCarryTheNameOfAnUnavailableLibrary) {
    // The variable comes third, after "ret" and B1, so result() still reads "ret". The formula
    // reads it both as a bare name and through V, and both must give the stored text, although the
    // same name without a variable is refused in the test of unavailable libraries.
    variables_->ImpostaStringa("os", "LINUX");
    ASSERT_EQ(evaluate("os .. '-' .. V['os']"), 0) << errorText();
    EXPECT_EQ(result().text, "LINUX-LINUX");
}

} // namespace
} // namespace interpreter_test
