// The statement without a result set (the data side of TSQLW9) on both ways
// to reach a database: the embedded SQLite backend and the ODBC backend over
// the SQLite ODBC driver. A plain statement writes its rows and reports how
// many it touched; a failing one raises the database's text and writes nothing.
#include "platform/data/SqlStatement.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/TestDatabase.h"
#include "odbc/OdbcProva.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/FaultInjection.h"
#include "platform/data/Query.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

template <class Path> class SqlStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = scratch_.File("statement.db");
        odbc_test::CreateEmptyDatabase(file_);
        db_.Params() = Path::Params(file_);
        db_.Open();
        db_.ExecSQL("CREATE TABLE t_row (c_code VARCHAR(10) NOT NULL PRIMARY KEY, ds_name VARCHAR(40), "
                    "n_qty INTEGER)");
        statement_.SetConnection(&db_);
    }

    // Runs text with its parameters set by setParams; returns the rows affected.
    template <class Set> int64_t Run(const std::string& text, Set setParams) {
        statement_.SQL.SetText(text);
        setParams(statement_);
        statement_.Execute();
        return statement_.RowsAffected();
    }
    int64_t Run(const std::string& text) {
        return Run(text, [](data::SqlStatement&) {});
    }

    // "code:name:qty" of every row, by code.
    std::vector<std::string> Rows() {
        data::Query q;
        q.SetConnection(&db_);
        q.SQL.SetText("SELECT c_code, ds_name, n_qty FROM t_row ORDER BY c_code");
        q.Open();
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.Fields(0)->AsString() + ":" +
                          (q.Fields(1)->IsNull() ? std::string("<null>") : q.Fields(1)->AsString()) + ":" +
                          q.Fields(2)->AsString());
        return out;
    }

    rtl_test::ScratchFolder scratch_;
    std::string file_;
    data::Connection db_;
    data::SqlStatement statement_;
};

using Paths = ::testing::Types<odbc_test::NativeSqlite, odbc_test::OdbcSqlite>;
class PathNames {
public:
    template <class T> static std::string GetName(int) { return T::kName[0] == 'n' ? "Native" : "Odbc"; }
};
TYPED_TEST_SUITE(SqlStatementTest, Paths, PathNames);

TYPED_TEST(SqlStatementTest, WritesRowsAndReportsTheRowsAffected) {
    EXPECT_EQ(this->Run("INSERT INTO t_row (c_code, ds_name, n_qty) VALUES (:c, :ds_name, :n)",
                        [](data::SqlStatement& s) {
                            ASSERT_EQ(s.ParamCount(), 3);
                            s.ParamByName("c")->SetAsAnsiString("A");
                            s.ParamByName("ds_name")->SetAsAnsiString("first");
                            s.ParamByName("n")->SetAsInteger(3);
                        }),
              1);
    // A repeated name takes one value; a cleared parameter goes as NULL.
    EXPECT_EQ(this->Run("INSERT INTO t_row (c_code, ds_name, n_qty) VALUES (:c, :ds, :n), ('BX', :ds, :n)",
                        [](data::SqlStatement& s) {
                            ASSERT_EQ(s.ParamCount(), 3);
                            s.ParamByName("c")->SetAsAnsiString("B");
                            s.ParamByName("ds")->SetAsAnsiString("");
                            s.ParamByName("ds")->Clear();
                            s.ParamByName("n")->SetAsInteger(7);
                        }),
              2);
    EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:first:3", "B:<null>:7", "BX:<null>:7"}));

    struct Case {
        const char* text;
        int64_t affected;
        std::vector<std::string> rows;
    } cases[] = {
        {"UPDATE t_row SET n_qty = n_qty + 1 WHERE c_code LIKE 'B%'",
         2,
         {"A:first:3", "B:<null>:8", "BX:<null>:8"}},
        {"UPDATE t_row SET n_qty = 0 WHERE c_code = 'none'", 0, {"A:first:3", "B:<null>:8", "BX:<null>:8"}},
        {"DELETE FROM t_row WHERE n_qty = 8", 2, {"A:first:3"}},
        {"DELETE FROM t_row WHERE n_qty = 8", 0, {"A:first:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const uint64_t before = this->db_.StatementCount();
        EXPECT_EQ(this->Run(c.text), c.affected);
        EXPECT_EQ(this->db_.StatementCount(), before + 1); // one statement sent
        EXPECT_EQ(this->Rows(), c.rows);
    }
}

TYPED_TEST(SqlStatementTest, FailureRaisesTheDatabaseTextAndWritesNothing) {
    this->Run("INSERT INTO t_row (c_code, n_qty) VALUES ('A', 1)");
    ASSERT_EQ(this->statement_.RowsAffected(), 1);
    struct Case {
        const char* text;
        const char* mentions; // part of the database's own text
    } cases[] = {
        {"INSERT INTO t_missing (c_code) VALUES ('B')", "t_missing"},
        {"INSERT INTO t_row (c_code, n_qty) VALUES ('B', 2), ('A', 3)", "t_row"},
        {"INSERT INTO t_row (c_code, n_qty) VALUES (NULL, 2)", "c_code"},
        {"UPDATE t_row SET n_qty = WHERE", "syntax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            this->Run(c.text);
            ADD_FAILURE() << "no error";
        } catch (const data::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // No stale count of an earlier statement is left behind.
        EXPECT_EQ(this->statement_.RowsAffected(), -1);
        EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:<null>:1"}));
    }
}

// A statement keeps what its first run found (the translated text, where each parameter's value
// is, the prepared statement) for the runs after it, as a tree is stored node after node. Whatever
// that relied on may change between two runs: the values, the text, the parameter list, the
// connection; and a run may fail. Each run must still run the statement's text as it is then,
// with its parameters as they are then.
TYPED_TEST(SqlStatementTest, ARunAgainFollowsWhatChangedSinceTheLastRun) {
    data::SqlStatement& s = this->statement_;
    s.SQL.SetText("INSERT INTO t_row (c_code, ds_name, n_qty) VALUES (:c, :ds, :n)");
    const auto run = [&](const char* code, int qty) {
        s.ParamByName("c")->SetAsAnsiString(code);
        s.ParamByName("n")->SetAsInteger(qty);
        s.Execute();
        return s.RowsAffected();
    };
    s.ParamByName("ds")->SetAsAnsiString("a much longer name than the next one");
    EXPECT_EQ(run("A", 1), 1);
    s.ParamByName("ds")->Clear();
    EXPECT_EQ(run("B", 2), 1);
    EXPECT_EQ(this->Rows(),
              (std::vector<std::string>{"A:a much longer name than the next one:1", "B:<null>:2"}));
    // A run that fails in the database (the code is taken) writes nothing; the next one writes.
    EXPECT_THROW(run("A", 3), data::EDatabaseError);
    EXPECT_EQ(run("C", 3), 1);
    // A statement failed before it reached the database: the next run writes.
    {
        data::faults::Scoped failing(data::FaultPlan::Failing(1));
        EXPECT_THROW(run("D", 4), data::EDatabaseError);
    }
    EXPECT_EQ(run("D", 4), 1);
    EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:a much longer name than the next one:1",
                                                      "B:<null>:2", "C:<null>:3", "D:<null>:4"}));

    // The text changed: the new one runs, with the values of the names it keeps.
    s.SQL.SetText("UPDATE t_row SET n_qty = :n WHERE c_code = :c");
    s.ParamByName("n")->SetAsInteger(7);
    s.Execute();
    EXPECT_EQ(s.RowsAffected(), 1);
    EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:a much longer name than the next one:1",
                                                      "B:<null>:2", "C:<null>:3", "D:<null>:7"}));
    // The parameter list emptied: the statement fails as one without its parameters and writes
    // nothing; given new ones, it takes their values.
    s.Params().Clear();
    EXPECT_THROW(s.Execute(), std::exception);
    s.Params().Add("n")->SetAsInteger(8);
    s.Params().Add("c")->SetAsAnsiString("C");
    s.Execute();
    EXPECT_EQ(s.RowsAffected(), 1);
    // The connection closed and opened again: its statements are new ones.
    this->db_.Close();
    this->db_.Open();
    s.ParamByName("c")->SetAsAnsiString("B");
    s.Execute();
    EXPECT_EQ(s.RowsAffected(), 1);
    EXPECT_EQ(this->Rows(), (std::vector<std::string>{"A:a much longer name than the next one:1",
                                                      "B:<null>:8", "C:<null>:8", "D:<null>:7"}));
}

// A statement and a query kept from one call to the next, as an object that writes rows in every
// call keeps them: each call writes three rows in a transaction and counts them. Whichever
// statement of a call fails (the first run of the statement or of the query among them, also a
// run the engine itself fails for want of room), the call writes nothing and the next call, with
// the same statement and query, writes and counts as a call that never failed.
struct KeptStatementWorld {
    KeptStatementWorld() {
        db.Exec("CREATE TABLE t_row (c_code VARCHAR(10) NOT NULL PRIMARY KEY, ds_name VARCHAR(4000), "
                "n_qty INTEGER)");
        connection = db.Connect();
        insert.SetConnection(connection.get());
        insert.SQL.SetText("INSERT INTO t_row (c_code, ds_name, n_qty) VALUES (:c, :ds, :n)");
        count.SetConnection(connection.get());
        count.SQL.SetText("SELECT COUNT(*), SUM(n_qty) FROM t_row WHERE n_qty >= :n");
    }
    std::string WriteAndCount() {
        data::Connection& c = *connection;
        c.StartTransaction();
        try {
            for (int i = 1; i <= 3; ++i) {
                insert.ParamByName("c")->SetAsAnsiString("R" + std::to_string(i));
                // Longer than the room a page has left: each row needs the file to grow.
                insert.ParamByName("ds")->SetAsAnsiString(std::string(3000, static_cast<char>('a' + i)));
                insert.ParamByName("n")->SetAsInteger(i * 10);
                insert.Execute();
                if (insert.RowsAffected() != 1) throw std::runtime_error("row not written");
            }
            count.Close();
            count.ParamByName("n")->SetAsInteger(20);
            count.Open();
            const std::string counted = count.Fields(0)->AsString() + "/" + count.Fields(1)->AsString();
            count.Close();
            c.Commit();
            return counted;
        } catch (...) {
            if (c.Connected() && c.InTransaction()) c.Rollback();
            throw;
        }
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> connection;
    data::SqlStatement insert;
    data::Query count;
};

TEST(SqlStatement, AKeptStatementRunsAgainWholeAfterAFailureAtAnyOfItsStatements) {
    fixtures::FaultSweep<KeptStatementWorld> sweep;
    sweep.database = [](KeptStatementWorld& w) { return &w.db; };
    sweep.kinds = {data::FaultKind::LockTimeout, data::FaultKind::Deadlock, data::FaultKind::DiskFull,
                   data::FaultKind::LostConnection};
    sweep.afterFailure = [](KeptStatementWorld& w, const fixtures::FaultPoint& p) {
        EXPECT_FALSE(w.connection->Connected() && w.connection->InTransaction()) << p.Describe();
    };
    sweep.beforeRetry = [](KeptStatementWorld& w) {
        if (!w.connection->Connected()) w.connection->Open();
    };
    const fixtures::FaultSweepResult result =
        fixtures::SweepFaults(sweep, [](KeptStatementWorld& w) { return w.WriteAndCount(); });
    // Three rows and the count (a transaction's start and end are not statements sent).
    EXPECT_EQ(result.statements, 4u);
    EXPECT_GE(result.failed, 4 * 3);
}

TEST(SqlStatement, WithoutConnectionRaises) {
    data::SqlStatement statement;
    statement.SQL.SetText("DELETE FROM t_row");
    EXPECT_THROW(statement.Execute(), data::EDatasetError);
    EXPECT_EQ(statement.RowsAffected(), -1);
}

} // namespace
