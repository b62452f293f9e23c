// Cost of a cached look-up in the reference caches and the translations. A
// cached look-up must not reach the database: the set-up loads every cache, then
// checks that the measured calls send no statement (the benchmark stops with an
// error otherwise), and the counter "statements" reports what each iteration sent.
//
// Cold loads and misses of the category cache (200 and 5,000 rows; a miss loads the list
// again) and misses of a group's value list (1,000 values) are measured against the bare engine in the same
// run: SQLite's C API reading the same columns of the whole table into a hash map of records keyed by code,
// the least work any cache of that table does (bench/BareSqlite.h). Goal: the cold load at most 1.3 times the
// bare load by instructions (bench/callgrind.sh cache_bench
// BM_CategoriesColdLoad/200:BM_CategoriesColdLoadBare/200).
#include "BareSqlite.h"
#include "Ratios.h"
#include "core/CacheProva.h"
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TKLGestoreTraduzioni.h"
#include "core/TKLTraduzioniCategorie.h"
#include "core/TdmBuffers.h"
#include "fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

constexpr int kRepetitions = 5;

struct Fixture {
    Fixture() {
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            db.Exec("INSERT INTO categorie (c_categoria, ds_categoria) VALUES ('CAT" + n + "', 'Categoria " +
                    n + "')");
            db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore) VALUES ('COL', 'V" + n +
                    "', 'Valore " + n + "')");
            db.Exec("INSERT INTO tab_fattori_conversione (c_fattore_conversione, c_um_1, c_um_2, n_fattore, "
                    "n_fattore_numeratore, n_fattore_denominatore) VALUES ('F" +
                    n + "', 'MQ', 'PZ', 4, 4, 1)");
            db.Exec(
                "INSERT INTO des_lingua_categorie (c_lingua, c_categoria, ds_categoria_lingua) VALUES ('EN', "
                "'CAT" +
                n + "', 'Category " + n + "')");
        }
        db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, ds_gruppo_categoria) VALUES ('COL', "
                "'Colori')");
        db.Exec("INSERT INTO tab_stabilimento (c_stabilimento, c_ditta_appartenenza) VALUES ('S1', 1)");
        db.Exec("INSERT INTO tab_magazzini (c_magazzino, c_stabilimento) VALUES ('MAG1', 'S1')");
        db.Open(primary);
        db.Open(secondary);
        const std::string interprete = std::string(KELO_BUILD_DIR) + "/lib/Interprete.so";
        setenv(TKLGestoreConnessioni::VariabilePercorsoInterprete, interprete.c_str(), 0);
        manager = std::make_unique<TKLGestoreConnessioni>(&primary, &secondary, &company, &env, &buffers,
                                                          nullptr, nullptr, nullptr, false, "");
        traduzioni = std::make_unique<TKLGestoreTraduzioni>(manager.get());
        traduzioni->Setc_lingua("EN");
    }

    // Loads what the call needs, then checks that calling it again sends nothing.
    bool Prepara(benchmark::State& state, const std::function<void()>& call) {
        call();
        primary.ResetStatementCount();
        for (int i = 0; i < 10; ++i)
            call();
        if (primary.StatementCount() != 0) {
            state.SkipWithError("a cached look-up reached the database");
            return false;
        }
        return true;
    }

    void Riporta(benchmark::State& state) {
        state.counters["statements"] = benchmark::Counter(static_cast<double>(primary.StatementCount()),
                                                          benchmark::Counter::kAvgIterations);
    }

    fixtures::TestDatabase db;
    KLDatabase primary;
    KLDatabase secondary;
    KLAPPENV env;
    TKLGesDatiAziendali company{&primary, &env};
    TdmBuffers buffers{&primary, &company, &env};
    std::unique_ptr<TKLGestoreConnessioni> manager;
    std::unique_ptr<TKLGestoreTraduzioni> traduzioni;
};

void Misura(benchmark::State& state, const std::function<void(Fixture&)>& call) {
    Fixture f;
    if (!f.Prepara(state, [&] { call(f); })) return;
    for (auto _ : state)
        call(f);
    f.Riporta(state);
}

void BM_CategoriaDes(benchmark::State& state) {
    Misura(state, [](Fixture& f) { benchmark::DoNotOptimize(f.buffers.GetCategoriaDes("CAT150")); });
}
BENCHMARK(BM_CategoriaDes);

void BM_ValoreDes(benchmark::State& state) {
    Misura(state, [](Fixture& f) { benchmark::DoNotOptimize(f.buffers.GetValoreDes("COL", "V150")); });
}
BENCHMARK(BM_ValoreDes);

void BM_FattoreConversioneInverso(benchmark::State& state) {
    Misura(state, [](Fixture& f) {
        double n = 0, d = 0;
        benchmark::DoNotOptimize(
            f.buffers.GetFattoreConversione("F150", "PZ", "MQ", false, 0, 0, 0, "", "", n, d));
    });
}
BENCHMARK(BM_FattoreConversioneInverso);

void BM_DittaDaMagazzino(benchmark::State& state) {
    Misura(state, [](Fixture& f) { benchmark::DoNotOptimize(f.buffers.GetDittaDaMagazzino("MAG1", true)); });
}
BENCHMARK(BM_DittaDaMagazzino);

void BM_CategoriaTradotta(benchmark::State& state) {
    Misura(state, [](Fixture& f) {
        benchmark::DoNotOptimize(
            f.traduzioni->TraduzioniCategorie()->GetCategoriaTradotta("CAT150", "", true));
    });
}
BENCHMARK(BM_CategoriaTradotta);

// ---------------------------------------------------------------- cold loads and misses

// A database of state.range(0) categories with the cache holder on it.
struct Categories : cachetest::CacheWorld {
    explicit Categories(int count) {
        data::Connection& c = db_.Connection();
        c.StartTransaction();
        for (int i = 0; i < count; ++i)
            db_.Insert("categorie", {{"c_categoria", "CAT" + std::to_string(i)},
                                     {"ds_categoria", "Categoria " + std::to_string(i)},
                                     {"ds_abbr_categoria", "Cat " + std::to_string(i)},
                                     {"c_gruppo_categoria", "COL"},
                                     {"file_disegno", "disegno" + std::to_string(i) + ".dwg"},
                                     {"fg_accetta_categorie_doppie", i % 2}});
        c.Commit();
        db_.Disconnect();
    }
};

// The caller's statements and, apart, those the engine ran, per iteration.
void ReportStatements(benchmark::State& state, const KLDatabase& connection) {
    state.counters["statements"] = benchmark::Counter(static_cast<double>(connection.StatementCount()),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["engine"] = benchmark::Counter(static_cast<double>(connection.EngineStatementCount()),
                                                  benchmark::Counter::kAvgIterations);
}

// The list dropped and loaded again by the next look-up.
void BM_CategoriesColdLoad(benchmark::State& state) {
    Categories f(static_cast<int>(state.range(0)));
    if (f.buffers_.GetCategoriaDes("CAT150") != "Categoria 150") return state.SkipWithError("wrong category");
    f.primary_.ResetStatementCount();
    for (auto _ : state) {
        f.buffers_.RefreshCategorie();
        benchmark::DoNotOptimize(f.buffers_.GetCategoriaDes("CAT150"));
    }
    ReportStatements(state, f.primary_);
}

// A code the table does not hold: the list is loaded again to look for it.
void BM_CategoriesMiss(benchmark::State& state) {
    Categories f(static_cast<int>(state.range(0)));
    f.buffers_.GetCategoriaFileDisegno("CAT150");
    f.primary_.ResetStatementCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.buffers_.GetCategoriaFileDisegno("NESSUNA"));
    ReportStatements(state, f.primary_);
}

struct BareCategory {
    std::string ds_categoria, ds_abbr_categoria, c_gruppo_categoria, file_disegno;
    int fg_accetta_categorie_doppie = 0;
};

void BM_CategoriesColdLoadBare(benchmark::State& state) {
    Categories f(static_cast<int>(state.range(0)));
    bench::BareSqlite bare(f.db_.Path());
    sqlite3_stmt* st =
        bare.Prepare("SELECT c_categoria, ds_abbr_categoria, c_gruppo_categoria, ds_categoria, "
                     "file_disegno, fg_accetta_categorie_doppie FROM categorie");
    if (!st) return state.SkipWithError(bare.Error());
    for (auto _ : state) {
        std::unordered_map<std::string, BareCategory> list;
        while (sqlite3_step(st) == SQLITE_ROW) {
            BareCategory c;
            c.ds_abbr_categoria = bench::BareSqlite::Text(st, 1);
            c.c_gruppo_categoria = bench::BareSqlite::Text(st, 2);
            c.ds_categoria = bench::BareSqlite::Text(st, 3);
            c.file_disegno = bench::BareSqlite::Text(st, 4);
            c.fg_accetta_categorie_doppie = sqlite3_column_int(st, 5);
            list[bench::BareSqlite::Text(st, 0)] = std::move(c);
        }
        sqlite3_reset(st);
        auto it = list.find("CAT150");
        if (it == list.end()) return state.SkipWithError("wrong category");
        benchmark::DoNotOptimize(it->second.ds_categoria);
    }
}

// ---------------------------------------------------------------- a group's value list, cold

// A category group of state.range(0) values.
struct Values : cachetest::CacheWorld {
    explicit Values(int count) {
        data::Connection& c = db_.Connection();
        c.StartTransaction();
        db_.Insert("tab_gruppi_categorie",
                   {{"c_gruppo_categoria", "COL"}, {"ds_gruppo_categoria", "Colori"}});
        for (int i = 0; i < count; ++i)
            db_.Insert("valori", {{"c_gruppo_categoria", "COL"},
                                  {"c_valore", "V" + std::to_string(i)},
                                  {"ds_valore", "Valore " + std::to_string(i)},
                                  {"ds_abbr_valore", "V" + std::to_string(i)},
                                  {"fg_significativo", 1},
                                  {"n_R", i % 256},
                                  {"n_G", 0},
                                  {"n_B", 255}});
        c.Commit();
        db_.Disconnect();
    }
};

// A value the group does not hold: its values are read again to look for it.
void BM_ValuesMiss(benchmark::State& state) {
    Values f(static_cast<int>(state.range(0)));
    TKLBFGruppoCategoria* group = f.buffers_.GetOBJGruppoCategoria("COL");
    if (group->GetValore("V150") == nullptr) return state.SkipWithError("wrong value");
    f.primary_.ResetStatementCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(group->GetValore("NESSUNO"));
    ReportStatements(state, f.primary_);
}

struct BareValue {
    std::string ds_valore, ds_abbr_valore;
    int fg_significativo = 0, n_r = 0, n_g = 0, n_b = 0;
};

void BM_ValuesMissBare(benchmark::State& state) {
    Values f(static_cast<int>(state.range(0)));
    bench::BareSqlite bare(f.db_.Path());
    sqlite3_stmt* st =
        bare.Prepare("SELECT c_valore, ds_abbr_valore, fg_significativo, ds_valore, n_R, n_G, n_B "
                     "FROM valori WHERE c_gruppo_categoria = ?1");
    if (!st) return state.SkipWithError(bare.Error());
    for (auto _ : state) {
        std::unordered_map<std::string, BareValue> list;
        sqlite3_bind_text(st, 1, "COL", 3, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            BareValue v;
            v.ds_abbr_valore = bench::BareSqlite::Text(st, 1);
            v.fg_significativo = sqlite3_column_int(st, 2);
            v.ds_valore = bench::BareSqlite::Text(st, 3);
            v.n_r = sqlite3_column_int(st, 4);
            v.n_g = sqlite3_column_int(st, 5);
            v.n_b = sqlite3_column_int(st, 6);
            list[bench::BareSqlite::Text(st, 0)] = std::move(v);
        }
        sqlite3_reset(st);
        if (list.count("V150") == 0 || list.count("NESSUNO") != 0) return state.SkipWithError("wrong value");
    }
}

BENCHMARK(BM_CategoriesColdLoad)
    ->Arg(200)
    ->Arg(5000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);
BENCHMARK(BM_CategoriesMiss)
    ->Arg(200)
    ->Arg(5000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);
BENCHMARK(BM_CategoriesColdLoadBare)
    ->Arg(200)
    ->Arg(5000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);
BENCHMARK(BM_ValuesMiss)
    ->Arg(1000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);
BENCHMARK(BM_ValuesMissBare)
    ->Arg(1000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Apply(bench::Counted);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_CategoriesColdLoad/200", "BM_CategoriesColdLoadBare/200"},
                                 {"BM_CategoriesColdLoad/5000", "BM_CategoriesColdLoadBare/5000"},
                                 {"BM_CategoriesMiss/200", "BM_CategoriesColdLoadBare/200"},
                                 {"BM_CategoriesMiss/5000", "BM_CategoriesColdLoadBare/5000"},
                                 {"BM_ValuesMiss/1000", "BM_ValuesMissBare/1000"}});
}
