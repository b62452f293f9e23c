// The cost of evaluating formulas in the expression interpreter shared object, loaded as
// the library loads it. A bill-of-materials formula is evaluated with about a hundred
// variables set (B1..B100); the library empties and refills the set before each one. The
// refill and evaluation is measured against bare Lua doing the same work in the same run
// (bench/BareLua.h), and the ratio is printed at the end (medians of 5 repetitions).
//
// Goal: emptying the set, setting "ret" and 100 variables and evaluating in at most 1.5 µs.
#include "BareLua.h"
#include "Ratios.h"
#include "platform/com/Interprete.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

GetInstanceByNameFunction* getInstanceByName() {
    static GetInstanceByNameFunction* function = [] {
        std::string path = std::string(KELO_BUILD_DIR) + "/lib/Interprete.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        return handle ? reinterpret_cast<GetInstanceByNameFunction*>(dlsym(handle, kGetInstanceByNameSymbol))
                      : nullptr;
    }();
    return function;
}

// One formula context: an evaluator and a variable set, each held by one reference.
class Context {
public:
    Context() {
        if (GetInstanceByNameFunction* function = getInstanceByName()) {
            void* instance = nullptr;
            if (function("IValutatore", &instance) == S_OK) evaluator_ = static_cast<IValutatore2*>(instance);
            if (function("IVariabili", &instance) == S_OK) variables_ = static_cast<IVariabili*>(instance);
        }
        if (evaluator_) evaluator_->AddRef();
        if (variables_) variables_->AddRef();
    }
    ~Context() {
        if (evaluator_) evaluator_->Release();
        if (variables_) variables_->Release();
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool ready() const { return evaluator_ && variables_; }
    void fill(const std::vector<std::string>& names) {
        variables_->SvuotaVariabili();
        variables_->ImpostaDouble("ret", 0.0);
        for (std::size_t i = 0; i < names.size(); ++i)
            variables_->ImpostaDouble(names[i].c_str(), 10.0 + static_cast<double>(i) * 0.5);
    }
    std::int32_t evaluate(const char* formula) {
        return evaluator_->ValutaEspressione(formula, variables_, nullptr);
    }
    double result() { return variables_->GetVariabile(0)->GetValoreDouble(); }
    const char* error() { return evaluator_->GetTestoErrore(); }

private:
    IValutatore2* evaluator_ = nullptr;
    IVariabili* variables_ = nullptr;
};

std::vector<std::string> hundredNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 100; ++i)
        names.push_back("B" + std::to_string(i));
    return names;
}

constexpr const char* kShortFormula = "B1 * 2 + B50 / 4 - B100";

// One evaluation of a short formula with 100 variables set (the compiled formula is reused).
void BM_EvaluateShortFormula(benchmark::State& state) {
    Context context;
    if (!context.ready()) return state.SkipWithError("cannot load Interprete.so");
    context.fill(hundredNames());
    for (auto _ : state) {
        if (context.evaluate(kShortFormula) != 0) return state.SkipWithError(context.error());
        benchmark::DoNotOptimize(context.result());
    }
}
BENCHMARK(BM_EvaluateShortFormula);

// The library's pattern: empty the set, set "ret" and 100 variables, evaluate.
void BM_RefillAndEvaluateShortFormula(benchmark::State& state) {
    Context context;
    if (!context.ready()) return state.SkipWithError("cannot load Interprete.so");
    const std::vector<std::string> names = hundredNames();
    for (auto _ : state) {
        context.fill(names);
        if (context.evaluate(kShortFormula) != 0) return state.SkipWithError(context.error());
        benchmark::DoNotOptimize(context.result());
    }
}
BENCHMARK(BM_RefillAndEvaluateShortFormula)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

// The same on bare Lua: "ret" and the 100 names written again into the one table, evaluated.
void BM_RefillAndEvaluateShortFormulaLua(benchmark::State& state) {
    bench::BareLua lua(kShortFormula);
    const std::vector<std::string> names = hundredNames();
    for (auto _ : state) {
        lua.Clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            lua.SetNumber(names[i].c_str(), 10.0 + static_cast<double>(i) * 0.5);
        benchmark::DoNotOptimize(lua.Evaluate());
    }
}
BENCHMARK(BM_RefillAndEvaluateShortFormulaLua)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

// A short script that branches and writes variables.
void BM_EvaluateShortScript(benchmark::State& state) {
    Context context;
    if (!context.ready()) return state.SkipWithError("cannot load Interprete.so");
    context.fill(hundredNames());
    const char* script = "if B1 > B2 then ret = B3 else ret_annullato = 1; ret = B4 * B5 end";
    for (auto _ : state) {
        if (context.evaluate(script) != 0) return state.SkipWithError(context.error());
        benchmark::DoNotOptimize(context.result());
    }
}
BENCHMARK(BM_EvaluateShortScript);

// A formula text the evaluator has not seen yet: compilation included.
void BM_EvaluateNewFormula(benchmark::State& state) {
    Context context;
    if (!context.ready()) return state.SkipWithError("cannot load Interprete.so");
    context.fill(hundredNames());
    std::vector<std::string> formulas;
    for (int i = 0; i < 4096; ++i)
        formulas.push_back("B1 * 2 + B50 / 4 - B100 + " + std::to_string(i));
    std::size_t next = 0;
    for (auto _ : state) {
        if (context.evaluate(formulas[next].c_str()) != 0) return state.SkipWithError(context.error());
        next = (next + 1) % formulas.size();
        benchmark::DoNotOptimize(context.result());
    }
}
BENCHMARK(BM_EvaluateNewFormula);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv, {{"BM_RefillAndEvaluateShortFormula", "BM_RefillAndEvaluateShortFormulaLua"}});
}
