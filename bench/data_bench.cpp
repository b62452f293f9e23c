// Cost of the data-access layer on the embedded engine against SQLite's C API on the same
// file in the same run (bench/BareSqlite.h): a point query by primary key through
// data::Query, the article reader procedure (29 columns) opened through data::StoredProc,
// connecting, a small query, a whole table and a procedure that writes. The counter
// "statements" is the number of statements the caller sent per iteration; the ratios to
// the bare figures are printed at the end (medians of 5 repetitions). The counter "engine"
// is what the database engine ran for them (savepoints and procedure bodies included).
//
// Goals: the point query at most 1.2 times the bare prepared statement by instructions
// (bench/callgrind.sh data_bench BM_PointQuery:BM_PointQueryBare), the article reader at most 1.5
// times the bare SELECT of its body. Each bare side does the work ours does underneath: the point
// query reads its result to the end, the connection is opened with the schema's functions, the
// auxiliary file and the same settings, which read the schema. What the connection's check that
// its files are in place costs per statement is measured apart (BM_FileCheck, and the path
// look-ups it saves).
#include "BareSqlite.h"
#include "Ratios.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/Query.h"
#include "platform/data/StoredProc.h"
#include "platform/data/sqlite/FileWatch.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRepetitions = 5;
constexpr int kCategories = 200;

std::string Code(int i) {
    return "CAT" + std::to_string(i);
}

struct Fixture {
    Fixture() {
        data::Connection& c = db.Connection();
        c.StartTransaction();
        for (int i = 0; i < 50; ++i)
            db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                               {"c_programma", "*"},
                                               {"dato", "PARAMETRO " + std::to_string(i)},
                                               {"valore", std::to_string(i)}});
        for (int i = 0; i < kCategories; ++i)
            db.Insert("categorie", {{"c_categoria", Code(i)},
                                    {"ds_categoria", "Categoria " + std::to_string(i)},
                                    {"ds_abbr_categoria", "Cat " + std::to_string(i)},
                                    {"c_gruppo_categoria", "COL"},
                                    {"file_disegno", "disegno" + std::to_string(i) + ".dwg"}});
        db.Insert("art_generali", {{"c_articolo", "ART1"}, {"fg_apertura_magazzino", 1}});
        db.Insert("schede_tecniche",
                  {{"c_scheda", "SC1"}, {"n_dim_1", 60}, {"n_dim_2", 58}, {"n_dim_3", 72}});
        db.Insert("art_gestionali", {{"n_id_interno", 1},
                                     {"c_articolo", "ART1"},
                                     {"c_um_tecnica", "MM"},
                                     {"n_dim1", 600},
                                     {"n_dim2", 580},
                                     {"n_dim3", 720}});
        db.Insert(
            "articolo_scheda_tecnica",
            {{"c_magazzino_ast", "*"}, {"c_articolo", "ART1"}, {"c_scheda", "SC1"}, {"n_id_gestionali", 1}});
        c.Commit();
        db.Exec("CREATE TABLE contatori (c VARCHAR(20) COLLATE KLCODE PRIMARY KEY, n INT NOT NULL)");
        db.Exec("INSERT INTO contatori VALUES ('ORD', 0)");
        db.AddProcedure("sp_prossimo", "@c varchar(20), @n int OUTPUT", "n int",
                        "UPDATE contatori SET n = n + 1 WHERE c = :c;\nSELECT n FROM contatori WHERE c = :c");
        db.Disconnect();
        connection = db.Connect();
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> connection;
};

// The caller's statements and, apart, those the engine ran, per iteration.
void ReportStatements(benchmark::State& state, const data::Connection& connection) {
    state.counters["statements"] = benchmark::Counter(static_cast<double>(connection.StatementCount()),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["engine"] = benchmark::Counter(static_cast<double>(connection.EngineStatementCount()),
                                                  benchmark::Counter::kAvgIterations);
}

// ---------------------------------------------------------------- point query by primary key

constexpr const char* kPointColumns = "c_categoria, ds_categoria, ds_abbr_categoria, c_gruppo_categoria, "
                                      "file_disegno, fg_accetta_categorie_doppie";

void BM_PointQuery(benchmark::State& state) {
    Fixture f;
    data::Query q;
    q.SetConnection(f.connection.get());
    q.SQL.Add(std::string("SELECT ") + kPointColumns + " FROM categorie WHERE c_categoria = :c_categoria");
    data::Param* key = q.ParamByName("c_categoria");
    f.connection->ResetStatementCount();
    int i = 0;
    for (auto _ : state) {
        q.Close();
        key->SetAsString(Code(i++ % kCategories));
        q.Open();
        for (int c = 0; c < 5; ++c)
            benchmark::DoNotOptimize(q.Fields(c)->AsString());
        benchmark::DoNotOptimize(q.Fields(5)->AsInteger());
    }
    ReportStatements(state, *f.connection);
}

void BM_PointQueryBare(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite bare(f.db.Path());
    sqlite3_stmt* st =
        bare.Prepare(std::string("SELECT ") + kPointColumns + " FROM categorie WHERE c_categoria = ?1");
    if (!st) return state.SkipWithError(bare.Error());
    int i = 0;
    for (auto _ : state) {
        const std::string code = Code(i++ % kCategories);
        sqlite3_bind_text(st, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_STATIC);
        // Read as every reader of a whole result reads (the query's records are all read when it
        // opens): stepped until the engine says there is no other row.
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < 5; ++c)
                benchmark::DoNotOptimize(bench::BareSqlite::Text(st, c));
            benchmark::DoNotOptimize(sqlite3_column_int(st, 5));
        }
        sqlite3_reset(st);
        if (rows != 1) return state.SkipWithError("the category is not found");
    }
}

// ---------------------------------------------------------------- the article reader procedure

void BM_ArticleReader(benchmark::State& state) {
    Fixture f;
    data::StoredProc sp;
    sp.SetConnection(f.connection.get());
    sp.SQL.Add(
        "{:RETURN_VALUE = CALL w9_sp_leggi_dati_articolo_base (:c_articolo, :c_scheda, :elemento_netro)}");
    sp.ParamByName("c_articolo")->SetAsString("ART1");
    sp.ParamByName("c_scheda")->SetAsString("SC1");
    sp.ParamByName("elemento_netro")->SetAsString("");
    sp.Open();
    if (sp.FieldCount() != 29 || sp.RecordCount() != 1 || sp.FieldByName("n_dim1")->AsFloat() != 600)
        return state.SkipWithError("the article is not read");
    f.connection->ResetStatementCount();
    for (auto _ : state) {
        sp.Close();
        sp.Open();
        benchmark::DoNotOptimize(sp.RecordCount());
    }
    ReportStatements(state, *f.connection);
}

// The procedure's body as it is stored, prepared once, its 29 columns read.
void BM_ArticleReaderBare(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite bare(f.db.Path());
    const std::string body =
        f.db.Scalar("SELECT body FROM kl_procedures WHERE name = 'w9_sp_leggi_dati_articolo_base'")
            .AsString();
    sqlite3_stmt* st = bare.Prepare(body);
    if (!st) return state.SkipWithError(bare.Error());
    const int articolo = sqlite3_bind_parameter_index(st, ":c_articolo");
    const int scheda = sqlite3_bind_parameter_index(st, ":c_scheda");
    for (auto _ : state) {
        sqlite3_bind_text(st, articolo, "ART1", 4, SQLITE_STATIC);
        sqlite3_bind_text(st, scheda, "SC1", 3, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < 29; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(bench::BareSqlite::Text(st, c));
                }
            }
        }
        sqlite3_reset(st);
        if (rows != 1) return state.SkipWithError("the article is not read");
    }
}

// ---------------------------------------------------------------- the check that the files are in place

// Before each statement the connection makes sure the database file and its auxiliary file were
// not deleted or replaced: one read of the process's inotify instance (FileWatch), against the
// look-up of both paths that SQLite makes to answer the same question (SQLITE_FCNTL_HAS_MOVED),
// which the connection falls back on where it cannot watch.
void BM_FileCheck(benchmark::State& state) {
    Fixture f;
    data::sqlite::FileWatch watch({f.db.Path(), data::sqlite::AuxiliaryPath(f.db.Path())});
    if (!watch.Watching()) return state.SkipWithError("the database's folder is not watched");
    watch.Rearm();
    for (auto _ : state)
        if (watch.MayHaveMoved()) return state.SkipWithError("the files moved");
}

void BM_FileCheckPathLookups(benchmark::State& state) {
    Fixture f;
    bench::BareSqlite bare(f.db.Path());
    sqlite3_stmt* st = bare.Prepare("SELECT count(*) FROM main.categorie, aux.sqlite_master");
    if (!st || sqlite3_step(st) != SQLITE_ROW) return state.SkipWithError(bare.Error()); // both files open
    sqlite3_reset(st);
    for (auto _ : state)
        for (const char* schema : {"main", "aux"}) {
            int moved = 0;
            sqlite3_file_control(bare.Handle(), schema, SQLITE_FCNTL_HAS_MOVED, &moved);
            if (moved) return state.SkipWithError("the files moved");
        }
}

// ---------------------------------------------------------------- connecting

void BM_Connect(benchmark::State& state) {
    Fixture f;
    data::Connection c;
    c.Params().initialFileName = f.db.Path();
    for (auto _ : state) {
        c.Open();
        c.Close();
    }
}

// The same work underneath: the file opened with the schema's functions, the auxiliary file
// attached and the connection's settings made, the first of which reads the schema.
void BM_ConnectBare(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        bench::BareSqlite bare(f.db.Path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX);
        for (const char* pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL",
              "PRAGMA aux.journal_mode=WAL", "PRAGMA aux.synchronous=NORMAL"})
            if (sqlite3_exec(bare.Handle(), pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
                return state.SkipWithError(bare.Error());
    }
}

// ---------------------------------------------------------------- other statements

void BM_OpenSmallQuery(benchmark::State& state) {
    Fixture f;
    data::Query q;
    q.SetConnection(f.connection.get());
    q.TrimVarChar = true;
    q.SQL.Add("SELECT valore FROM tab_valori_aziendali WHERE c_gruppo_utenti = :c_gruppo_utenti "
              "AND c_programma = :c_programma AND dato = :dato");
    q.ParamByName("c_gruppo_utenti")->SetAsString("*");
    q.ParamByName("c_programma")->SetAsString("*");
    f.connection->ResetStatementCount();
    int i = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName("dato")->SetAsString("parametro " + std::to_string(i++ % 50));
        q.Open();
        benchmark::DoNotOptimize(q.Fields(0)->AsString());
    }
    ReportStatements(state, *f.connection);
}

void BM_OpenAllRows(benchmark::State& state) {
    Fixture f;
    data::Query q;
    q.SetConnection(f.connection.get());
    q.SQL.Add("SELECT c_gruppo_utenti, c_programma, dato, valore FROM tab_valori_aziendali WITH (NOLOCK) "
              "WHERE c_programma = :c_programma ORDER BY dato");
    q.ParamByName("c_programma")->SetAsString("*");
    for (auto _ : state) {
        q.Close();
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}

void BM_ProcedureCall(benchmark::State& state) {
    Fixture f;
    data::StoredProc sp;
    sp.SetConnection(f.connection.get());
    sp.SQL.Add("{:RETURN_VALUE = CALL sp_prossimo (:c, :n)}");
    sp.ParamByName("n")->SetParamType(data::ParamType::InputOutput);
    sp.ParamByName("c")->SetAsString("ORD");
    f.connection->ResetStatementCount();
    for (auto _ : state) {
        sp.ParamByName("n")->SetAsInteger(0);
        sp.ExecProc();
        benchmark::DoNotOptimize(sp.ParamByName("n")->AsInteger());
    }
    ReportStatements(state, *f.connection);
}

#define KL_BENCH(name)                                                                                       \
    BENCHMARK(name)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Apply(bench::Counted)
KL_BENCH(BM_PointQuery);
KL_BENCH(BM_PointQueryBare);
KL_BENCH(BM_ArticleReader);
KL_BENCH(BM_ArticleReaderBare);
KL_BENCH(BM_FileCheck);
KL_BENCH(BM_FileCheckPathLookups);
KL_BENCH(BM_Connect);
KL_BENCH(BM_ConnectBare);
KL_BENCH(BM_OpenSmallQuery);
KL_BENCH(BM_OpenAllRows);
KL_BENCH(BM_ProcedureCall);
#undef KL_BENCH

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_PointQuery", "BM_PointQueryBare"},
                                 {"BM_ArticleReader", "BM_ArticleReaderBare"},
                                 {"BM_FileCheck", "BM_FileCheckPathLookups"},
                                 {"BM_Connect", "BM_ConnectBare"}});
}
