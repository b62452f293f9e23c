// Cost of exploding the production cycles of a generated tree of 1,111 nodes (three levels of
// ten components under each part, the ten parts of a level repeated under every part of the
// level above). Every part with children has a cycle of two phases of two operations, each
// operation with one material row naming a component of its link and the time rows of its
// time code; the tree's leaves have none. Reported per explosion of the cycles
// (KLDB_EsplodiCiclo on a tree exploded once): the time per node of the tree, the statements
// per node, and the cycles and operations built. Beside it, the same statements (the phase,
// material and time queries of the distinct parts, with the texts the library sends) on the bare
// SQLite C API, and the ratio. Both sides are registered for bench/callgrind.sh:
//   bench/callgrind.sh --iterations 5 cycles_bench BM_Cicli:BM_Bare_Cicli
#include "BareSqlite.h"
#include "Ratios.h"

#include "bom/EsplosioneProva.h"
#include "bom/TKLCiclo.h"
#include "bom/TKLCicloFaseNodo.h"
#include "bom/TKLDistintaBase.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "platform/data/FaultInjection.h"
#include "platform/data/SqlParser.h"
#include "platform/data/sqlite/Dialect.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/rtl/DateTime.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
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

// One statement the cycles send, on the bare engine: the library's text as its engine prepares
// it (markers numbered, then translated), its values bound by position.
struct LetturaBare {
    sqlite3_stmt* st;
    std::vector<std::string> valori;
};

// The values of the time query for an operation of a cycle, as the cycle binds them.
std::map<std::string, std::string> ValoriTempo(TKLDistintaBaseNodo& PNodo, const TKLCicloFaseNodo& O,
                                               const std::string& PData) {
    const std::string& articolo = PNodo.c_articolo_componente();
    const TKLdmSchedaTecnica& scheda = PNodo.SchedaEsplosa();
    return {{"c_articolo_rif",
             PNodo.c_distinta_riferimento().empty() ? articolo : PNodo.c_distinta_riferimento()},
            {"c_articolo", articolo},
            {"c_articolo_collassato",
             PNodo.c_articolo_collassato().empty() ? articolo : PNodo.c_articolo_collassato()},
            {"c_raggr_art_tempo", PNodo.c_raggr_art_tempo()},
            {"c_scheda", scheda.GetScheda()},
            {"c_famiglia", scheda.GetFamiglia()},
            {"c_modello", scheda.GetModello()},
            {"c_risorsa_macchina", O.c_risorsa_macchina},
            {"c_risorsa_uomo", O.c_risorsa_uomo},
            {"c_centro_lavoro", O.c_centro_lavoro},
            {"c_lavorazione", O.c_lavorazione},
            {"c_neutro", "*"},
            {"dt_esplosione", PData}};
}

// The statements of one explosion of the cycles on the bare engine: the texts the library sent
// in one explosion (recorded on its connection), each prepared once, run with the values the
// cycles bind: for each of the 21 distinct parts with a cycle its phase query, its material
// query and the time query of each of its two operation codes (the cycles of a part met again
// are made from the rows already read), every row read as text.
void BM_Bare_Cicli(benchmark::State& state) {
    Mondo m;
    std::vector<std::string> testi;
    try {
        // The first explosion also reads what the library keeps from one explosion to the next.
        m.distinta->KLDB_EsplodiCiclo();
        data::faults::Scoped registra(data::FaultPlan::Counting());
        m.distinta->KLDB_EsplodiCiclo();
        testi = data::faults::Current().texts;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The text of each query, by the table it reads first.
    const auto testo = [&](const char* PTabella) -> std::string {
        for (const std::string& t : testi)
            if (t.find(PTabella) != std::string::npos) return t;
        return {};
    };
    bench::BareSqlite bare(m.db_.Path());
    // Configured as the library configures its connections: the engine's temporary tables in memory.
    sqlite3_exec(bare.Handle(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    struct Query {
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> nomi; // the parameter of each position
    };
    const auto prepara = [&](const char* PTabella, Query& q) {
        const data::ParsedSql parsed = data::ParseSql(testo(PTabella));
        q.nomi = parsed.names;
        q.st =
            parsed.names.empty() ? nullptr : bare.Prepare(data::sqlite::TranslateStatement(parsed.numbered));
        return q.st != nullptr;
    };
    Query fase, materiali, tempi;
    if (!prepara("FROM ciclo_fase A", fase) || !prepara("FROM ciclo_lavorazione_materiale A", materiali) ||
        !prepara("FROM tempo_lavorazione A", tempi)) {
        state.SkipWithError(testi.empty() ? "no statement recorded" : bare.Error());
        return;
    }
    const auto valori = [](const Query& q, const std::map<std::string, std::string>& PValori) {
        std::vector<std::string> v;
        for (const std::string& nome : q.nomi)
            v.push_back(PValori.at(nome));
        return v;
    };
    // What the library read: each part's phases and materials once, each operation's times once
    // for the values of its query.
    const std::string dataEsplosione = data::sqlite::CanonicalDate(rtl::EncodeDate(2026, 6, 15));
    std::vector<LetturaBare> letture;
    std::set<std::string> articoli;
    std::set<std::vector<std::string>> chiaviTempi;
    for (int i = 0; i < m.distinta->ElencoEsplosi().Count(); ++i) {
        auto* nodo = static_cast<TKLDistintaBaseNodo*>(m.distinta->ElencoEsplosi().Objects(i));
        const TKLCiclo* ciclo = nodo->GetCiclo();
        if (ciclo == nullptr) continue;
        if (articoli.insert(ciclo->ArticoloPadre).second) {
            letture.push_back({fase.st, valori(fase, {{"c_articolo_padre", ciclo->ArticoloPadre}})});
            letture.push_back(
                {materiali.st, valori(materiali, {{"c_articolo_padre", ciclo->ArticoloPadre}})});
        }
        for (const TKLCicloFaseNodo* f = ciclo->Radice()->GetNodoFiglio(); f; f = f->GetNodoSuccessivo())
            for (const TKLCicloFaseNodo* o = f->GetNodoFiglio(); o; o = o->GetNodoSuccessivo()) {
                std::vector<std::string> v = valori(tempi, ValoriTempo(*nodo, *o, dataEsplosione));
                if (chiaviTempi.insert(v).second) letture.push_back({tempi.st, std::move(v)});
            }
    }
    if (letture.size() != testi.size()) {
        state.SkipWithError("the bare side would run another number of statements than the library");
        return;
    }
    std::vector<std::vector<std::string>> righe;
    for (auto _ : state) {
        for (const LetturaBare& l : letture) {
            righe.clear();
            for (size_t p = 0; p < l.valori.size(); ++p)
                sqlite3_bind_text(l.st, static_cast<int>(p + 1), l.valori[p].c_str(),
                                  static_cast<int>(l.valori[p].size()), SQLITE_STATIC);
            bench::BareSqlite::ReadAllRows(l.st, righe);
        }
        benchmark::DoNotOptimize(righe.data());
    }
    state.counters["statements"] = static_cast<double>(letture.size());
}

BENCHMARK(BM_Cicli)->Unit(benchmark::kMillisecond)->Apply(bench::Counted);
BENCHMARK(BM_Bare_Cicli)->Unit(benchmark::kMillisecond)->Apply(bench::Counted);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_Cicli", "BM_Bare_Cicli"}});
}
