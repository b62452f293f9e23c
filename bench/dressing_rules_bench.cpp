// Cost of the dressing rules: the admissible values of one category of 50 values under 500
// rule rows with conditions (category, variable and dimension tests, value lists, article
// and group scopes, three rule kinds), and the load of the grid through the rule procedures.
//
//   BM_ValoriAmmessi      SetRegoleINCESC for the category, then VarianteInclusaVestizione for
//                         each of its 50 values; "per_value" is the time per value.
//   BM_ValoriAmmessiBare  the same 50 x 500 rows visited by a plain loop that compares each
//                         row's category and value with the value's (no scopes, no conditions).
//   BM_CaricaGriglia      a grid loaded through the procedures, with the condition batch of
//                         its rows; "statements" per load.
//   BM_CaricaGrigliaBare  the same rows and condition rows read with SQLite's C API.
//   BM_LetturaRighe       the per-row read alone: the rule rows and the condition rows of
//                         those queries, already open, each copied into its record (Record);
//                         "per_row" is the time per row.
//   BM_LetturaRigheBare   the same records copied from memory (the strings and numbers a
//                         record holds, without the fields).
//
// Goals: at most 20 µs per value (Release build); a load sends 2 statements (the rule query
// and one condition batch), however many rows have conditions.
#include "BareSqlite.h"
#include "Ratios.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/CacheProva.h"
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "dressing/RegoleVestizioneProva.h"
#include "dressing/TKLIncEscGriglieVestizione.h"
#include "dressing/TVskElementoVariabili.h"
#include "dressing/TW9comGestoreRegoleRiga.h"
#include "dressing/Tw9comRegoleRigaVestizioneDA.h"
#include "dressing/Tw9comRegoleVestizioneDA.h"
#include "platform/data/sqlite/SqliteBackend.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kValori = 50;
constexpr int kRegole = 500;

std::string Valore(int i) {
    return "M" + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// 500 INCESC rows on category MAN (group GMAN) and their conditions: mostly rows for one
// value, some with value lists (listed or not listed), some for any value, a few for the
// article or another article, some for a dressing group; rule kinds A, B, C; about two rows
// in three with conditions of one to three nodes.
void Regole(std::vector<DressingRuleRecord>& regole, std::vector<RuleConditionRecord>& condizioni) {
    uint32_t seme = 12345;
    const auto caso = [&](uint32_t n) {
        seme = seme * 1103515245u + 12345u;
        return (seme >> 16) % n;
    };
    for (int32_t id = 1; id <= kRegole; ++id) {
        DressingRuleRecord r =
            regoleprova::RegolaIncEsc(id, caso(3) == 0 ? 0 : 1, Valore(static_cast<int>(caso(kValori))));
        r.c_tipo_regola = std::string(1, static_cast<char>('A' + caso(3)));
        switch (caso(10)) {
        case 0:
            r.c_valore = "*";
            {
                const int primo = static_cast<int>(caso(kValori));
                r.elenco_valori = Valore(primo) + "       " +
                                  Valore((primo + 1 + static_cast<int>(caso(kValori - 1))) % kValori);
            }
            r.fg_elenco_valori_incluso = static_cast<int32_t>(caso(2));
            break;
        case 1:
            r.c_valore = "*";
            r.fg_inclus_esclus = 1;
            break;
        case 2:
            r.c_articolo = caso(2) == 0 ? "ART" : "ALTRO";
            r.fg_articolo = static_cast<int32_t>(caso(3));
            break;
        case 3:
            r.c_gruppo_vestizione = caso(2) == 0 ? "GV1" : "GV2";
            r.fg_gruppo = static_cast<int32_t>(caso(3));
            break;
        default:
            break;
        }
        regole.push_back(r);
        if (caso(3) == 0 && r.fg_inclus_esclus == 1) continue;
        // The conditions of inclusion rows mostly hold, those of exclusion rows mostly fail,
        // so that the rules admit some values and not others.
        const int32_t nodi = 1 + static_cast<int32_t>(caso(3));
        for (int32_t n = 1; n <= nodi; ++n) {
            const bool vale = (caso(10) < 9) == (r.fg_inclus_esclus == 1);
            RuleConditionRecord c;
            c.n_id = id;
            c.n_gruppo = n;
            c.n_gruppo_padre = n;
            const int soglia = 300 + 100 * static_cast<int>(caso(4)); // below the element's 600
            switch (caso(3)) {
            case 0: {
                const int categoria = static_cast<int>(caso(10));
                c.c_categoria = "C" + std::to_string(categoria);
                c.c_gruppo_categoria = "GC" + std::to_string(categoria);
                c.c_valore = "V" + std::to_string(vale ? categoria % 4 : (categoria + 1) % 4);
                break;
            }
            case 1:
                c.c_variabile = "LARGH";
                c.fg_tipo_operatore = vale ? 3 : 1; // >= or <
                c.n_valore = std::to_string(soglia);
                break;
            default:
                c.fg_tipo_dimensione = static_cast<int32_t>(caso(3));
                c.fg_tipo_operatore = vale ? 2 : 0; // > or <=
                c.n_dim = soglia;
                break;
            }
            condizioni.push_back(c);
        }
    }
    regole = regoleprova::ConNumeroCondizioni(std::move(regole), condizioni);
}

struct Fixture {
    Fixture() {
        Regole(regole, condizioni);
        for (int i = 0; i < 10; ++i)
            scheda.AddValore("C" + std::to_string(i), "GC" + std::to_string(i), "V" + std::to_string(i % 4));
        variabili.AddVariabile("LARGH", "600", 1, 0);
        gruppi.Add("GV1");
        cache.ImpostaCondizioniInMemoria(condizioni);
        griglia.CaricaRighe("G1", "F1", "M1", "ART", "ART", "LIS", regoleprova::Oggi(), &cache, regole);
    }

    // The admissible values of the category: how many are included.
    int ValoriAmmessi() {
        TKLIncEscElencoRegole articolo, neutre;
        griglia.SetRegoleINCESC(articolo, neutre, "MAN", "GMAN");
        int ammessi = 0;
        const TKLValoriSecondari secondari{"*", "*", "*", "*", "*", "*", "*", "*", "*"};
        for (const std::string& v : valori) {
            const TKLIncEscCategoria* debug = nullptr;
            const TKLIncEscCategoria* inclusione = nullptr;
            ammessi += griglia.VarianteInclusaVestizione(articolo, neutre, &scheda, &gruppi, nullptr,
                                                         &variabili, nullptr, "MAN", v, v, "GMAN", secondari,
                                                         debug, inclusione, 600, 700, 800);
        }
        return ammessi;
    }

    std::vector<DressingRuleRecord> regole;
    std::vector<RuleConditionRecord> condizioni;
    std::vector<std::string> valori = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kValori; ++i)
            v.push_back(Valore(i));
        return v;
    }();
    TKLListaSchedaTecnicaCategorie scheda;
    TVskElementoVariabili variabili;
    tstringlistW9 gruppi;
    TW9comGestoreRegoleRiga cache{nullptr};
    TKLIncEscGriglieVestizione griglia{nullptr};
};

void BM_ValoriAmmessi(benchmark::State& state) {
    Fixture f;
    const int ammessi = f.ValoriAmmessi(); // reads the conditions once
    if (ammessi == 0 || ammessi == kValori)
        state.SkipWithError(("the rules decide nothing: " + std::to_string(ammessi) + " admitted").c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(f.ValoriAmmessi());
    state.counters["admitted"] = ammessi;
    state.counters["per_value"] = benchmark::Counter(kValori, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValoriAmmessi)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ValoriAmmessiBare(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        int concerned = 0;
        for (const std::string& v : f.valori)
            for (const DressingRuleRecord& r : f.regole)
                concerned += r.c_categoria == "MAN" && (r.c_valore == v || r.c_valore == "*");
        benchmark::DoNotOptimize(concerned);
    }
    state.counters["per_value"] = benchmark::Counter(kValori, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValoriAmmessiBare)->Repetitions(5)->ReportAggregatesOnly(true);

struct DatabaseFixture : cachetest::CacheWorld {
    DatabaseFixture() {
        std::vector<DressingRuleRecord> regole;
        std::vector<RuleConditionRecord> condizioni;
        Regole(regole, condizioni);
        db_.Exec("BEGIN");
        regoleprova::ScriviRegole(db_, regole);
        regoleprova::ScriviCondizioni(db_, condizioni);
        db_.Exec("COMMIT");
        Manager();
    }
};

void BM_CaricaGriglia(benchmark::State& state) {
    DatabaseFixture f;
    f.Statements();
    for (auto _ : state) {
        TW9comGestoreRegoleRiga cache(f.Manager());
        TKLIncEscGriglieVestizione griglia(f.Manager());
        griglia.SetChiavi("CAN", "LIS", "G1", "F1", "M1", "ART", "ART", regoleprova::Oggi(), 0, &cache, 0, "",
                          "", "", "", "", "", "", "");
        for (int i = 0; i < griglia.NumeroRegole(); ++i)
            benchmark::DoNotOptimize(griglia.Regola(i)->Condizioni());
    }
    const double statements = static_cast<double>(f.Statements()) / static_cast<double>(state.iterations());
    if (statements != 2) state.SkipWithError("a load sent other than 2 statements");
    state.counters["statements"] = statements;
}
BENCHMARK(BM_CaricaGriglia)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CaricaGrigliaBare(benchmark::State& state) {
    DatabaseFixture f;
    auto connessione = f.db_.Connect();
    sqlite3* db = data::sqlite::Handle(*connessione->GetBackend());
    sqlite3_stmt* regole = nullptr;
    sqlite3_stmt* condizioni = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT R.*, (SELECT COUNT(*) FROM regole_vestizione_condizioni C WHERE C.n_id = R.n_id) "
        "FROM regole_vestizione R WHERE R.c_listino IN ('LIS', '*') AND R.c_canale IN ('CAN', '*') "
        "ORDER BY R.n_riga",
        -1, &regole, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM regole_vestizione_condizioni ORDER BY n_id, n_riga", -1,
                       &condizioni, nullptr);
    for (auto _ : state) {
        std::vector<std::vector<std::string>> righe;
        for (sqlite3_stmt* st : {regole, condizioni})
            bench::BareSqlite::ReadAllRows(st, righe);
        benchmark::DoNotOptimize(righe.size());
    }
    sqlite3_finalize(regole);
    sqlite3_finalize(condizioni);
}
BENCHMARK(BM_CaricaGrigliaBare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The rule rows and their condition rows read through the two readers, the queries open.
struct LettoriAperti : DatabaseFixture {
    LettoriAperti() : regole(&primary_), condizioni(&primary_) {
        regole.LoadDati("F1", "M1", "G1", "CAN", "LIS", "ART", "ART", 0, 0, "", "", "", "", "", "", "", "");
        regole.Query()->Open();
        std::string ids;
        for (regole.Query()->First(); !regole.Query()->Eof(); regole.Query()->Next())
            ids += (ids.empty() ? "(" : ",(") + std::to_string(regole.Record().n_id) + ")";
        condizioni.LoadDati(ids);
        condizioni.Query()->Open();
    }
    size_t Righe() { return regole.Query()->RecordCount() + condizioni.Query()->RecordCount(); }

    Tw9comRegoleVestizioneDA regole;
    Tw9comRegoleRigaVestizioneDA condizioni;
};

template <class DA, class R> void Leggi(DA& PLettore, std::vector<R>& PRighe) {
    TQueryW9& query = *PLettore.Query();
    for (query.First(); !query.Eof(); query.Next())
        PRighe.push_back(PLettore.Record());
}

void BM_LetturaRighe(benchmark::State& state) {
    LettoriAperti f;
    std::vector<DressingRuleRecord> regole;
    std::vector<RuleConditionRecord> condizioni;
    for (auto _ : state) {
        regole.clear();
        condizioni.clear();
        Leggi(f.regole, regole);
        Leggi(f.condizioni, condizioni);
        benchmark::DoNotOptimize(regole.data());
        benchmark::DoNotOptimize(condizioni.data());
    }
    if (regole.size() != static_cast<size_t>(kRegole)) state.SkipWithError("not every rule row was read");
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(f.Righe()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LetturaRighe)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LetturaRigheBare(benchmark::State& state) {
    std::vector<DressingRuleRecord> fonteRegole;
    std::vector<RuleConditionRecord> fonteCondizioni;
    Regole(fonteRegole, fonteCondizioni);
    std::vector<DressingRuleRecord> regole;
    std::vector<RuleConditionRecord> condizioni;
    for (auto _ : state) {
        regole.clear();
        condizioni.clear();
        for (const DressingRuleRecord& r : fonteRegole)
            regole.push_back(r);
        for (const RuleConditionRecord& c : fonteCondizioni)
            condizioni.push_back(c);
        benchmark::DoNotOptimize(regole.data());
        benchmark::DoNotOptimize(condizioni.data());
    }
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(fonteRegole.size() + fonteCondizioni.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LetturaRigheBare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_ValoriAmmessi", "BM_ValoriAmmessiBare"},
                                 {"BM_CaricaGriglia", "BM_CaricaGrigliaBare"},
                                 {"BM_LetturaRighe", "BM_LetturaRigheBare"}});
}
