// Cost of a cached look-up in the reference caches and the translations. A
// cached look-up must not reach the database: the set-up loads every cache, then
// checks that the measured calls send no statement (the benchmark stops with an
// error otherwise), and the counter "statements" reports what each iteration sent.
#include "core/KLAPPENV.h"
#include "core/KLDatabase.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TKLGestoreTraduzioni.h"
#include "core/TdmBuffers.h"
#include "fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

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

} // namespace

BENCHMARK_MAIN();
