// Cost of looking an article up with its sheet through the article cache: the first lookup
// of all (the association row made), a cold one (a new cache, the row stored) and a warm one
// (the view held by the cache), among 500 articles. The counter "statements" is what each
// iteration sent; the bare counterpart runs the explosion view's warehouse reader (the body
// of w9_sp_leggi_dati_mag_art_esp, as stored) through SQLite's C API on the same file,
// prepared once, and the ratio is printed at the end.
#include "Ratios.h"
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLListaArticoloMultipla.h"
#include "core/CacheProva.h"
#include "platform/data/sqlite/SqliteBackend.h"
#include "platform/data/sqlite/SqliteFunctions.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr int Articoli = 500;
const std::string Cercato = "ART250";

struct Fixture : cachetest::CacheWorld {
    Fixture() {
        schedeprova::RigheCatalogo(db_);
        regoleprova::Magazzini(db_);
        regoleprova::Regola(db_, 0);
        regoleprova::Atomo(db_, 0, 1);
        data::Connection& c = db_.Connection();
        c.StartTransaction();
        for (int i = 0; i < Articoli; ++i) {
            const std::string a = "'ART" + std::to_string(i) + "'";
            c.ExecSQL("INSERT INTO art_generali (c_articolo, c_magazzino, c_griglia_varianti, "
                      "c_categoria_preferenziale, c_categoria_preferenziale_1, c_tipologia_articolo, "
                      "c_piano_codifica, annullato, ds_estesa) VALUES (" +
                      a + ", 'M1', 'G1', 'COL', '*', '*', '*', 0, 'Anta')");
            for (const char* t : {"art_gestionali", "art_amministrativi", "art_spedizione"})
                c.ExecSQL(std::string("INSERT INTO ") + t + " (n_id_interno, c_articolo, n_regola) VALUES (" +
                          std::to_string(i + 1) + ", " + a + ", 0)");
        }
        c.ExecSQL(
            "UPDATE art_gestionali SET c_griglia_magazzino = '*', c_um_tecnica = 'PZ', c_um_stoccaggio = "
            "'PZ'");
        c.ExecSQL(
            "INSERT INTO schede_tecniche (c_scheda, c_famiglia, c_modello, n_dim_1, n_categorie) VALUES "
            "('S1', 'F', 'M', 60, 1)");
        c.ExecSQL(
            "INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, c_gruppo_categoria) "
            "VALUES ('S1', 'COL', 'BIANCO', 'COLORI')");
        c.Commit();
    }
    void Azzera() { primary_.ResetStatementCount(); }
    void Riporta(benchmark::State& state) const {
        state.counters["statements"] = benchmark::Counter(static_cast<double>(primary_.StatementCount()),
                                                          benchmark::Counter::kAvgIterations);
    }
};

// The first lookup of an article and sheet: the association row is made (and deleted again,
// outside the timing, for the next iteration).
void BM_ArticoloPrimaRicerca(benchmark::State& state) {
    Fixture f;
    TKLListaArticoloMultipla(f.Manager()).GetArticoloEsploso("ART0", "S1"); // the holders made
    uint64_t inviati = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.db_.Exec("DELETE FROM articolo_scheda_tecnica");
        TKLListaArticoloMultipla cache(f.Manager());
        f.Azzera();
        state.ResumeTiming();
        benchmark::DoNotOptimize(cache.GetArticoloEsploso(Cercato, "S1"));
        inviati += f.primary_.StatementCount();
    }
    state.counters["statements"] =
        benchmark::Counter(static_cast<double>(inviati), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ArticoloPrimaRicerca);

void BM_ArticoloFreddo(benchmark::State& state) {
    Fixture f;
    TKLListaArticoloMultipla(f.Manager()).GetArticoloEsploso(Cercato, "S1"); // the row made
    f.Azzera();
    for (auto _ : state) {
        TKLListaArticoloMultipla cache(f.Manager());
        benchmark::DoNotOptimize(cache.GetArticoloEsploso(Cercato, "S1"));
    }
    f.Riporta(state);
}
BENCHMARK(BM_ArticoloFreddo);

void BM_ArticoloFreddoSQLiteNudo(benchmark::State& state) {
    Fixture f;
    TKLListaArticoloMultipla(f.Manager()).GetArticoloEsploso(Cercato, "S1");
    const std::string corpo =
        f.db_.Scalar("SELECT body FROM kl_procedures WHERE name = 'w9_sp_leggi_dati_mag_art_esp'").AsString();
    sqlite3* handle = nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_open_v2(f.db_.Path().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    data::sqlite::RegisterFunctions(handle);
    const std::string attach = "ATTACH DATABASE '" + data::sqlite::AuxiliaryPath(f.db_.Path()) + "' AS aux";
    sqlite3_exec(handle, attach.c_str(), nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v2(handle, corpo.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return;
    }
    const auto lega = [st](const char* nome, const std::string& valore) {
        const int i = sqlite3_bind_parameter_index(st, nome);
        if (i > 0) sqlite3_bind_text(st, i, valore.c_str(), -1, SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        lega(":c_articolo", Cercato);
        lega(":c_scheda", "S1");
        lega(":c_magazzino", "M1");
        lega(":elemento_netro", "*");
        int righe = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++righe;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        }
        sqlite3_reset(st);
        if (righe != 1) {
            state.SkipWithError("the article is not found");
            break;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(handle);
}
BENCHMARK(BM_ArticoloFreddoSQLiteNudo);

void BM_ArticoloCaldo(benchmark::State& state) {
    Fixture f;
    TKLListaArticoloMultipla cache(f.Manager());
    for (int i = 0; i < 100; ++i)
        cache.GetArticoloEsploso("ART" + std::to_string(i * 3), "S1"); // a cache holding others as well
    cache.GetArticoloEsploso(Cercato, "S1");
    f.Azzera();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetArticoloEsploso(Cercato, "S1"));
    if (f.primary_.StatementCount() != 0) state.SkipWithError("a cached lookup reached the database");
    f.Riporta(state);
}
BENCHMARK(BM_ArticoloCaldo);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_ArticoloFreddo", "BM_ArticoloFreddoSQLiteNudo"}});
}
