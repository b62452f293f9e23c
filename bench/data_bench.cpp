// Cost of the data-access layer on the embedded engine: opening a small query
// and calling a procedure whose body lives in the database. The counter
// "statements" is the number of statements sent per iteration.
#include "fixtures/TestDatabase.h"
#include "platform/data/Query.h"
#include "platform/data/StoredProc.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    Fixture() {
        for (int i = 0; i < 50; ++i)
            db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                               {"c_programma", "*"},
                                               {"dato", "PARAMETRO " + std::to_string(i)},
                                               {"valore", std::to_string(i)}});
        db.Exec("CREATE TABLE contatori (c VARCHAR(20) COLLATE KLCODE PRIMARY KEY, n INT NOT NULL)");
        db.Exec("INSERT INTO contatori VALUES ('ORD', 0)");
        db.AddProcedure("sp_prossimo", "@c varchar(20), @n int OUTPUT", "n int",
                        "UPDATE contatori SET n = n + 1 WHERE c = :c;\nSELECT n FROM contatori WHERE c = :c");
        connection = db.Connect();
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> connection;
};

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
    state.counters["statements"] = benchmark::Counter(static_cast<double>(f.connection->StatementCount()),
                                                      benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenSmallQuery);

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
BENCHMARK(BM_OpenAllRows);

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
    state.counters["statements"] = benchmark::Counter(static_cast<double>(f.connection->StatementCount()),
                                                      benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProcedureCall);

} // namespace

BENCHMARK_MAIN();
