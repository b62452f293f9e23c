// Cost of the price of a configured element (TW9comElemento::CalcolaPrezzo) on the demo's price
// lists: the base cabinet BASE60 dressed with door, carcass and handle, priced in PUB2026 for
// customer 1001 of brand CD (coefficient with a rounding formula, customer rounding).
//
//   BM_PrezzoCaldo    the same element priced again after one value changed (the carcass goes
//                     from white to graphite and back, both sheets made before): "statements"
//                     per price.
//   BM_PrezzoFreddo   the first price of a new element on a new root object's hub (company
//                     values read once before): "statements" per price; the statements of one
//                     cold price are listed on the standard error stream.
//   BM_PrezzoBare     the rows a warm price reads, with SQLite's C API: the sheet of the new
//                     content, the list's head row, the rows of the sheet's values, the
//                     combination groups, the dimension ranges and the coefficient.
//
// Goal: a warm price after one value changed in at most 5 statements.
#include "BareSqlite.h"
#include "Ratios.h"

#include "automation/PrezziProva.h"
#include "platform/data/FaultInjection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using prezziprova::MondoPrezzi;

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
    f.Statements();
    uint64_t statements = 0;
    bool grafite = false;
    double prezzo = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grafite = !grafite;
        MondoPrezzi::Scegli(*f.e, "FIN_CASSA", grafite ? "GRAFITE" : "BIANCO");
        f.Statements();
        state.ResumeTiming();
        prezzo = MondoPrezzi::Prezzo(*f.e);
        statements += f.Statements();
    }
    // 412 (+ 20 with the graphite carcass) points x 1.13, rounded to one decimal, then up.
    if (prezzo != (grafite ? 489 : 466))
        state.SkipWithError(("unexpected price " + std::to_string(prezzo)).c_str());
    const double perPrice = static_cast<double>(statements) / static_cast<double>(state.iterations());
    state.counters["statements"] = perPrice;
}
BENCHMARK(BM_PrezzoCaldo)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
        f->Statements();
        if (!listed) data::faults::Arm(data::FaultPlan::Counting());
        state.ResumeTiming();
        MondoPrezzi::Prezzo(*e);
        state.PauseTiming();
        statements += f->Statements();
        if (!listed) {
            const data::faults::Report report = data::faults::Disarm();
            std::fprintf(stderr, "statements of a cold price (%zu):\n", report.texts.size());
            for (const std::string& text : report.texts)
                std::fprintf(stderr, "  %s\n", text.c_str());
            listed = true;
        }
        f.reset();
        state.ResumeTiming();
    }
    state.counters["statements"] = static_cast<double>(statements) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PrezzoFreddo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrezzoBare(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite bare(f.db_.Path());
    sqlite3_stmt* scheda = bare.Prepare(
        "SELECT c_scheda FROM schede_tecniche WHERE c_famiglia = 'CUCINA' AND c_modello = 'ALBA' AND "
        "n_dim_1 = 0 AND n_dim_2 = 0 AND n_dim_3 = 0 AND n_categorie = 3 AND varianti = ?1");
    sqlite3_stmt* testa = bare.Prepare(
        "SELECT * FROM delta_punti_testa WHERE c_listino = 'PUB2026' AND c_articolo = 'BASE60' AND "
        "c_famiglia = 'CUCINA' AND c_modello = 'ALBA'");
    sqlite3_stmt* valori = bare.Prepare(
        "SELECT * FROM delta_punti WHERE c_listino = 'PUB2026' AND c_articolo IN ('BASE60', '*') AND "
        "c_famiglia IN ('CUCINA', '*') AND c_modello IN ('ALBA', '*') AND ((c_categoria = 'FIN_ANTA' AND "
        "c_valore = 'BIANCO') OR (c_categoria = 'FIN_CASSA' AND c_valore = ?1) OR (c_categoria = "
        "'MANIGLIA' AND c_valore = 'B128'))");
    sqlite3_stmt* gruppi = bare.Prepare(
        "SELECT * FROM delta_punti_comb_testa A LEFT JOIN delta_punti_comb_righe B ON A.c_listino = "
        "B.c_listino AND A.c_articolo = B.c_articolo AND A.n_gruppo = B.n_gruppo WHERE A.c_listino = "
        "'PUB2026' AND A.c_articolo IN ('BASE60', '*')");
    sqlite3_stmt* dimensioni = bare.Prepare(
        "SELECT * FROM delta_punti_dimensioni WHERE c_listino = 'PUB2026' AND c_articolo = 'BASE60' AND "
        "c_famiglia = 'CUCINA' AND c_modello = 'ALBA'");
    sqlite3_stmt* coefficiente =
        bare.Prepare("SELECT A.*, B.formula FROM listino_coefficenti A, tab_formule_arrotondamenti B WHERE "
                     "A.c_formula = B.c_formula AND A.c_listino IN ('PUB2026', '*')");
    if (!scheda || !testa || !valori || !gruppi || !dimensioni || !coefficiente) {
        state.SkipWithError(bare.Error());
        return;
    }
    const std::string contenuti[] = {"FIN_ANTA  BIANCO    FIN_CASSA GRAFITE   MANIGLIA  B128",
                                     "FIN_ANTA  BIANCO    FIN_CASSA BIANCO    MANIGLIA  B128"};
    std::vector<std::vector<std::string>> righe;
    bool grafite = false;
    for (auto _ : state) {
        grafite = !grafite;
        righe.clear();
        sqlite3_bind_text(scheda, 1, contenuti[grafite ? 0 : 1].c_str(), -1, SQLITE_STATIC);
        bench::BareSqlite::ReadAllRows(scheda, righe);
        bench::BareSqlite::ReadAllRows(testa, righe);
        sqlite3_bind_text(valori, 1, grafite ? "GRAFITE" : "BIANCO", -1, SQLITE_STATIC);
        bench::BareSqlite::ReadAllRows(valori, righe);
        bench::BareSqlite::ReadAllRows(gruppi, righe);
        bench::BareSqlite::ReadAllRows(dimensioni, righe);
        bench::BareSqlite::ReadAllRows(coefficiente, righe);
    }
    if (righe.size() < 4) state.SkipWithError(("unexpected rows: " + std::to_string(righe.size())).c_str());
}
BENCHMARK(BM_PrezzoBare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_PrezzoCaldo", "BM_PrezzoBare"}});
}
