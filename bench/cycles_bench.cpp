// Cost of exploding the production cycles of a generated tree of 1,111 nodes (three levels of
// ten components under each part, the ten parts of a level repeated under every part of the
// level above). Every part with children has a cycle of two phases of two operations, each
// operation with one material row naming a component of its link and the time rows of its
// time code; the tree's leaves have none. Reported per explosion of the cycles
// (KLDB_EsplodiCiclo on a tree exploded once): the time per node of the tree, the statements
// per node, and the cycles and operations built. Beside it, the same statements (the phase,
// material and time queries of the distinct parts) on the bare SQLite C API, and the ratio.
#include "BareSqlite.h"
#include "Ratios.h"

#include "bom/EsplosioneProva.h"
#include "bom/TKLCiclo.h"
#include "bom/TKLDistintaBase.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "core/CacheProva.h"
#include "platform/rtl/DateTime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using esplosioneprova::Articolo;
using esplosioneprova::Legame;

constexpr int kFiglio = 10;
constexpr int kLivelli = 3;

std::string Parte(int livello, int i) {
    return livello == 0 ? std::string("R") : "L" + std::to_string(livello) + "_" + std::to_string(i);
}

// The bill, the cycles of its parts, the tree exploded once and its rule manager kept.
struct Mondo : cachetest::CacheWorld {
    Mondo() {
        esplosioneprova::SchedaNeutra(db_);
        int id = 1;
        Articolo(db_, "R", id++);
        for (int l = 1; l <= kLivelli; ++l)
            for (int i = 0; i < kFiglio; ++i)
                Articolo(db_, Parte(l, i), id++);
        for (int l = 0; l < kLivelli; ++l)
            for (int p = 0; p < (l == 0 ? 1 : kFiglio); ++p)
                for (int i = 0; i < kFiglio; ++i)
                    Legame(db_, Parte(l, p), Parte(l + 1, i), {{"n_ordinamento", i}});
        db_.Insert("tab_centro_lavoro", {{"c_centro_lavoro", "CL1"}, {"ds_centro_lavoro", "Centro"}});
        db_.Insert("tab_part_program", {{"c_part_program", "*"}});
        for (const char* lavorazione : {"TAGLIA", "FORA"})
            db_.Insert("tab_lavorazioni", {{"c_lavorazione", lavorazione}});
        for (const char* fase : {"F1", "F2"}) {
            db_.Insert("fase", {{"c_fase", fase}});
            int n = 10;
            for (const char* lavorazione : {"TAGLIA", "FORA"}) {
                db_.Insert("fase_lavorazione", {{"c_fase", fase},
                                                {"n_operazione", n},
                                                {"c_lavorazione", lavorazione},
                                                {"c_centro_lavoro", "CL1"},
                                                {"c_tempo", "T1"},
                                                {"tempo_uomo", 2.0}});
                n += 10;
            }
        }
        db_.Insert("tempo_lavorazione", {{"c_tempo", "T1"}, {"tempo_uomo", 3.0}, {"tempo_macchina", 1.0}});
        for (int l = 0; l < kLivelli; ++l)
            for (int p = 0; p < (l == 0 ? 1 : kFiglio); ++p) {
                int ordine = 0;
                for (const char* fase : {"F1", "F2"}) {
                    db_.Insert(
                        "ciclo_fase",
                        {{"c_articolo_padre", Parte(l, p)}, {"c_fase", fase}, {"n_ordinamento", ++ordine}});
                    int riga = 0;
                    for (int n : {10, 20})
                        db_.Insert("ciclo_lavorazione_materiale",
                                   {{"c_articolo_padre", Parte(l, p)},
                                    {"c_fase", fase},
                                    {"n_operazione", n},
                                    {"n_riga", ++riga},
                                    {"c_articolo_componente_material", Parte(l + 1, n / 10)},
                                    {"fg_tipo_materiale", 1},
                                    {"fg_verifica_primo_livello", 1}});
                }
            }
        db_.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                            {"c_programma", "*"},
                                            {"dato", "UNITA DI MISURA DEI TEMPI"},
                                            {"valore", "0"}});
        distinta = std::make_unique<TKLDistintaBase>(Manager(), nullptr, nullptr);
        distinta->SetDistinta("R");
        distinta->SetSchedaTecnica("NEUTRA");
        distinta->SetQuantitaDaEsplodere(1);
        distinta->Setdt_esplosione(rtl::EncodeDate(2026, 6, 15));
        distinta->DoEsplosioneScalare("*", tcmeAggiornaInBaseAlMagazzinoDiAnagrafica, false, teGlobale);
    }

    // The nodes, cycles and operations of the tree (after an explosion of its cycles).
    void Conta(int& PCicli, int& POperazioni) {
        nodi = static_cast<int>(distinta->ElencoEsplosi().Count());
        PCicli = POperazioni = 0;
        for (int i = 0; i < distinta->ElencoEsplosi().Count(); ++i) {
            const auto* nodo = static_cast<const TKLDistintaBaseNodo*>(distinta->ElencoEsplosi().Objects(i));
            if (nodo->GetCiclo() == nullptr) continue;
            ++PCicli;
            for (const TKLCicloFaseNodo* f = nodo->GetCiclo()->Radice()->GetNodoFiglio(); f;
                 f = f->GetNodoSuccessivo())
                for (const TKLCicloFaseNodo* o = f->GetNodoFiglio(); o; o = o->GetNodoSuccessivo())
                    ++POperazioni;
        }
    }

    std::unique_ptr<TKLDistintaBase> distinta;
    int nodi = 0;
};

void BM_Cicli(benchmark::State& state) {
    Mondo m;
    try {
        m.distinta->KLDB_EsplodiCiclo();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    int cicli = 0, operazioni = 0;
    m.Conta(cicli, operazioni);
    if (m.nodi != 1111 || cicli != 111 || operazioni != 444) {
        const std::string errore =
            "the tree or its cycles are not the expected ones: " + std::to_string(m.nodi) + " nodes, " +
            std::to_string(cicli) + " cycles, " + std::to_string(operazioni) + " operations";
        state.SkipWithError(errore.c_str());
        return;
    }
    m.Statements();
    for (auto _ : state)
        m.distinta->KLDB_EsplodiCiclo();
    const double iterazioni = static_cast<double>(state.iterations());
    state.counters["nodes"] = m.nodi;
    state.counters["cycles"] = cicli;
    state.counters["operations"] = operazioni;
    const double istruzioni = static_cast<double>(m.Statements()) / iterazioni;
    state.counters["statements"] = istruzioni;
    state.counters["statements_per_node"] = istruzioni / m.nodi;
    state.counters["us_per_node"] =
        benchmark::Counter(m.nodi * iterazioni, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The statements of one explosion of the cycles on the bare engine: for each of the 21 distinct
// parts with a cycle its phase query, its material query and the time query of each of its two
// operation codes (the cycles of a part met again are made from the rows already read).
void BM_Bare_Cicli(benchmark::State& state) {
    Mondo m;
    bench::BareSqlite bare(m.db_.Path());
    sqlite3_stmt* fase = bare.Prepare(
        "SELECT A.*, B.*, C.*, D.*, T.ds_centro_lavoro, L.* FROM ciclo_fase A INNER JOIN fase_lavorazione B "
        "ON "
        "A.c_fase = B.c_fase LEFT JOIN ciclo_fase_lavorazione L ON A.c_articolo_padre = L.c_articolo_padre "
        "AND "
        "A.c_scheda_padre = L.c_scheda_padre AND A.c_famiglia = L.c_famiglia AND A.c_modello = L.c_modello "
        "AND "
        "A.n_inc_esc_dim_padre = L.n_inc_esc_dim_padre AND A.c_fase = L.c_fase AND A.n_progressivo_fase = "
        "L.n_progressivo_fase AND B.n_operazione = L.n_operazione, tab_lavorazioni C, fase D, "
        "tab_centro_lavoro "
        "T WHERE A.c_articolo_padre = ?1 AND B.c_lavorazione = C.c_lavorazione AND A.c_fase = D.c_fase AND "
        "T.c_centro_lavoro = B.c_centro_lavoro AND A.fg_legame_confermato_cf = 1 AND "
        "ifnull(L.fg_legame_confermato_lav, 1) = 1 ORDER BY A.c_scheda_padre DESC, A.c_famiglia DESC, "
        "A.c_modello DESC, A.n_inc_esc_dim_padre DESC, A.n_ordinamento, A.c_fase, A.n_progressivo_fase, "
        "B.n_ordinamento, B.n_operazione");
    sqlite3_stmt* materiali = bare.Prepare(
        "SELECT A.*, B.ds_part_program, C.ds_estesa FROM ciclo_lavorazione_materiale A, tab_part_program B, "
        "art_generali C WHERE A.c_articolo_padre = ?1 AND A.c_articolo_componente_material = C.c_articolo "
        "AND "
        "A.c_part_program = B.c_part_program ORDER BY A.c_scheda_padre, A.c_famiglia, A.c_modello, "
        "A.n_inc_esc_dim_padre, A.c_fase, A.n_progressivo_fase, A.n_operazione");
    sqlite3_stmt* tempi = bare.Prepare(
        "SELECT A.*, B.* FROM tempo_lavorazione A LEFT JOIN tempo_lavorazione_articolo B ON A.c_tempo = "
        "B.c_tempo AND A.c_centro_lavoro = B.c_centro_lavoro AND A.c_risorsa = B.c_risorsa AND "
        "A.c_lavorazione "
        "= B.c_lavorazione AND B.c_articolo IN (?1, '*') WHERE A.c_risorsa IN ('*', ?2) AND "
        "A.c_centro_lavoro "
        "IN (?3, '*') AND A.c_lavorazione IN (?4, '*') ORDER BY A.c_tempo, A.c_lavorazione DESC, "
        "A.c_centro_lavoro DESC, A.c_risorsa DESC");
    if (fase == nullptr || materiali == nullptr || tempi == nullptr) {
        state.SkipWithError(bare.Error());
        return;
    }
    std::vector<std::string> articoli; // the parts with a cycle
    for (int l = 0; l < kLivelli; ++l)
        for (int p = 0; p < (l == 0 ? 1 : kFiglio); ++p)
            articoli.push_back(Parte(l, p));
    std::vector<std::vector<std::string>> righe;
    for (auto _ : state) {
        for (const std::string& articolo : articoli) {
            righe.clear();
            sqlite3_bind_text(fase, 1, articolo.c_str(), -1, SQLITE_TRANSIENT);
            bench::BareSqlite::ReadAllRows(fase, righe);
            sqlite3_bind_text(materiali, 1, articolo.c_str(), -1, SQLITE_TRANSIENT);
            bench::BareSqlite::ReadAllRows(materiali, righe);
            for (const char* lavorazione : {"TAGLIA", "FORA"}) {
                sqlite3_bind_text(tempi, 1, articolo.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(tempi, 2, "*", -1, SQLITE_STATIC);
                sqlite3_bind_text(tempi, 3, "CL1", -1, SQLITE_STATIC);
                sqlite3_bind_text(tempi, 4, lavorazione, -1, SQLITE_STATIC);
                bench::BareSqlite::ReadAllRows(tempi, righe);
            }
        }
        benchmark::DoNotOptimize(righe.data());
    }
    state.counters["statements"] = static_cast<double>(articoli.size() * 4);
}

BENCHMARK(BM_Cicli)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Bare_Cicli)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_Cicli", "BM_Bare_Cicli"}});
}
