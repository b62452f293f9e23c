// Cost of a price-list search (TKLPrezzoListinoCST::Reperimento) of an article whose sheet has 10
// category values, each priced by a row of delta points, with a combination group, a percentage
// item and a dimension range (the minimal pricing fixture of the tests grown to 10 categories).
//
//   BM_ListinoFreddo   a new price object per search, on a connection manager whose company
//                      parameters are already read: "statements" per search.
//   BM_ListinoCaldo    the same price object, one value of the sheet changed at every search
//                      (two sheets that differ in one value, searched in turn), with the root
//                      object's article cache: "statements".
//   BM_ListinoBare     the rows a search reads, with SQLite's C API: the sheet's values, the
//                      article's managed row, the head and value rows of the list for the
//                      sheet's values, the combination groups and the dimension ranges.
//
// Goal: a warm search in at most 8 statements. A search keeps no rows of the list from one
// computation to the next (only the company parameters are read once per connection manager);
// the article comes from the root object's article cache once looked up, so a warm search sends
// what a cold one sends but the article lookup, 8 statements: the whole-sheet row, the sheet, the
// combination groups, the band values, the main query, the article-neutral rows, the dimension
// ranges and the coefficient. (The configurator's price object sends fewer, 5, because it keeps
// the rows that do not change between two prices of one article: bench/price_bench.cpp.)
#include "BareSqlite.h"
#include "Ratios.h"

#include "catalogue/TKLListaArticoloMultipla.h"
#include "pricing/ReperimentoProva.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCategorie = 10;

// Categories C4..C10 besides COL, HDL and TOP, each with values V1 and V2 priced 10 and 20; sheet
// S2 is S1 with C10 V2 instead of V1.
struct Fixture : reperimentoprova::MondoListino {
    Fixture() {
        db_.Exec("BEGIN");
        for (int c = 4; c <= kCategorie; ++c) {
            const std::string cat = "C" + std::to_string(c);
            const std::string gruppo = "G" + cat;
            db_.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria) VALUES ('" + gruppo + "')");
            db_.Exec("INSERT INTO categorie (c_categoria, ds_categoria, c_gruppo_categoria, n_ordinamento) "
                     "VALUES ('" +
                     cat + "', '" + cat + "', '" + gruppo + "', " + std::to_string(c * 10) + ")");
            for (int v = 1; v <= 2; ++v) {
                const std::string valore = "V" + std::to_string(v);
                db_.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore) VALUES ('" + gruppo +
                         "', '" + valore + "', '" + valore + "')");
                reperimentoprova::DeltaPunti(db_, {{"c_categoria", cat},
                                                   {"c_gruppo_categoria", gruppo},
                                                   {"c_valore", valore},
                                                   {"n_delta_punti_attuale", 10.0 * v}});
            }
        }
        db_.Exec("INSERT INTO schede_tecniche (c_scheda, c_famiglia, c_modello, n_dim_1, n_categorie) "
                 "SELECT 'S2', c_famiglia, c_modello, n_dim_1, n_categorie FROM schede_tecniche WHERE "
                 "c_scheda = 'S1'");
        db_.Exec("UPDATE schede_tecniche SET n_categorie = " + std::to_string(kCategorie));
        for (int c = 4; c <= kCategorie; ++c) {
            const std::string cat = "C" + std::to_string(c);
            db_.Exec(
                "INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria) "
                "VALUES ('S1', '" +
                cat + "', 'V1', 'G" + cat + "')");
        }
        db_.Exec(
            "INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria) "
            "SELECT 'S2', c_categoria, CASE c_categoria WHEN 'C10' THEN 'V2' ELSE c_valore END, "
            "c_gruppo_categoria FROM schede_tecniche_categorie WHERE c_scheda = 'S1'");
        db_.Insert("delta_punti_comb_testa", {{"c_listino", "L1"},
                                              {"c_articolo", "ART1"},
                                              {"c_famiglia", "F1"},
                                              {"c_modello", "MD1"},
                                              {"n_gruppo", 1},
                                              {"n_delta_punti_attuale", 50.0}});
        for (const char* cat : {"C4", "C5"})
            db_.Insert("delta_punti_comb_righe", {{"c_listino", "L1"},
                                                  {"c_articolo", "ART1"},
                                                  {"c_famiglia", "F1"},
                                                  {"c_modello", "MD1"},
                                                  {"n_gruppo", 1},
                                                  {"c_categoria", cat},
                                                  {"c_gruppo_categoria", std::string("G") + cat},
                                                  {"c_valore", "V1"}});
        db_.Exec("COMMIT");
        TKLArticoliEsp articolo(Manager());
        articolo.SetArticolo("ART1");
        articolo.SetScheda("S2");
        articolo.CercaArticolo();
        prezzo.SetListaArticoli(&articoli);
        Cerca(prezzo); // reads the company parameters of a search
        Statements();
    }
    TKLListaArticoloMultipla articoli{Manager()}; // the root object's article cache
    void Cerca(TKLPrezzoListinoCST& p, const char* scheda = "S1") {
        p.SetScheda(scheda);
        p.Reperimento(tcpvNormale, rtl::EncodeDate(2024, 3, 1));
    }
};

// S1: head 1000, COL 200, the group on C4 and C5 50, C6..C10 10 each, the range 40; H1 10 %.
constexpr double kPrezzoS1 = 1000 + 200 + 50 + 50 + 40 + 134;

void Verifica(benchmark::State& state, const TKLPrezzoListinoCST& p, double atteso) {
    if (p.Prezzo() != atteso) state.SkipWithError(("unexpected price " + std::to_string(p.Prezzo())).c_str());
}

void BM_ListinoFreddo(benchmark::State& state) {
    Fixture f;
    double prezzo = 0;
    f.Statements();
    for (auto _ : state) {
        TKLPrezzoListinoCST p(f.Manager());
        p.SetListino("L1");
        p.SetArticolo("ART1");
        p.SetArticoloAlias("ART1");
        p.SetModello("MD1");
        p.SetStatoListino(dpAttuale, rtl::EncodeDate(2024, 3, 1));
        f.Cerca(p);
        prezzo = p.Prezzo();
    }
    if (prezzo != kPrezzoS1) state.SkipWithError(("unexpected price " + std::to_string(prezzo)).c_str());
    state.counters["statements"] =
        static_cast<double>(f.Statements()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListinoFreddo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListinoCaldo(benchmark::State& state) {
    Fixture f;
    f.Cerca(f.prezzo, "S2");
    f.Statements();
    bool s2 = false;
    for (auto _ : state) {
        s2 = !s2;
        f.Cerca(f.prezzo, s2 ? "S1" : "S2");
    }
    Verifica(state, f.prezzo, s2 ? kPrezzoS1 : kPrezzoS1 + 10 + 1);
    state.counters["statements"] =
        static_cast<double>(f.Statements()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListinoCaldo)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

void BM_ListinoBare(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite bare(f.db_.Path());
    sqlite3_stmt* scheda = bare.Prepare(
        "SELECT B.c_famiglia, B.c_modello, B.n_dim_1, C.c_categoria, C.c_valore, C.c_gruppo_categoria FROM "
        "schede_tecniche B JOIN schede_tecniche_categorie C ON C.c_scheda = B.c_scheda WHERE B.c_scheda = "
        "?1");
    sqlite3_stmt* articolo = bare.Prepare(
        "SELECT A.n_id_gestionali, G.n_dim1, G.n_dim2, G.n_dim3, G.fg_coord_spaziale_1, "
        "G.fg_coord_spaziale_2, "
        "G.fg_coord_spaziale_3 FROM articolo_scheda_tecnica A JOIN art_gestionali G ON G.n_id_interno = "
        "A.n_id_gestionali WHERE A.c_articolo = 'ART1' AND A.c_scheda = ?1");
    sqlite3_stmt* valori = bare.Prepare(
        "SELECT PT.n_delta_punti_attuale, PT.fg_tipo_calcolo_prezzo, P.c_categoria, P.c_valore, "
        "P.n_delta_punti_attuale, P.fg_sovrapprezzo, P.fg_delta_punti_percentuale, C.ds_categoria, "
        "V.ds_valore "
        "FROM delta_punti_testa PT LEFT JOIN delta_punti P ON P.c_listino = PT.c_listino AND P.c_articolo = "
        "PT.c_articolo AND P.c_famiglia = PT.c_famiglia AND P.c_modello = PT.c_modello AND P.c_scheda = '*' "
        "AND "
        "EXISTS (SELECT 1 FROM schede_tecniche_categorie S WHERE S.c_scheda = ?1 AND S.c_categoria = "
        "P.c_categoria AND S.c_valore = P.c_valore) LEFT JOIN categorie C ON C.c_categoria = P.c_categoria "
        "LEFT "
        "JOIN valori V ON V.c_valore = P.c_valore AND V.c_gruppo_categoria = P.c_gruppo_categoria WHERE "
        "PT.c_listino = 'L1' AND PT.c_articolo = 'ART1' AND PT.c_famiglia = 'F1' AND PT.c_modello = 'MD1'");
    sqlite3_stmt* gruppi = bare.Prepare(
        "SELECT DPCT.n_gruppo, DPCT.n_delta_punti_attuale, DPCR.c_categoria, DPCR.c_valore, DPCR.fg_in_or "
        "FROM "
        "delta_punti_comb_testa DPCT JOIN delta_punti_comb_righe DPCR ON DPCR.c_listino = DPCT.c_listino AND "
        "DPCR.c_articolo = DPCT.c_articolo AND DPCR.c_famiglia = DPCT.c_famiglia AND DPCR.c_modello = "
        "DPCT.c_modello AND DPCR.n_gruppo = DPCT.n_gruppo WHERE DPCT.c_listino = 'L1' AND DPCT.c_articolo = "
        "'ART1'");
    sqlite3_stmt* dimensioni = bare.Prepare(
        "SELECT fg_dimensione, n_dim_min, n_dim_max, fg_estremi, fg_proporzionale, n_delta_punti_attuale "
        "FROM "
        "delta_punti_dimensioni WHERE c_listino = 'L1' AND c_articolo = 'ART1' AND c_famiglia = 'F1' AND "
        "c_modello = 'MD1'");
    if (!scheda || !articolo || !valori || !gruppi || !dimensioni) {
        state.SkipWithError(bare.Error());
        return;
    }
    std::vector<std::vector<std::string>> righe;
    bool s2 = false;
    for (auto _ : state) {
        s2 = !s2;
        const char* codice = s2 ? "S1" : "S2";
        righe.clear();
        for (sqlite3_stmt* st : {scheda, articolo, valori}) {
            sqlite3_bind_text(st, 1, codice, -1, SQLITE_STATIC);
            bench::BareSqlite::ReadAllRows(st, righe);
        }
        bench::BareSqlite::ReadAllRows(gruppi, righe);
        bench::BareSqlite::ReadAllRows(dimensioni, righe);
    }
    // 10 sheet values, the managed row, the 10 value rows, 2 group rows, the range.
    if (righe.size() != 10 + 1 + 10 + 2 + 1)
        state.SkipWithError(("unexpected rows: " + std::to_string(righe.size())).c_str());
}
BENCHMARK(BM_ListinoBare)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv, {{"BM_ListinoCaldo", "BM_ListinoBare"}, {"BM_ListinoFreddo", "BM_ListinoBare"}});
}
