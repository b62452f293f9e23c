// Cost of one formula evaluation through the formula context (TKLFormula) the way the
// dressing, bill-of-materials and pricing engines evaluate: empty the context, set the
// inputs, evaluate a short formula, read "ret". The same work done on a bare Lua 5.4 state
// (one global table, the formula compiled once) is measured in the same run, and the ratios are printed at
// the end. The split benchmarks time the two halves apart: emptying and setting the variables, and evaluating
// with reading "ret".
//
// Goals: the whole cycle with 100 variables in at most 2 µs (Release build); by instructions
// (bench/callgrind.sh formula_bench BM_Formula_Evaluate:BM_Lua_Evaluate
// BM_Formula_Cycle100:BM_Lua_Cycle100) the evaluation alone at most 2 times bare Lua and the
// whole cycle at most bare Lua's.
#include "BareLua.h"
#include "Ratios.h"

#include "catalogue/TKLFormula.h"
#include "core/CacheProva.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kVariables = 100;
constexpr const char* kFormula = "B1 * 2 + B50 / 4 - B100";
// The same on the bill-of-materials inputs, where B50 is a text (a unit of measure).
constexpr const char* kBomFormula = "B1 * 2 + B49 / 4 - B100";
constexpr int kRepetitions = 5;
// The engines hold their formulas as texts of their own (read from the database) and pass them so.
const std::string kFormulaText = kFormula;
const std::string kBomFormulaText = kBomFormula;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 1; i <= kVariables; ++i)
        names.push_back("B" + std::to_string(i));
    return names;
}

double Value(int i) {
    return 10.0 + 0.5 * i;
}

void Fill(TKLFormula& f, const std::vector<std::string>& names) {
    f.PulisciContesto();
    for (int i = 0; i < kVariables; ++i)
        f.SetVarDouble(names[i], Value(i));
}

// The named setters of every formula kind, in the order of their table, whose first 102
// are the inputs of a bill-of-materials link formula, B1 .. B102.
struct NamedSetter {
    const char* name;
    void (TKLFormula::*number)(const rtl::Variant&);
    void (TKLFormula::*text)(const std::string&);
};
#define KL_NUMERO(Setter, Nome) {Nome, &TKLFormula::Setter, nullptr},
#define KL_TESTO(Setter, Nome) {Nome, nullptr, &TKLFormula::Setter},
const NamedSetter kNamedSetters[] = {KL_FORMULA_VARIABILI(KL_NUMERO, KL_TESTO, KL_TESTO)};
#undef KL_NUMERO
#undef KL_TESTO
constexpr int kBomInputs = 102;

// The inputs of a bill-of-materials link formula through their named setters, as the
// explosion sets them for a node: 86 numbers Value(0), Value(1), ... and 16 texts.
void FillBomLink(TKLFormula& f) {
    f.PulisciContesto();
    int i = 0;
    for (int b = 0; b < kBomInputs; ++b) {
        const NamedSetter& setter = kNamedSetters[b];
        if (setter.number)
            (f.*setter.number)(rtl::Variant(Value(i++)));
        else
            (f.*setter.text)("MM");
    }
}

// Both sides must compute the same result before they are timed.
bool Checked(benchmark::State& state, double result, double expected) {
    if (result == expected) return true;
    state.SkipWithError("the formula gives a wrong result");
    return false;
}

double Evaluated(benchmark::State& state, TKLFormula& f, const char* formula) {
    try {
        return f.ValutaFormula(formula);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return std::nan("");
    }
}

// The value FillBomLink gives the number input named name (NaN for a text or no input).
double BomValue(const std::string& name) {
    int i = 0;
    for (int b = 0; b < kBomInputs; ++b) {
        const NamedSetter& setter = kNamedSetters[b];
        if (name == setter.name) return setter.number ? Value(i) : std::nan("");
        if (setter.number) ++i;
    }
    return std::nan("");
}

const double kExpected = Value(0) * 2 + Value(49) / 4 - Value(99);
const double kBomExpected = BomValue("B1") * 2 + BomValue("B49") / 4 - BomValue("B100");

// ---------------------------------------------------------------- through TKLFormula

void BM_Formula_Cycle100(benchmark::State& state) {
    cachetest::CacheWorld m;
    TKLFormula f(m.Manager());
    const std::vector<std::string> names = Names();
    Fill(f, names);
    if (!Checked(state, Evaluated(state, f, kFormula), kExpected)) return;
    for (auto _ : state) {
        Fill(f, names);
        benchmark::DoNotOptimize(f.ValutaFormula(kFormulaText));
    }
}

void BM_Formula_Fill100(benchmark::State& state) {
    cachetest::CacheWorld m;
    TKLFormula f(m.Manager());
    const std::vector<std::string> names = Names();
    for (auto _ : state) {
        Fill(f, names);
        benchmark::ClobberMemory();
    }
}

void BM_Formula_Evaluate(benchmark::State& state) {
    cachetest::CacheWorld m;
    TKLFormula f(m.Manager());
    Fill(f, Names());
    if (!Checked(state, Evaluated(state, f, kFormula), kExpected)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ValutaFormula(kFormulaText));
}

void BM_Formula_CycleBomLink(benchmark::State& state) {
    cachetest::CacheWorld m;
    TKLFormula f(m.Manager());
    FillBomLink(f);
    if (!Checked(state, Evaluated(state, f, kBomFormula), kBomExpected)) return;
    for (auto _ : state) {
        FillBomLink(f);
        benchmark::DoNotOptimize(f.ValutaFormula(kBomFormulaText));
    }
}

// ---------------------------------------------------------------- bare Lua

void FillLua(bench::BareLua& lua, const std::vector<std::string>& names) {
    lua.Clear();
    for (int i = 0; i < kVariables; ++i)
        lua.SetNumber(names[i].c_str(), Value(i));
}

void BM_Lua_Cycle100(benchmark::State& state) {
    bench::BareLua lua(kFormula);
    const std::vector<std::string> names = Names();
    FillLua(lua, names);
    if (!Checked(state, lua.Evaluate(), kExpected)) return;
    for (auto _ : state) {
        FillLua(lua, names);
        benchmark::DoNotOptimize(lua.Evaluate());
    }
}

void BM_Lua_Fill100(benchmark::State& state) {
    bench::BareLua lua(kFormula);
    const std::vector<std::string> names = Names();
    for (auto _ : state) {
        FillLua(lua, names);
        benchmark::ClobberMemory();
    }
}

void BM_Lua_Evaluate(benchmark::State& state) {
    bench::BareLua lua(kFormula);
    FillLua(lua, Names());
    if (!Checked(state, lua.Evaluate(), kExpected)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Evaluate());
}

void BM_Lua_CycleBomLink(benchmark::State& state) {
    bench::BareLua lua(kBomFormula);
    auto fill = [&] {
        lua.Clear();
        int i = 0;
        for (int b = 0; b < kBomInputs; ++b) {
            const NamedSetter& setter = kNamedSetters[b];
            if (setter.number)
                lua.SetNumber(setter.name, Value(i++));
            else
                lua.SetText(setter.name, "MM");
        }
    };
    fill();
    if (!Checked(state, lua.Evaluate(), kBomExpected)) return;
    for (auto _ : state) {
        fill();
        benchmark::DoNotOptimize(lua.Evaluate());
    }
}

BENCHMARK(BM_Formula_Cycle100)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);
BENCHMARK(BM_Lua_Cycle100)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);
BENCHMARK(BM_Formula_Fill100)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);
BENCHMARK(BM_Lua_Fill100)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);
BENCHMARK(BM_Formula_Evaluate)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);
BENCHMARK(BM_Lua_Evaluate)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);
BENCHMARK(BM_Formula_CycleBomLink)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);
BENCHMARK(BM_Lua_CycleBomLink)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_Formula_Cycle100", "BM_Lua_Cycle100"},
                                 {"BM_Formula_Fill100", "BM_Lua_Fill100"},
                                 {"BM_Formula_Evaluate", "BM_Lua_Evaluate"},
                                 {"BM_Formula_CycleBomLink", "BM_Lua_CycleBomLink"}});
}
