// Cost of the price of a configured element (TW9comElemento::CalcolaPrezzo) on the demo's price
// lists: the base cabinet BASE60 dressed with door, carcass and handle, priced in PUB2026 for
// customer 1001 of brand CD (coefficient with a rounding formula, customer rounding).
//
//   BM_PrezzoCaldo    the same element priced again after one value changed (the carcass goes
//                     from white to graphite and back, both sheets made before): "statements"
//                     per price; the statements of the first one are listed on the standard
//                     error stream.
//   BM_PrezzoFreddo   the first price of a new element on a new root object's hub (company
//                     values read once before): "statements" per price; the statements of one
//                     cold price are listed on the standard error stream.
//   BM_PrezzoBare     the statements a warm price sends, with SQLite's C API: their texts as the
//                     library's dialect makes them (the procedure that reads the sheet's values:
//                     the body the database stores), each prepared once, with the same values;
//                     the sheet of the new content, its whole-sheet row, its values, the list's
//                     head row with the rows of the sheet's values, and the article-neutral rows.
//                     (The combination groups, dimension ranges and coefficient rows are kept by
//                     the price object between prices of the same article and list.)
//
// Goal: a warm price after one value changed in at most 5 statements, and at most 3 times its
// bare side by instructions (the choice of the value is not counted):
//   bench/callgrind.sh price_bench BM_PrezzoCaldo:BM_PrezzoBare
#include "BareSqlite.h"
#include "Ratios.h"

#include "automation/PrezziProva.h"
#include "platform/data/FaultInjection.h"
#include "platform/rtl/Strings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using prezziprova::MondoPrezzi;

// Disarms the counting armed before a price and lists the statements it saw on stderr.
void ListStatements(const char* titolo) {
    const data::faults::Report report = data::faults::Disarm();
    std::fprintf(stderr, "%s (%zu):\n", titolo, report.texts.size());
    for (const std::string& text : report.texts)
        std::fprintf(stderr, "  %s\n", text.c_str());
}

// Statements sent on both connections (the sheets' queries run on the secondary one) since the
// last call.
uint64_t Inviate(MondoPrezzi& m) {
    const uint64_t n = m.primary_.StatementCount() + m.secondary_.StatementCount();
    const uint64_t inviate = n - m.mark_;
    m.mark_ = n;
    return inviate;
}

struct Fixture : MondoPrezzi {
    Fixture() {
        e = Mobile();
        e->OBJPrezzi().Listino().SetCliente(1001);
        e->OBJPrezzi().Listino().SetMarchio("CD");
        // Both contents priced once: their sheets exist, the caches are filled.
        for (const char* cassa : {"GRAFITE", "BIANCO"}) {
            Scegli(*e, "FIN_CASSA", cassa);
            Prezzo(*e);
        }
    }
    std::shared_ptr<TW9comElemento> e;
};

void BM_PrezzoCaldo(benchmark::State& state) {
    Fixture f;
    Inviate(f);
    uint64_t statements = 0;
    bool grafite = false;
    double prezzo = 0;
    static bool listed = false;
    for (auto _ : state) {
        {
            bench::Untimed untimed(state);
            grafite = !grafite;
            MondoPrezzi::Scegli(*f.e, "FIN_CASSA", grafite ? "GRAFITE" : "BIANCO");
            Inviate(f);
            if (!listed) data::faults::Arm(data::FaultPlan::Counting());
        }
        prezzo = MondoPrezzi::Prezzo(*f.e);
        statements += Inviate(f);
        if (!listed) {
            bench::Untimed untimed(state);
            ListStatements("statements of a warm price");
            listed = true;
        }
    }
    // 412 (+ 20 with the graphite carcass) points x 1.13, rounded to one decimal, then up.
    if (prezzo != (grafite ? 489 : 466))
        state.SkipWithError(("unexpected price " + std::to_string(prezzo)).c_str());
    const double perPrice = static_cast<double>(statements) / static_cast<double>(state.iterations());
    state.counters["statements"] = perPrice;
}
BENCHMARK(BM_PrezzoCaldo)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

void BM_PrezzoFreddo(benchmark::State& state) {
    uint64_t statements = 0;
    bool listed = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<MondoPrezzi>();
        auto e = f->Mobile();
        e->OBJPrezzi().Listino().SetCliente(1001);
        e->OBJPrezzi().Listino().SetMarchio("CD");
        // The company values every price reads are read once per connection manager.
        f->company_.GetValoreAziendale("*", "*", "VALUTA EURO");
        Inviate(*f);
        if (!listed) data::faults::Arm(data::FaultPlan::Counting());
        state.ResumeTiming();
        MondoPrezzi::Prezzo(*e);
        state.PauseTiming();
        statements += Inviate(*f);
        if (!listed) {
            ListStatements("statements of a cold price");
            listed = true;
        }
        f.reset();
        state.ResumeTiming();
    }
    state.counters["statements"] = static_cast<double>(statements) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PrezzoFreddo)->Unit(benchmark::kMillisecond)->Iterations(5);

// A value bound on the bare side: a text, or a number for the dimensions and the count of
// categories (as the library binds them).
struct Valore {
    bool numero = false;
    double n = 0;
    std::string testo;
};

// Binds every named parameter of st from valori (by its name without the marker, in lower case);
// false when one has no value.
bool Lega(sqlite3_stmt* st, const std::map<std::string, Valore>& valori, std::string& mancante) {
    for (int i = 1, n = sqlite3_bind_parameter_count(st); i <= n; ++i) {
        const char* nome = sqlite3_bind_parameter_name(st, i);
        auto v = nome ? valori.find(rtl::LowerCase(nome + 1)) : valori.end();
        if (v == valori.end()) {
            mancante = nome ? nome : "?";
            return false;
        }
        if (v->second.numero)
            sqlite3_bind_double(st, i, v->second.n);
        else
            sqlite3_bind_text(st, i, v->second.testo.c_str(), -1, SQLITE_TRANSIENT);
    }
    return true;
}

void BM_PrezzoBare(benchmark::State& state) {
    Fixture f;
    // The statements of a warm price, as the library sends them: the sheet of the new content,
    // its whole-sheet row, the procedure that reads the sheet's values, the list's head row with
    // the rows of those values, and the article-neutral rows.
    MondoPrezzi::Scegli(*f.e, "FIN_CASSA", "GRAFITE");
    data::faults::Arm(data::FaultPlan::Counting());
    MondoPrezzi::Prezzo(*f.e);
    const std::vector<std::string> testi = data::faults::Disarm().texts;
    if (testi.size() != 5 || testi[2] != "w9_sp_leggi_scheda_con_var") {
        state.SkipWithError("a warm price sends other statements than the five this side runs");
        return;
    }
    bench::BareSqlite bare(f.db_.Path());
    std::vector<sqlite3_stmt*> statements;
    for (const std::string& testo : testi) {
        sqlite3_stmt* st = bare.PrepareAsLibrary(testo);
        if (st == nullptr) {
            state.SkipWithError(bare.Error());
            return;
        }
        statements.push_back(st);
    }
    std::map<std::string, Valore> valori;
    for (const char* nome : {"c_neutra", "chiaveneutra"})
        valori[nome].testo = "*";
    for (const char* nome : {"c_listino", "lis"})
        valori[nome].testo = "PUB2026";
    for (const char* nome : {"c_famiglia", "fam"})
        valori[nome].testo = "CUCINA";
    for (const char* nome : {"c_modello", "mod"})
        valori[nome].testo = "ALBA";
    valori["c_articolo"].testo = "BASE60";
    for (const char* nome : {"n_dim_1", "n_dim_2", "n_dim_3"})
        valori[nome] = Valore{true, 0, ""};
    valori["n_categorie"] = Valore{true, 3, ""};
    const std::string contenuti[] = {"FIN_ANTA  BIANCO    FIN_CASSA GRAFITE   MANIGLIA  B128",
                                     "FIN_ANTA  BIANCO    FIN_CASSA BIANCO    MANIGLIA  B128"};
    std::vector<std::vector<std::string>> righe;
    std::size_t lette = 0;
    std::size_t valoriScheda = 0;
    bool grafite = false;
    std::string mancante;
    for (auto _ : state) {
        grafite = !grafite;
        valori["varianti"].testo = contenuti[grafite ? 0 : 1];
        lette = 0;
        for (std::size_t k = 0; k < statements.size(); ++k) {
            if (!Lega(statements[k], valori, mancante)) break;
            righe.clear();
            bench::BareSqlite::ReadAllRows(statements[k], righe);
            lette += righe.size();
            if (k == 0) {
                // The sheet of the content, for the whole-sheet row and the procedure.
                valori["c_scheda"].testo =
                    righe.empty() || righe.front().empty() ? "" : righe.front().front();
            } else if (k == 2) {
                // The sheet's values (category, value, non-significant value) for the list's rows.
                valoriScheda = 0;
                for (const auto& r : righe) {
                    if (r.size() < 9 || r[5].empty()) continue;
                    const std::string i = "c_" + std::to_string(valoriScheda++);
                    valori[i + "_categoria"].testo = r[5];
                    valori[i + "_valore"].testo = r[6];
                    valori[i + "_valore_ns"].testo = r[8];
                }
            }
        }
        if (!mancante.empty()) break;
    }
    if (!mancante.empty()) state.SkipWithError(("no value for the parameter " + mancante).c_str());
    // The sheet, its three values and the head row (with the handle's row).
    else if (valoriScheda != 3 || lette < 5)
        state.SkipWithError(("unexpected rows: " + std::to_string(lette)).c_str());
    state.counters["rows"] = static_cast<double>(lette);
}
BENCHMARK(BM_PrezzoBare)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_PrezzoCaldo", "BM_PrezzoBare"}});
}
