// Cost of finding a technical sheet by its content and of loading one by its code (cold,
// through a new cache; warm, from the cache), among 2,000 stored sheets of 3 values each.
// The counter "statements" is what each iteration sent on either connection; the bare
// counterparts run the same SELECT through SQLite's C API on the same file (with the
// schema's collation), prepared once, and the ratios are printed at the end.
#include "BareSqlite.h"
#include "Ratios.h"
#include "catalogue/TKLListaSchedaTecnica.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

constexpr int Schede = 2000;
// The sheet looked up: in the middle of the table.
constexpr int Cercata = 1234;

std::string Valore(int i, int k) {
    return "V" + std::to_string(i % 17) + "_" + std::to_string(k) + "_" + std::to_string(i);
}

struct Fixture : cachetest::CacheWorld {
    Fixture() {
        db_.Exec("INSERT INTO categorie (c_categoria, ds_abbr_categoria, n_ordinamento) VALUES ('ANTA', "
                 "'Anta', 1), "
                 "('COL', 'Col', 2), ('MAN', 'Man', 3)");
        data::Connection& c = db_.Connection();
        c.StartTransaction();
        for (int i = 0; i < Schede; ++i) {
            TKLListaSchedaTecnicaCategorie l;
            l.AddValore("COL", "G", Valore(i, 0));
            l.AddValore("ANTA", "G", Valore(i, 1));
            l.AddValore("MAN", "G", Valore(i, 2));
            const std::string codice = Codice(i);
            c.ExecSQL(
                "INSERT INTO schede_tecniche (c_scheda, c_famiglia, c_modello, n_dim_1, n_dim_2, n_dim_3, "
                "n_categorie, varianti) VALUES ('" +
                codice + "', 'F', 'M', 60, 58, 72, 3, '" + TKLdmSchedaTecnica::CalcolaVarianti(l) + "')");
            for (int k = 0; k < 3; ++k)
                c.ExecSQL("INSERT INTO schede_tecniche_categorie (c_scheda, c_categoria, c_valore, "
                          "c_gruppo_categoria) VALUES ('" +
                          codice + "', '" + l.GetDaIdx(k)->Categoria() + "', '" + Valore(i, k) + "', 'G')");
        }
        c.Commit();
        scheda = std::make_unique<TKLdmSchedaTecnica>(Manager());
        scheda->SetFamiglia("F");
        scheda->SetModello("M");
        scheda->SetDimX(600000);
        scheda->SetDimY(580000);
        scheda->SetDimZ(720000);
        scheda->SchedaTecnicaCategorie().AddValore("MAN", "G", Valore(Cercata, 2));
        scheda->SchedaTecnicaCategorie().AddValore("COL", "G", Valore(Cercata, 0));
        scheda->SchedaTecnicaCategorie().AddValore("ANTA", "G", Valore(Cercata, 1));
    }
    static std::string Codice(int i) {
        std::string s = std::to_string(i + 1);
        return std::string(8 - s.size(), '0') + s;
    }
    uint64_t Inviati() const { return primary_.StatementCount() + secondary_.StatementCount(); }
    void Azzera() {
        primary_.ResetStatementCount();
        secondary_.ResetStatementCount();
    }
    void Riporta(benchmark::State& state) const {
        state.counters["statements"] =
            benchmark::Counter(static_cast<double>(Inviati()), benchmark::Counter::kAvgIterations);
    }
    std::unique_ptr<TKLdmSchedaTecnica> scheda;
};

void BM_SchedaCercataPerContenuto(benchmark::State& state) {
    Fixture f;
    std::string codice, varianti;
    if (!f.scheda->EsisteSchedaTecnica(codice, varianti) || codice != Fixture::Codice(Cercata)) {
        state.SkipWithError("the sheet is not found");
        return;
    }
    f.Azzera();
    for (auto _ : state) {
        f.scheda->EsisteSchedaTecnica(codice, varianti);
        benchmark::DoNotOptimize(codice);
    }
    f.Riporta(state);
}
BENCHMARK(BM_SchedaCercataPerContenuto);

void BM_SchedaCercataPerContenutoSQLiteNudo(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite n(f.db_.Path());
    sqlite3_stmt* st = n.Prepare(
        "SELECT c_scheda, ds_abbr_scheda, ds_aggiuntiva_scheda, ds_estesa_scheda FROM schede_tecniche "
        "WHERE c_famiglia = ?1 AND c_modello = ?2 AND n_dim_1 = ?3 AND n_dim_2 = ?4 AND n_dim_3 = ?5 "
        "AND n_categorie = ?6 AND annullato = 0 AND varianti = ?7");
    if (!st) {
        state.SkipWithError(n.Error());
        return;
    }
    const std::string varianti = TKLdmSchedaTecnica::CalcolaVarianti(f.scheda->SchedaTecnicaCategorie());
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, "F", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "M", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, 60.0);
        sqlite3_bind_double(st, 4, 58.0);
        sqlite3_bind_double(st, 5, 72.0);
        sqlite3_bind_int(st, 6, 3);
        sqlite3_bind_text(st, 7, varianti.c_str(), -1, SQLITE_STATIC);
        std::string codice;
        if (sqlite3_step(st) == SQLITE_ROW) {
            codice = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            for (int c = 1; c < 4; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        }
        sqlite3_reset(st);
        if (codice != Fixture::Codice(Cercata)) {
            state.SkipWithError("the sheet is not found");
            return;
        }
    }
}
BENCHMARK(BM_SchedaCercataPerContenutoSQLiteNudo);

void BM_SchedaCaricataFredda(benchmark::State& state) {
    Fixture f;
    const std::string codice = Fixture::Codice(Cercata);
    f.Azzera();
    for (auto _ : state) {
        TKLListaSchedaTecnica cache(f.Manager());
        benchmark::DoNotOptimize(cache.AddScheda(codice));
    }
    f.Riporta(state);
}
BENCHMARK(BM_SchedaCaricataFredda);

void BM_SchedaCaricataFreddaSQLiteNudo(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite n(f.db_.Path());
    sqlite3_stmt* st = n.Prepare(
        "SELECT C.c_categoria AS c_categoria, C.c_gruppo_categoria, C.c_valore AS c_valore, "
        "B.c_famiglia, B.c_modello, B.n_categorie, B.n_dim_1, B.n_dim_2, B.n_dim_3, B.ds_abbr_scheda, "
        "A.sg_dim_riduzione, A.n_ordinamento AS n_ordinamento, A.sg_dim_riduzione1, A.sg_dim_riduzione2, "
        "A.fg_coordinata, A.fg_coordinata1, A.fg_coordinata2, D.c_valore_1, D.c_valore_2, D.c_valore_3, "
        "D.c_valore_4, D.c_valore_5, D.c_valore_6, D.c_valore_7, D.c_valore_8, D.c_valore_9, V.n_valore "
        "FROM schede_tecniche B INNER JOIN schede_tecniche_categorie C ON C.c_scheda = B.c_scheda "
        "INNER JOIN categorie A ON C.c_categoria = A.c_categoria "
        "LEFT JOIN valori V ON V.c_gruppo_categoria = C.c_gruppo_categoria AND V.c_valore = C.c_valore "
        "LEFT JOIN valori_dati_ulteriori D ON D.c_gruppo_categoria = C.c_gruppo_categoria "
        "AND D.c_valore = C.c_valore WHERE B.c_scheda = ?1 AND B.n_categorie > 0 "
        "UNION SELECT '', '', '', B.c_famiglia, B.c_modello, B.n_categorie, B.n_dim_1, B.n_dim_2, "
        "B.n_dim_3, B.ds_abbr_scheda, '*', 0, '*', '*', 0, 0, 0, '*', '*', '*', '*', '*', '*', '*', '*', "
        "'*', NULL FROM schede_tecniche B WHERE B.c_scheda = ?1 AND B.n_categorie <= 0 "
        "ORDER BY n_ordinamento, c_categoria, c_valore");
    if (!st) {
        state.SkipWithError(n.Error());
        return;
    }
    const std::string codice = Fixture::Codice(Cercata);
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, codice.c_str(), -1, SQLITE_STATIC);
        int righe = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++righe;
            for (int c = 0; c < 27; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        }
        sqlite3_reset(st);
        if (righe != 3) {
            state.SkipWithError("the sheet is not loaded");
            return;
        }
    }
}
BENCHMARK(BM_SchedaCaricataFreddaSQLiteNudo);

void BM_SchedaCaricataCalda(benchmark::State& state) {
    Fixture f;
    const std::string codice = Fixture::Codice(Cercata);
    TKLListaSchedaTecnica cache(f.Manager());
    for (int i = 0; i < 100; ++i)
        cache.AddScheda(Fixture::Codice(i * 7)); // a cache holding other sheets as well
    cache.AddScheda(codice);
    f.Azzera();
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.AddScheda(codice));
    if (f.Inviati() != 0) state.SkipWithError("a cached load reached the database");
    f.Riporta(state);
}
BENCHMARK(BM_SchedaCaricataCalda);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_SchedaCercataPerContenuto", "BM_SchedaCercataPerContenutoSQLiteNudo"},
                                 {"BM_SchedaCaricataFredda", "BM_SchedaCaricataFreddaSQLiteNudo"}});
}
