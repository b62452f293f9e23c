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
//   BM_PrezzoBare     the rows a warm price reads, with SQLite's C API: the sheet of the new
//                     content, its whole-sheet row, its values, the list's head row with the rows
//                     of the sheet's values, and the article-neutral rows. (The combination
//                     groups, dimension ranges and coefficient rows are kept by the price object
//                     between prices of the same article and list.)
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
        state.PauseTiming();
        grafite = !grafite;
        MondoPrezzi::Scegli(*f.e, "FIN_CASSA", grafite ? "GRAFITE" : "BIANCO");
        Inviate(f);
        if (!listed) data::faults::Arm(data::FaultPlan::Counting());
        state.ResumeTiming();
        prezzo = MondoPrezzi::Prezzo(*f.e);
        statements += Inviate(f);
        if (!listed) {
            state.PauseTiming();
            ListStatements("statements of a warm price");
            listed = true;
            state.ResumeTiming();
        }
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

void BM_PrezzoBare(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite bare(f.db_.Path());
    sqlite3_stmt* scheda = bare.Prepare(
        "SELECT c_scheda FROM schede_tecniche WHERE c_famiglia = 'CUCINA' AND c_modello = 'ALBA' AND "
        "n_dim_1 = 0 AND n_dim_2 = 0 AND n_dim_3 = 0 AND n_categorie = 3 AND varianti = ?1");
    sqlite3_stmt* intera = bare.Prepare(
        "SELECT n_delta_punti_attuale, fg_sovrapprezzo FROM delta_punti WHERE c_listino = 'PUB2026' AND "
        "c_articolo = 'BASE60' AND c_scheda = ?1 AND c_categoria = '*' AND c_valore = '*'");
    sqlite3_stmt* valoriScheda = bare.Prepare("SELECT * FROM schede_tecniche_categorie WHERE c_scheda = ?1");
    const std::string valori =
        "((P.c_categoria = 'FIN_ANTA' AND P.c_valore = 'BIANCO') OR (P.c_categoria = "
        "'FIN_CASSA' AND P.c_valore = ?1) OR (P.c_categoria = 'MANIGLIA' AND P.c_valore "
        "= 'B128'))";
    sqlite3_stmt* principale = bare.Prepare(
        "SELECT * FROM delta_punti_testa PT LEFT JOIN delta_punti P ON P.c_listino = PT.c_listino AND "
        "P.c_articolo = PT.c_articolo AND P.c_famiglia = PT.c_famiglia AND P.c_modello = PT.c_modello AND "
        "P.c_scheda = '*' AND " +
        valori +
        " WHERE PT.c_listino = 'PUB2026' AND PT.c_articolo = 'BASE60' AND PT.c_famiglia = 'CUCINA' AND "
        "PT.c_modello = 'ALBA'");
    sqlite3_stmt* neutri = bare.Prepare(
        "SELECT * FROM delta_punti_testa PT LEFT JOIN delta_punti P ON P.c_listino = PT.c_listino AND "
        "P.c_articolo = PT.c_articolo AND P.c_famiglia = PT.c_famiglia AND P.c_modello = PT.c_modello AND "
        "P.c_scheda = '*' AND " +
        valori +
        " WHERE PT.c_listino = 'PUB2026' AND PT.c_articolo = '*' AND ((PT.c_famiglia = 'CUCINA' AND "
        "PT.c_modello = 'ALBA') OR (PT.c_famiglia = '*' AND PT.c_modello = '*'))");
    if (!scheda || !intera || !valoriScheda || !principale || !neutri) {
        state.SkipWithError(bare.Error());
        return;
    }
    const std::string contenuti[] = {"FIN_ANTA  BIANCO    FIN_CASSA GRAFITE   MANIGLIA  B128",
                                     "FIN_ANTA  BIANCO    FIN_CASSA BIANCO    MANIGLIA  B128"};
    std::vector<std::vector<std::string>> righe;
    std::size_t lette = 0;
    bool grafite = false;
    for (auto _ : state) {
        grafite = !grafite;
        righe.clear();
        sqlite3_bind_text(scheda, 1, contenuti[grafite ? 0 : 1].c_str(), -1, SQLITE_STATIC);
        bench::BareSqlite::ReadAllRows(scheda, righe);
        const std::string codice = righe.empty() || righe.back().empty() ? "" : righe.back().front();
        for (sqlite3_stmt* st : {intera, valoriScheda})
            sqlite3_bind_text(st, 1, codice.c_str(), -1, SQLITE_TRANSIENT);
        bench::BareSqlite::ReadAllRows(intera, righe);
        bench::BareSqlite::ReadAllRows(valoriScheda, righe);
        for (sqlite3_stmt* st : {principale, neutri}) {
            sqlite3_bind_text(st, 1, grafite ? "GRAFITE" : "BIANCO", -1, SQLITE_STATIC);
            bench::BareSqlite::ReadAllRows(st, righe);
        }
        lette = righe.size();
    }
    // The sheet, its three values and the head row (with the handle's row).
    if (lette < 5) state.SkipWithError(("unexpected rows: " + std::to_string(lette)).c_str());
}
BENCHMARK(BM_PrezzoBare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_PrezzoCaldo", "BM_PrezzoBare"}});
}
