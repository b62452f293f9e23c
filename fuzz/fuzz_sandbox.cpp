// The interpreter's sandbox on any formula text, through the evaluator the library uses (one
// evaluator kept across formulas, as the library keeps one per formula context), with a variable
// set of numbers and texts and a callback that moves and writes variables: every formula ends,
// within the instruction budget and the memory cap, with a result or a clear error.
#include "Evaluator.h"
#include "VariableSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class Callback final : public IKeloCallBack {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    std::int32_t GetVersione() override { return 1; }
    std::int32_t DammiPrimoFiglio(std::int32_t id) override { return Move(id, 1); }
    std::int32_t DammiNodoSuccessivo(std::int32_t id) override { return Move(id, 2); }
    std::int32_t DammiNodoPadre(std::int32_t id) override { return id > 0 ? id / 4 : -1; }
    std::int32_t DammiPrimaLavorazione(std::int32_t id) override { return Move(id, 3); }
    std::int32_t DammiLavorazioneSuccessiva(std::int32_t id) override { return Move(id, 0); }

    interpreter::VariableSet* variables = nullptr;

private:
    // A small tree of 64 nodes; a move writes the node's variables, as the library does
    // (cheaply: time spent in a move is not counted by the instruction budget).
    std::int32_t Move(std::int32_t id, std::int32_t step) {
        const std::int64_t next = std::int64_t(id) * 4 + step;
        if (id < 0 || next >= 64) return -1;
        variables->setNumber("ID_NODO", double(next));
        variables->setText("C_ARTICOLO", next % 2 ? "ART1" : "ART2");
        return std::int32_t(next);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* evaluator = [] {
        auto* e = new interpreter::Evaluator;
        e->AddRef();
        return e;
    }();
    const std::string formula(reinterpret_cast<const char*>(data), size);
    auto* variables = new interpreter::VariableSet;
    variables->AddRef();
    variables->ImpostaDouble("B1", 12.5);
    variables->ImpostaDouble("N", 600);
    variables->ImpostaStringa("C_ARTICOLO", "ART1");
    variables->ImpostaStringa("nome con spazi", "x");
    Callback callback;
    callback.variables = variables;
    const std::int32_t result = evaluator->ValutaEspressione(formula.c_str(), variables, &callback);
    if (result < 0 && evaluator->GetTestoErrore()[0] == '\0') std::abort(); // a failure must say why
    variables->Release();
    return 0;
}
