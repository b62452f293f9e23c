// Scripts that walk the host's bill of materials through IKeloCallBack.
#include "InterpreterLibraryProva.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace interpreter_test {
namespace {

// A small exploded tree with cycles, numbered as the host numbers it:
//   0 R ── 1 A (operations 10, 11) ── 3 A1 (operation 12)
//       └─ 2 B
// Each move writes the reached node's or operation's variables into the set, as the
// host does, so the script must read them live.
class TreeCallback final : public IKeloCallBack {
public:
    // Keeps a reference, not a copy, so the set must outlive this object. It has to be the same
    // set the evaluation reads, or the script would miss what the moves write.
    explicit TreeCallback(IVariabili& variables) : variables_(variables) {}

    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, because the object lives inside the fixture: Release must not delete it,
    // whatever number of references the evaluator takes and drops.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    std::int32_t GetVersione() override { return 1; }
    std::int32_t DammiPrimoFiglio(std::int32_t id) override {
        calls.push_back("DammiPrimoFiglio(" + std::to_string(id) + ")");
        // The exception leaves through the interface on purpose. The evaluator has to turn it into
        // a failed status whose error text contains this message.
        if (id == 99) throw std::runtime_error("node 99 is not numbered");
        // Runs before the move and only records the status, so the outer move goes on and returns
        // its node whether or not the inner evaluation is refused.
        if (nested) nestedResult = nested->ValutaEspressione("1", &variables_, nullptr);
        return moveToNode(firstChild(id));
    }
    std::int32_t DammiNodoSuccessivo(std::int32_t id) override {
        calls.push_back("DammiNodoSuccessivo(" + std::to_string(id) + ")");
        auto it = nodes_.find(id);
        if (it == nodes_.end()) return -1;
        const std::vector<std::int32_t>& siblings = nodes_.at(it->second.parent).children;
        // Stopping one short of the end keeps i + 1 in range and leaves the last sibling without a
        // match. Among {1, 2}, id 1 matches at i = 0 and moves to 2, while id 2 falls through to
        // -1.
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == id) return moveToNode(siblings[i + 1]);
        return -1;
    }
    std::int32_t DammiNodoPadre(std::int32_t id) override {
        calls.push_back("DammiNodoPadre(" + std::to_string(id) + ")");
        auto it = nodes_.find(id);
        // An unknown id and the root both give -1 without a move, so the variables keep describing
        // the node reached before.
        return it == nodes_.end() || id == 0 ? -1 : moveToNode(it->second.parent);
    }
    std::int32_t DammiPrimaLavorazione(std::int32_t id) override {
        calls.push_back("DammiPrimaLavorazione(" + std::to_string(id) + ")");
        auto it = nodes_.find(id);
        if (it == nodes_.end() || it->second.operations.empty()) return -1;
        return moveToOperation(it->second.operations.front());
    }
    std::int32_t DammiLavorazioneSuccessiva(std::int32_t id) override {
        calls.push_back("DammiLavorazioneSuccessiva(" + std::to_string(id) + ")");
        // An operation has no link to its node, so all nodes are searched. This relies on
        // operation ids being unique across the tree: 10 leads to 11, while 11 and 12 are the last
        // of their nodes and give -1.
        for (const auto& [node, data] : nodes_)
            for (std::size_t i = 0; i + 1 < data.operations.size(); ++i)
                if (data.operations[i] == id) return moveToOperation(data.operations[i + 1]);
        return -1;
    }

    // One entry per move asked for, in order. Each move logs itself before it looks anything up,
    // so moves that fail or throw are recorded too.
    std::vector<std::string> calls;
    IValutatore2* nested = nullptr; // evaluates on this evaluator from inside a move
    // Starts at 0, the success status, so a test that expects a negative value also fails if the
    // nested evaluation did not run.
    std::int32_t nestedResult = 0;

private:
    // The links are kept twice, as the parent's id and as the parent's list of children, and both
    // must agree: DammiNodoSuccessivo goes up by the one and along the other. The root's parent is
    // -1.
    struct Node {
        std::int32_t parent;
        const char* article;
        std::vector<std::int32_t> children;
        std::vector<std::int32_t> operations;
    };
    // Only looks the id up and writes no variable. A leaf and an unknown id both give -1.
    std::int32_t firstChild(std::int32_t id) const {
        auto it = nodes_.find(id);
        return it == nodes_.end() || it->second.children.empty() ? -1 : it->second.children.front();
    }
    std::int32_t moveToNode(std::int32_t id) {
        // Lets a caller pass on a failed search directly: -1 comes back and the current node's
        // variables stay untouched.
        if (id < 0) return -1;
        variables_.ImpostaStringa("NODOCORRENTE_c_articolo", nodes_.at(id).article);
        variables_.ImpostaDouble("IDNODOCORRENTE", id);
        return id;
    }
    std::int32_t moveToOperation(std::int32_t id) {
        variables_.ImpostaStringa("LAVORAZIONECORRENTE_c_lavorazione", ("OP" + std::to_string(id)).c_str());
        return id;
    }

    IVariabili& variables_;
    std::map<std::int32_t, Node> nodes_ = {
        {0, {-1, "R", {1, 2}, {}}},
        {1, {0, "A", {3}, {10, 11}}},
        {2, {0, "B", {}, {}}},
        {3, {1, "A1", {}, {12}}},
    };
};

class CallbackTest : public InterpreterTest {
protected:
    // The set is dereferenced while the fixture is being constructed, so the base class must
    // already hold it by then; creating it in SetUp would be too late.
    TreeCallback callback_{*variables_.get()};
};

TEST_F(CallbackTest, AScriptWalksTheTreeAndReadsWhatEachMoveWrote) {
    // The article is read at the top of the loop, right after the move that reached the child,
    // because walk(child) moves on and overwrites it. From node 0 the walk notes A, OP10 and OP11,
    // goes down to A1 and OP12, then comes back and steps from 1 to its sibling B.
    const char* script = R"(
local visited = {}
local function walk(id)
  local child = DammiPrimoFiglio(id)
  while child >= 0 do
    visited[#visited + 1] = NODOCORRENTE_c_articolo
    local operation = DammiPrimaLavorazione(child)
    while operation >= 0 do
      visited[#visited + 1] = LAVORAZIONECORRENTE_c_lavorazione
      operation = DammiLavorazioneSuccessiva(operation)
    end
    walk(child)
    child = DammiNodoSuccessivo(child)
  end
end
walk(0)
ret = table.concat(visited, ",")
)";
    ASSERT_EQ(evaluate(script, &callback_), 0) << errorText();
    EXPECT_EQ(result().text, "A,OP10,OP11,A1,OP12,B");
    EXPECT_EQ(callback_.calls.front(), "DammiPrimoFiglio(0)");
    // B has neither operations nor children, so the last thing the walk asks is whether node 2 has
    // a next sibling; the -1 ends the outer loop.
    EXPECT_EQ(callback_.calls.back(), "DammiNodoSuccessivo(2)");
}

TEST_F(CallbackTest, EachMoveReachesItsOwnMethod) {
    // A null call means that the log must stay empty, as GetVersione does not record itself. In
    // the last row the move runs before the right side of "and" is read, so IDNODOCORRENTE gives
    // the parent just reached, 1.
    const struct {
        const char* formula;
        double expected;
        const char* call;
    } cases[] = {
        {"GetVersione()", 1.0, nullptr},
        {"DammiPrimoFiglio(1)", 3.0, "DammiPrimoFiglio(1)"},
        {"DammiPrimoFiglio(2)", -1.0, "DammiPrimoFiglio(2)"},
        {"DammiNodoSuccessivo(1)", 2.0, "DammiNodoSuccessivo(1)"},
        {"DammiNodoPadre(3)", 1.0, "DammiNodoPadre(3)"},
        {"DammiNodoPadre(0)", -1.0, "DammiNodoPadre(0)"},
        {"DammiPrimaLavorazione(3)", 12.0, "DammiPrimaLavorazione(3)"},
        {"DammiLavorazioneSuccessiva(10)", 11.0, "DammiLavorazioneSuccessiva(10)"},
        {"DammiLavorazioneSuccessiva(11)", -1.0, "DammiLavorazioneSuccessiva(11)"},
        {"DammiNodoPadre(3) == 1 and IDNODOCORRENTE", 1.0, "DammiNodoPadre(3)"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so comparing with a list of one entry also proves that the formula
        // made its move exactly once.
        callback_.calls.clear();
        ASSERT_EQ(evaluate(c.formula, &callback_), 0) << c.formula << ": " << errorText();
        EXPECT_EQ(result().number, c.expected) << c.formula;
        if (c.call)
            EXPECT_EQ(callback_.calls, std::vector<std::string>{c.call}) << c.formula;
        else
            EXPECT_TRUE(callback_.calls.empty()) << c.formula;
    }
}

TEST_F(CallbackTest, FailuresOfTheCallbackFailTheFormula) {
    // The last three rows fail on the argument: 'x' is no number, 1.5 has no integer value, and
    // 2^40 is 1099511627776, beyond the 32 bits of an id.
    const struct {
        const char* formula;
        IKeloCallBack* callback;
        const char* text;
    } cases[] = {
        {"DammiPrimoFiglio(99)", &callback_, "node 99 is not numbered"},
        {"DammiPrimoFiglio(0)", nullptr, "no callback"},
        {"GetVersione()", nullptr, "no callback"},
        {"DammiNodoPadre('x')", &callback_, "number expected"},
        {"DammiNodoPadre(1.5)", &callback_, "integer representation"},
        {"DammiNodoPadre(2^40)", &callback_, "out of range"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(evaluate(c.formula, c.callback), 0) << c.formula;
        EXPECT_NE(errorText().find(c.text), std::string::npos) << c.formula << ": " << errorText();
        // The same evaluator must work again straight after a failure, even with no callback,
        // since this formula needs none.
        ASSERT_EQ(evaluate("1 + 1", c.callback), 0) << errorText();
    }
}

TEST_F(CallbackTest, AnEvaluationFromInsideAMoveIsRefused) {
    // The callback now calls back into the evaluator that is still running the outer formula. The
    // inner call must be refused with a negative status, while the outer one finishes with the
    // first child of node 0, which is 1.
    callback_.nested = evaluator_.get();
    ASSERT_EQ(evaluate("DammiPrimoFiglio(0)", &callback_), 0) << errorText();
    EXPECT_LT(callback_.nestedResult, 0);
    EXPECT_EQ(result().number, 1.0);
}

} // namespace
} // namespace interpreter_test
