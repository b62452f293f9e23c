// Evaluating formulas and scripts against a variable set.
#include "InterpreterLibraryProva.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace interpreter_test {
namespace {

class EvaluatorTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        // Order matters here: later tests read B1 at index 1 and L at index 2, behind "ret" at
        // index 0.
        variables_->ImpostaDouble("B1", 12.5);
        variables_->ImpostaDouble("L", 600.0);
        variables_->ImpostaDouble("H", 400.0);
        // This name and "NODOCORRENTE 1-orig" are not Lua identifiers, so formulas can reach them
        // only through V['...'].
        variables_->ImpostaStringa("GEST_COL.1", "BIANCO");
        variables_->ImpostaDouble("NODOCORRENTE 1-orig", 7.0);
        variables_->ImpostaStringa("TXT", "3.5");
        variables_->ImpostaStringa("type", "ABC"); // the name of a standard function
    }
};

// The alternative held by expected states the type as well as the value: a double asks for a
// number variable, a text for a text variable.
struct ResultCase {
    const char* formula;
    std::variant<double, const char*> expected;
};

TEST_F(EvaluatorTest, ExpressionsAndScriptsLeaveTheirValueInRet) {
    // Some rows rest on Lua's own rules. The text "3.5" times 2 is converted to 7; 600 // 7 rounds
    // 85.71 down to 85; pcall(error, 'x') returns false and 'x', hence a count of 2. A bare type
    // is the standard function, while V['type'] is the variable of that name, giving "ABCnumber".
    // In the last row ret has reached 2 when the script returns 20, and the returned value wins.
    const ResultCase cases[] = {
        {"B1*2", 25.0},
        {"B1 * 2 -- doubled", 25.0},
        {"'ANTA' .. L .. 'X' .. H", "ANTA600X400"},
        {"'B' .. B1", "B12.5"},
        {"ret = 'TESTO'", "TESTO"},
        {"B1 > 10", 1.0},
        {"B1 > 100", 0.0},
        {"V['GEST_COL.1'] .. '/' .. V['NODOCORRENTE 1-orig']", "BIANCO/7"},
        {"if B1 > 10 then ret = L else ret = H end", 600.0},
        {"local x = L / 4\nreturn x + 1", 151.0},
        {"math.floor(B1) + #'abc'", 15.0},
        {"string.upper(V['GEST_COL.1']):sub(1, 3)", "BIA"},
        {"TXT * 2", 7.0},
        {"L // 7", 85.0},
        {"7 / 2", 3.5},
        {"function twice(x) return 2 * x end\nret = twice(H)", 800.0},
        {"V['type'] .. type(1)", "ABCnumber"},
        {"select('#', pcall(error, 'x'))", 2.0},
        {"select(2, pcall(math.max, 3, 9))", 9.0},
        {"select(2, xpcall(error, function(m) return 'handled ' .. m end, 'boom'))", "handled boom"},
        {"string.format('%05.1f', B1)", "012.5"},
        {"ret = 1 ret = ret + 1 return ret * 10", 20.0},
    };
    for (const ResultCase& c : cases) {
        // Puts "ret" back to a number before each row, so that neither the value nor the type left
        // by the row before can satisfy the checks.
        variables_->ImpostaDouble("ret", 0.0);
        ASSERT_EQ(evaluate(c.formula), 0) << c.formula << ": " << errorText();
        EXPECT_EQ(errorText(), "") << c.formula;
        VariableValue ret = result();
        // Makes sure the checks below look at "ret" and not at another variable that took its
        // place.
        ASSERT_EQ(ret.name, "ret");
        if (const double* number = std::get_if<double>(&c.expected)) {
            EXPECT_EQ(ret.type, kTipoVariabileNumero) << c.formula;
            EXPECT_EQ(ret.number, *number) << c.formula;
        } else {
            EXPECT_EQ(ret.type, kTipoVariabileTesto) << c.formula;
            EXPECT_EQ(ret.text, std::get<const char*>(c.expected)) << c.formula;
        }
    }
}

TEST_F(EvaluatorTest, ANilResultLeavesRetAsItWas) {
    // Covers the ways to give no value: an explicit nil, an empty text, a lone comment, a bare
    // return, and scripts that assign only a local or another variable.
    for (const char* formula : {"nil", "", "-- only a comment", "local unused = 1", "B1 = 3", "return"}) {
        // None of these formulas can produce 42, so finding it afterwards shows that "ret" was not
        // written at all.
        variables_->ImpostaDouble("ret", 42.0);
        ASSERT_EQ(evaluate(formula), 0) << formula << ": " << errorText();
        EXPECT_EQ(result().type, kTipoVariabileNumero) << formula;
        EXPECT_EQ(result().number, 42.0) << formula;
    }
}

// What a formula gave "ret", told apart where "ret" keeps only a number or a text: nothing (nil,
// or a script that assigns it nothing), a number, a text, a truth value (kept as 1 or 0); a
// script's last assignment when it returns nothing.
TEST_F(EvaluatorTest, TheEvaluatorTellsWhatTheFormulaGaveRet) {
    // The kind is offered by a separate interface, asked of the evaluator itself, so its answers
    // concern the evaluations that this evaluator runs.
    void* answer = nullptr;
    ASSERT_EQ(evaluator_->QueryInterface(IID_IFormulaResult, &answer), S_OK);
    Held<IFormulaResult> kind(static_cast<IFormulaResult*>(answer));
    kind->Release(); // the reference QueryInterface added; Held keeps its own
    // TXT holds "3.5" but counts as a text, since the kind follows the value and not what it could
    // be converted to. With B1 at 12.5 the comparison with 1000000 is false, so the "and ... or
    // nil" row ends in nil.
    const struct {
        const char* formula;
        std::int32_t kind;
    } cases[] = {
        {"B1 * 2", kResultNumber},
        {"'abc'", kResultText},
        {"TXT", kResultText},
        {"B1 > 10", kResultTruth},
        {"true", kResultTruth},
        {"nil", kResultNone},
        {"B1 > 1000000 and B1 or nil", kResultNone},
        {"", kResultNone},
        {"local x = B1", kResultNone},
        {"ret = B1 * 2", kResultNumber},
        {"ret = B1 > 0", kResultTruth},
        {"V['ret'] = 'x'", kResultText},
        {"ret = true return B1", kResultNumber},
        {"ret = 5 return nil", kResultNumber},
    };
    for (const auto& c : cases) {
        variables_->ImpostaDouble("ret", 0.0);
        ASSERT_EQ(evaluate(c.formula), 0) << c.formula << ": " << errorText();
        // The kind belongs to the latest evaluation, so it is read before the next one starts.
        EXPECT_EQ(kind->GetResultKind(), c.kind) << c.formula;
    }
    // A failed evaluation gave nothing.
    ASSERT_LT(evaluate("B1 +"), 0);
    // The last row above left kResultNumber, so kResultNone here shows that a failure resets the
    // kind instead of keeping the old one.
    EXPECT_EQ(kind->GetResultKind(), kResultNone);
}

TEST_F(EvaluatorTest, AScriptWritesVariablesThatAreReadBackByIndex) {
    // Taken before the run, this count is also the index at which the first new variable will
    // appear.
    const std::int32_t before = variables_->GetNumeroVariabili();
    // Later statements see earlier writes: B1 becomes 12.5 + 1 = 13.5, and NEW_NUM is then 13.5 *
    // 2 = 27.
    ASSERT_EQ(evaluate("B1 = B1 + 1\n"
                       "NEW_NUM = B1 * 2\n"
                       "NEW_TEXT = 'abc'\n"
                       "V['new name'] = true\n"
                       "L = 'now a text'\n"
                       "helper = function() return 1 end\n"
                       "tbl = {1, 2}\n"
                       "ret = 'done'"),
              0)
        << errorText();
    // The three additions are NEW_NUM, NEW_TEXT and "new name". B1, L and "ret" existed already
    // and are overwritten in place, keeping their index even where, as for L, the type changes.
    ASSERT_EQ(variables_->GetNumeroVariabili(), before + 3); // functions and tables are no variables
    EXPECT_EQ(result().text, "done");
    EXPECT_EQ(variable(1).name, "B1");
    EXPECT_EQ(variable(1).number, 13.5);
    EXPECT_EQ(variable(2).name, "L");
    EXPECT_EQ(variable(2).type, kTipoVariabileTesto);
    EXPECT_EQ(variable(2).text, "now a text");
    // Listed in the order the script assigns them, which is the order in which they join the set.
    // Both readings are checked: a number also has a text form, a text such as "abc" reads as 0,
    // and true is stored as the number 1.
    const struct {
        const char* name;
        std::int32_t type;
        double number;
        const char* text;
    } created[] = {
        {"NEW_NUM", kTipoVariabileNumero, 27.0, "27"},
        {"NEW_TEXT", kTipoVariabileTesto, 0.0, "abc"},
        {"new name", kTipoVariabileNumero, 1.0, "1"},
    };
    for (std::int32_t i = 0; i < 3; ++i) {
        VariableValue value = variable(before + i);
        EXPECT_EQ(value.name, created[i].name);
        EXPECT_EQ(value.type, created[i].type) << value.name;
        EXPECT_EQ(value.number, created[i].number) << value.name;
        EXPECT_EQ(value.text, created[i].text) << value.name;
    }
}

TEST_F(EvaluatorTest, IntegralNumbersEnterAsIntegersOthersAsFloats) {
    // In Lua 50 / 2 is the float 25.0, which would join as "A25.0"; the expected "A25" shows that
    // X went through the set and came back as an integer. The change has an upper limit, as 2^60
    // comes back a float although it is integral. In the last row 2^53 + 1 has no exact double and
    // rounds to 2^53.
    const ResultCase cases[] = {
        {"math.type(L)", "integer"},
        {"math.type(B1)", "float"},
        {"X = 50 / 2\nret = 'A' .. X", "A25"}, // read back from the set, hence an integer
        {"math.type(2^53)", "float"},          // a float literal stays one inside the script
        {"BIG = 2^60\nret = math.type(BIG)", "float"},
        {"ret = 2^53 + 1", 9007199254740992.0},
    };
    for (const ResultCase& c : cases) {
        ASSERT_EQ(evaluate(c.formula), 0) << c.formula << ": " << errorText();
        if (const double* number = std::get_if<double>(&c.expected))
            EXPECT_EQ(result().number, *number) << c.formula;
        else
            EXPECT_EQ(result().text, std::get<const char*>(c.expected)) << c.formula;
    }
}

TEST_F(EvaluatorTest, NothingButVariablesSurvivesARun) {
    ASSERT_EQ(evaluate("function helper() return 5 end\nret = helper()"), 0) << errorText();
    EXPECT_EQ(result().number, 5.0);
    // The helper defined by the run before must be gone, so the call fails and the error names it.
    EXPECT_LT(evaluate("helper()"), 0);
    EXPECT_NE(errorText().find("helper"), std::string::npos) << errorText();

    // Lua looks up global names through _ENV, so setting it to nil cuts the chunk off from all of
    // them. The next formula must find its variables again.
    ASSERT_EQ(evaluate("_ENV = nil"), 0) << errorText();
    ASSERT_EQ(evaluate("B1 * 2"), 0) << errorText();
    EXPECT_EQ(result().number, 25.0);

    // Within this run math is the number 1, which ret receives. The formula after it needs the
    // real math and string libraries and gets 2 and "aa".
    ASSERT_EQ(evaluate("math = 1\nstring = nil\nret = math"), 0) << errorText(); // shadowed for this run only
    EXPECT_EQ(result().number, 1.0);
    ASSERT_EQ(evaluate("math.max(1, 2) .. string.rep('a', 2)"), 0) << errorText();
    EXPECT_EQ(result().text, "2aa");
}

TEST_F(EvaluatorTest, TheSameFormulaRunsAgainstEachSetItIsGiven) {
    // A second set with its own B1 of 5. Its "ret" is set first to take index 0, where it is read
    // back below.
    Held<IVariabili> other(create<IVariabili>("IVariabili"));
    ASSERT_TRUE(other);
    other->ImpostaDouble("ret", 0.0);
    other->ImpostaDouble("B1", 5.0);
    // The sets alternate on each call, so anything kept from the run before would show at once as
    // 25 in place of 10 or the other way round.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(evaluate("B1*2"), 0) << errorText();
        ASSERT_EQ(evaluator_->ValutaEspressione("B1*2", other.get(), nullptr), 0) << errorText();
        // Read after the run on the other set, so it also shows that this run wrote nothing here.
        EXPECT_EQ(result().number, 25.0);
        EXPECT_EQ(readVariable(*other, 0).number, 10.0);
    }
}

TEST_F(EvaluatorTest, AFormulaRunAgainStartsAfresh) {
    // The same text several times in a row, as an engine evaluates one formula for many
    // rows: the script's own globals of one run are gone in the next.
    const char* script = "if helper then ret = -1 else function helper() return 7 end ret = helper() end";
    // A helper left over from the round before would send the script into its first branch and
    // give -1 instead of 7.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(evaluate(script), 0) << errorText();
        EXPECT_EQ(result().number, 7.0) << round;
    }
    // Run twice in a row because the second run has the same text as the first, the case in which
    // a damaged environment could be carried along. The sequence below then needs working variable
    // names.
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(evaluate("_ENV = nil"), 0) << errorText();
    // The order is the point: the same text twice running, a return to it after a syntax error,
    // and changes between two texts. With B1 at 12.5 the results are 25 and 37.5.
    const struct {
        const char* formula;
        double result; // NaN: the formula fails
    } sequence[] = {{"B1*2", 25.0}, {"B1*2", 25.0}, {"B1 +", std::nan("")}, {"B1*2", 25.0},
                    {"B1*3", 37.5}, {"B1*2", 25.0}, {"B1*3", 37.5},         {"B1*3", 37.5}};
    for (const auto& c : sequence) {
        // NaN compares unequal even to itself, so the mark for a failing formula has to be tested
        // with isnan.
        if (std::isnan(c.result)) {
            EXPECT_LT(evaluate(c.formula), 0) << c.formula;
            continue;
        }
        ASSERT_EQ(evaluate(c.formula), 0) << c.formula << ": " << errorText();
        EXPECT_EQ(result().number, c.result) << c.formula;
    }
}

// An expression that only reads variables runs on values taken before it runs: each run must
// see the set as it is at that run (a variable gone, moved to another place, turned into a
// text), and a name no variable has reads as nil, failing with the same text as ever.
TEST_F(EvaluatorTest, ExpressionsReadTheSetAsItIsAtEachRun) {
    IVariabili& set = *variables_;
    // Rebuilds the set from nothing with "ret" first, then the numbers, then the texts, each in
    // the order given. That order decides the index of each variable, which is how the test moves
    // B1 and B2 about. Numbers come as texts and go through atof, so both lists can share one
    // type.
    const auto fill = [&](std::initializer_list<std::pair<const char*, const char*>> numbers,
                          std::initializer_list<std::pair<const char*, const char*>> texts = {}) {
        set.SvuotaVariabili();
        set.ImpostaDouble("ret", 0.0);
        for (const auto& [name, value] : numbers)
            set.ImpostaDouble(name, std::atof(value));
        for (const auto& [name, value] : texts)
            set.ImpostaStringa(name, value);
    };
    const char* sum = "B1 + B2 * 2";
    const char* joined = "'ART' .. B1 .. '-' .. B2";
    fill({{"B1", "600"}, {"B2", "3"}});
    ASSERT_EQ(evaluate(sum), 0) << errorText();
    // 600 + 3 * 2 = 606.
    EXPECT_EQ(result().number, 606.0);
    ASSERT_EQ(evaluate(joined), 0) << errorText();
    EXPECT_EQ(result().text, "ART600-3");
    // The same names in another order and kind.
    fill({{"B2", "1.5"}}, {{"B1", "NOCE"}});
    // B2 now stands before B1, and B1 is a text. A run that took its values from the places or
    // types of the run before would join them wrongly.
    ASSERT_EQ(evaluate(joined), 0) << errorText();
    EXPECT_EQ(result().text, "ARTNOCE-1.5");
    fill({{"B2", "4"}, {"B1", "10"}});
    ASSERT_EQ(evaluate(sum), 0) << errorText();
    // Still in the changed order: 10 + 4 * 2 = 18.
    EXPECT_EQ(result().number, 18.0);
    // A variable of an earlier run that is gone reads as nil.
    fill({{"B1", "10"}});
    ASSERT_EQ(evaluate("B2 == nil"), 0) << errorText();
    EXPECT_EQ(result().number, 1.0);
    // The product is worked out first, so the missing B2 is what fails, and the message must name
    // it although the values were taken before the run.
    EXPECT_LT(evaluate(sum), 0);
    EXPECT_NE(errorText().find("attempt to perform arithmetic on a nil value (global 'B2')"),
              std::string::npos)
        << errorText();
    // With B2 back, the formula that has just failed must work again: 10 + 1 * 2 = 12.
    fill({{"B1", "10"}, {"B2", "1"}});
    ASSERT_EQ(evaluate(sum), 0) << errorText();
    EXPECT_EQ(result().number, 12.0);
}

// Expressions that call, index or name a standard name read the set live, as scripts do.
TEST_F(EvaluatorTest, ExpressionsThatDoMoreThanReadKeepReadingLive) {
    IVariabili& set = *variables_;
    // Replaces the 12.5 from SetUp. The whole number enters as an integer, so the joins below give
    // "4" and not "4.0".
    set.ImpostaDouble("B1", 4.0);
    set.ImpostaStringa("type", "mine");
    // V.type reaches the variable "mine", while the bare type in the last row stays the standard
    // function and gives "number". The length row counts "x4", two characters.
    const struct {
        const char* formula;
        double number; // NaN: a text, below
        const char* text;
    } cases[] = {
        {"math.max(B1, 2) * 2", 8.0, ""},
        {"V['B1'] + 1", 5.0, ""},
        {"V.type .. (B1)", std::nan(""), "mine4"},
        {"#('x' .. B1)", 2.0, ""},
        {"(B1 > 3) and B1 or 0 -- a comment", 4.0, ""},
        {"tostring(B1) .. type(B1)", std::nan(""), "4number"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(evaluate(c.formula), 0) << c.formula << ": " << errorText();
        if (std::isnan(c.number))
            EXPECT_EQ(result().text, c.text) << c.formula;
        else
            EXPECT_EQ(result().number, c.number) << c.formula;
    }
}

TEST_F(EvaluatorTest, ManyDifferentFormulasStayCorrect) {
    // Each number makes a new formula text, so whatever the evaluator keeps per text is put under
    // load by 1200 of them. The ASSERTs stop at the first wrong one. The sums are exact in a
    // double, so plain equality will do.
    for (int i = 0; i < 1200; ++i) {
        std::string formula = "B1 + " + std::to_string(i);
        ASSERT_EQ(evaluate(formula.c_str()), 0) << formula << ": " << errorText();
        ASSERT_EQ(result().number, 12.5 + i) << formula;
    }
    // This text already ran as the fourth of the loop and comes back after 1196 others; the result
    // must still be 12.5 + 3.
    ASSERT_EQ(evaluate("B1 + 3"), 0) << errorText();
    EXPECT_EQ(result().number, 15.5);
}

// A variable set that does not come from the interpreter.
class ForeignSet final : public IVariabili {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The test keeps the object on the stack, so the counts are fixed and Release deletes nothing.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    // Reports an empty set, in keeping with GetVariabile, which has nothing to return for any
    // index.
    std::int32_t GetNumeroVariabili() override { return 0; }
    VariabileInterprete* GetVariabile(std::int32_t) override { return nullptr; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    void ImpostaDouble(const char*, double) override {}
    void ImpostaStringa(const char*, const char*) override {}
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    void SvuotaVariabili() override {}
};

TEST_F(EvaluatorTest, MissingOrForeignArgumentsAreRefused) {
    ForeignSet foreign;
    // Each row has exactly one argument wrong, and its own message tells the refusals apart. The
    // last set is a complete IVariabili, so it is refused for where it comes from and not for a
    // lack of methods.
    const struct {
        const char* formula;
        IVariabili* set;
        const char* text;
    } cases[] = {
        {nullptr, variables_.get(), "no formula text"},
        {"1", nullptr, "no variable set"},
        {"1", &foreign, "not made by this interpreter"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(evaluator_->ValutaEspressione(c.formula, c.set, nullptr), 0) << c.text;
        EXPECT_NE(errorText().find(c.text), std::string::npos) << errorText();
    }
}

// Each root object, with its formula contexts, may live on its own thread: evaluators and sets
// made and used on several threads at once work alone (the ThreadSanitizer run checks they share
// nothing unguarded), stopped runaway formulas included.
TEST(EvaluatorThreads, EvaluatorsOnSeveralThreadsRunAtOnce) {
    // Checked before any thread starts, because a failed ASSERT only leaves the function it stands
    // in and could not end the test from inside a thread.
    ASSERT_NE(getInstanceByName(), nullptr) << interpreterPath();
    // Sized once, before the threads start, and not resized after. Each thread writes only the
    // element at its own index, so no lock is needed.
    std::vector<std::string> failures(3);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t)
        threads.emplace_back([&failures, t] {
            // Created inside the thread, so that making, using and releasing the objects all
            // happen on the same thread.
            Held<IValutatore2> evaluator(create<IValutatore2>("IValutatore"));
            Held<IVariabili> variables(create<IVariabili>("IVariabili"));
            const std::string formula = "ret = ('x'):rep(B1) .. string.format('%d', B1)";
            // Stops at the first failure, so the text recorded for it is not overwritten by later
            // rounds.
            for (int i = 1; i <= 50 && failures[t].empty(); ++i) {
                variables->SvuotaVariabili();
                variables->ImpostaDouble("ret", 0.0);
                // The threads use separate ranges, 1 to 50, 101 to 150 and 201 to 250, so a value
                // leaking from one to another changes the length of the text. For t = 2 and i = 5,
                // B1 is 205 and the result has 205 letters plus 3 digits, 208 characters.
                variables->ImpostaDouble("B1", static_cast<double>(i + 100 * static_cast<int>(t)));
                if (evaluator->ValutaEspressione(formula.c_str(), variables.get(), nullptr) != 0 ||
                    readVariable(*variables, 0).text.size() !=
                        static_cast<std::size_t>(i + 100 * t) + std::to_string(i + 100 * t).size())
                    failures[t] = std::string("formula: ") + evaluator->GetTestoErrore();
            }
            // The loop has no end of its own, so this call returns only if the evaluator stops it,
            // and it must then report a negative status.
            if (evaluator->ValutaEspressione("while true do end", variables.get(), nullptr) >= 0)
                failures[t] = "a runaway formula was not stopped";
        });
    // All threads are joined before their messages are read; they hold a reference to failures,
    // which must outlive them.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

} // namespace
} // namespace interpreter_test
