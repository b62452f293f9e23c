// Procedures whose bodies live in the database: call escapes, EXEC, batches
// with table variables, in-out parameters, scalar functions.
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/data/StoredProc.h"
#include "platform/data/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using data::FieldType;
using data::ParamType;
using rtl::Variant;

class SqliteProcedure : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec("CREATE TABLE contatori (c VARCHAR(20) COLLATE KLCODE PRIMARY KEY, n INT NOT NULL, bloccato "
                "INT NOT NULL)");
        db.Exec("INSERT INTO contatori VALUES ('ORD', 41, 0), ('BLK', 9, 1)");
        // Next number: in-out n_ultimo and esiste (left as given when the code is missing).
        db.AddProcedure(
            "sp_prossimo", "@c varchar(20), @n_ultimo int OUTPUT, @esiste int OUTPUT, @bloccato int OUTPUT",
            "n_ultimo int, esiste int, bloccato int",
            "UPDATE contatori SET n = n + 1 WHERE c = :c AND bloccato = 0;\n"
            "SELECT n AS n_ultimo, 1 AS esiste, bloccato, 5 AS RETURN_VALUE FROM contatori WHERE c = @c");
        db.AddProcedure("ContenitoreTableType", "", "contenitore varchar(50) COLLATE KLCODE", "", 'T');
        db.AddProcedure("sp_contenitori",
                        "@neutro varchar(20), @lista ContenitoreTableType READONLY, @altri "
                        "ContenitoreTableType READONLY",
                        "contenitore varchar(50), n int",
                        "SELECT contenitore, 1 AS n FROM \"@lista\" WHERE contenitore <> :neutro "
                        "UNION ALL SELECT contenitore, 2 FROM \"@altri\" ORDER BY 2, 1");
        db.AddProcedure("f_doppio", "@x int", "", "@x * 2", 'F');
        conn = db.Connect();
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> conn;
};

TEST_F(SqliteProcedure, CallEscapeWithInOutParameters) {
    data::StoredProc sp;
    sp.SetConnection(conn.get());
    sp.SQL.SetText("{:RETURN_VALUE = CALL sp_prossimo (:c, :n_ultimo, :esiste, :bloccato)}");
    ASSERT_EQ(sp.ParamCount(), 5);
    EXPECT_EQ(sp.Params()[0]->GetParamType(), ParamType::Result);
    for (const char* name : {"n_ultimo", "esiste", "bloccato"}) {
        sp.ParamByName(name)->SetDataType(FieldType::Integer);
        sp.ParamByName(name)->SetParamType(ParamType::InputOutput);
    }
    struct Case {
        const char* code;
        int number, exists, blocked;
    } cases[] = {{"ord", 42, 1, 0}, {"ORD", 43, 1, 0}, {"BLK", 9, 1, 1}, {"NONE", 0, -1, 0}};
    for (const auto& c : cases) {
        sp.ParamByName("@c")->SetAsString(c.code);
        sp.ParamByName("n_ultimo")->SetAsInteger(0);
        sp.ParamByName("esiste")->SetAsInteger(-1);
        sp.ParamByName("bloccato")->SetAsInteger(0);
        sp.ExecProc();
        EXPECT_EQ(sp.ParamByName("n_ultimo")->Value(), Variant(c.number)) << c.code;
        EXPECT_EQ(sp.ParamByName("esiste")->Value(), Variant(c.exists)) << c.code;
        EXPECT_EQ(sp.ParamByName("bloccato")->Value(), Variant(c.blocked)) << c.code;
        EXPECT_EQ(sp.ParamByName("RETURN_VALUE")->AsInteger(), c.exists == 1 ? 5 : 0) << c.code;
    }
    // Open reads the result set of the same call.
    sp.ParamByName("c")->SetAsString("ORD");
    sp.Open();
    ASSERT_EQ(sp.RecordCount(), 1);
    EXPECT_EQ(sp.FieldByName("n_ultimo")->AsInteger(), 44);
    EXPECT_EQ(sp.FieldByName("n_ultimo")->DataType(), FieldType::Integer);
}

TEST_F(SqliteProcedure, ExecAndTableVariableBatch) {
    data::Query q;
    q.SetConnection(conn.get());
    q.SQL.Add("DECLARE @articolo_pp ContenitoreTableType,");
    q.SQL.Add("@altri ContenitoreTableType");
    q.SQL.Add("SET NOCOUNT ON");
    q.SQL.Add("INSERT INTO @articolo_pp VALUES (:c_neutra),('B'),('a')");
    q.SQL.Add("INSERT INTO @altri VALUES ('Z')");
    q.SQL.Add("SET NOCOUNT OFF");
    q.SQL.Add("EXEC dbo.sp_contenitori :c_neutra, @articolo_pp, @altri");
    q.ParamByName("c_neutra")->SetAsString("*");
    q.Open();
    std::vector<std::string> got;
    for (; !q.Eof(); q.Next())
        got.push_back(q.FieldByName("contenitore")->AsString() + q.FieldByName("n")->AsString());
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "B1", "Z2"}));
    // The table variables are gone after the batch: running it again works.
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);

    // A batch whose result is a plain SELECT over the table variable.
    data::Query s;
    s.SetConnection(conn.get());
    s.SQL.Add("DECLARE @articolo_pp ContenitoreTableType ");
    s.SQL.Add("SET NOCOUNT ON");
    s.SQL.Add("INSERT INTO @articolo_pp VALUES ('ORD'),('X')");
    s.SQL.Add("SET NOCOUNT OFF");
    s.SQL.Add(
        "SELECT E.contenitore AS c_articolo, (SELECT TOP 1 C.n FROM contatori C WHERE C.c = E.contenitore) n "
        "FROM @articolo_pp AS E");
    s.Open();
    ASSERT_EQ(s.RecordCount(), 2);
    EXPECT_EQ(s.FieldByName("n")->AsInteger(), 41);
    s.Next();
    EXPECT_TRUE(s.FieldByName("n")->IsNull());
}

TEST_F(SqliteProcedure, ExecWithParametersAndScalarFunction) {
    data::Query q;
    q.SetConnection(conn.get());
    q.SQL.SetText("EXEC dbo.sp_prossimo :c, 0, -1, 0");
    q.ParamByName("c")->SetAsString("ORD");
    q.Open();
    EXPECT_EQ(q.FieldByName("n_ultimo")->AsInteger(), 42);
    q.Close();
    q.SQL.SetText("SELECT dbo.f_doppio(n) AS d FROM contatori WHERE c = 'BLK'");
    q.Open();
    EXPECT_EQ(q.FieldByName("d")->AsInteger(), 18);
}

// A scalar function's body is either a whole query or the expression it returns: its first word
// decides, read past comments, so an expression that starts with a name beginning with SELECT or
// WITH is still an expression.
TEST_F(SqliteProcedure, ScalarFunctionBodyIsAQueryOrAnExpression) {
    db.AddProcedure("selected_x", "@x int", "", "@x + 1", 'F');
    db.AddProcedure("withheld", "@x int", "", "@x - 1", 'F');
    const struct Case {
        const char* body;
        int result; // for n = 9
    } cases[] = {
        {"selected_x(@x) * 10", 100},
        {"withheld(@x) * 10", 80},
        {"SELECT @x * 3", 27},
        {"  select @x * 4 ;", 36},
        {"-- the number doubled\nSELECT @x * 2", 18},
        {"/* by a table */ WITH t(v) AS (SELECT @x) SELECT v + 5 FROM t", 14},
        {"(SELECT @x) + 6", 15},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        db.AddProcedure("f_caso" + std::to_string(i), "@x int", "", cases[i].body, 'F');
    auto fresh = db.Connect();
    for (size_t i = 0; i < std::size(cases); ++i) {
        data::Query q;
        q.SetConnection(fresh.get());
        q.SQL.SetText("SELECT dbo.f_caso" + std::to_string(i) + "(n) AS r FROM contatori WHERE c = 'BLK'");
        q.Open();
        EXPECT_EQ(q.FieldByName("r")->AsInteger(), cases[i].result) << cases[i].body;
    }
}

TEST_F(SqliteProcedure, FailingProcedureLeavesNothingHalfWritten) {
    db.AddProcedure(
        "sp_rotta", "@c varchar(20)", "",
        "UPDATE contatori SET n = n + 100 WHERE c = :c;\nINSERT INTO contatori (c, n, bloccato) VALUES "
        "(:c, NULL, 0)");
    data::StoredProc sp;
    sp.SetConnection(conn.get());
    sp.SQL.SetText("{CALL sp_rotta (:c)}");
    sp.ParamByName("c")->SetAsString("ORD");
    try {
        sp.ExecProc();
        FAIL() << "expected a constraint error";
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot insert the value NULL into column 'n'"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(db.Scalar("SELECT n FROM contatori WHERE c = 'ORD'"), Variant(41));
    sp.SQL.SetText("{CALL sp_assente (:c)}");
    sp.ParamByName("c")->SetAsString("ORD");
    try {
        sp.ExecProc();
        FAIL() << "expected a missing procedure";
    } catch (const data::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Could not find stored procedure 'sp_assente'.");
    }
}

// The disk of a connection's database file is full for the life of the object: every write into the
// connection's write-ahead log, where a commit puts what it writes, fails as a full disk fails it.
class FullDisk {
public:
    explicit FullDisk(data::Connection& connection) {
        sqlite3* handle = data::sqlite::Handle(*connection.GetBackend());
        if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log_) != SQLITE_OK || !log_ ||
            !log_->pMethods) {
            ADD_FAILURE() << "no write-ahead log open";
            log_ = nullptr;
            return;
        }
        original_ = log_->pMethods;
        full_ = *original_;
        full_.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; };
        log_->pMethods = &full_;
    }
    ~FullDisk() {
        if (log_) log_->pMethods = original_;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    sqlite3_file* log_ = nullptr;
    const sqlite3_io_methods* original_ = nullptr;
    sqlite3_io_methods full_{};
};

// A procedure's savepoint that began the transaction commits it when released: on a full disk that
// release fails. The transaction is not left open behind the failure: it is rolled back, the
// failure reported is the full disk, and once space is back the next call runs.
TEST_F(SqliteProcedure, AFailedReleaseOnAFullDiskRollsTheTransactionBack) {
    db.AddProcedure("sp_incrementa", "@c varchar(20)", "", "UPDATE contatori SET n = n + 1 WHERE c = :c");
    data::StoredProc sp;
    sp.SetConnection(conn.get());
    sp.SQL.SetText("{CALL sp_incrementa (:c)}");
    sp.ParamByName("c")->SetAsString("ORD");
    sp.ExecProc(); // the write-ahead log is open from here on
    {
        FullDisk full(*conn);
        try {
            sp.ExecProc();
            ADD_FAILURE() << "written on a full disk";
        } catch (const data::EDatabaseError& e) {
            EXPECT_EQ(e.NativeCode(), 1105) << e.what();
            EXPECT_NE(std::string(e.what()).find("the disk is full"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(conn->InTransaction()) << "the failed release left the transaction open";
    }
    EXPECT_EQ(db.Scalar("SELECT n FROM contatori WHERE c = 'ORD'"), Variant(42));
    sp.ExecProc();
    EXPECT_EQ(db.Scalar("SELECT n FROM contatori WHERE c = 'ORD'"), Variant(43));
    conn->StartTransaction();
    conn->ExecSQL("UPDATE contatori SET n = 0 WHERE c = 'BLK'");
    conn->Commit();
    EXPECT_EQ(db.Scalar("SELECT n FROM contatori WHERE c = 'BLK'"), Variant(0));
}

// The connection counts the caller's statements and, apart, what the engine ran for them: a
// body of one statement that writes nothing runs alone; a body that writes runs inside a
// savepoint and its release.
TEST_F(SqliteProcedure, EngineStatementsOfACall) {
    db.AddProcedure("sp_leggi", "@c varchar(20)", "n int", "SELECT n FROM contatori WHERE c = :c");
    db.AddProcedure("sp_incrementa", "@c varchar(20)", "", "UPDATE contatori SET n = n + 1 WHERE c = :c");
    auto fresh = db.Connect();
    const struct Case {
        const char* call;
        bool rows;
        uint64_t engine;
        int after; // ORD's number after two calls
    } cases[] = {
        {"{CALL sp_leggi (:c)}", true, 1, 41},
        {"{CALL sp_incrementa (:c)}", false, 3, 43},
        {"{CALL sp_prossimo (:c, :n_ultimo, :esiste, :bloccato)}", false, 4, 43},
    };
    for (const Case& c : cases) {
        data::StoredProc sp;
        sp.SetConnection(fresh.get());
        sp.SQL.SetText(c.call);
        sp.ParamByName("c")->SetAsString("ORD");
        for (int round = 0; round < 2; ++round) {
            fresh->ResetStatementCount();
            if (c.rows) {
                sp.Close();
                sp.Open();
                EXPECT_EQ(sp.FieldByName("n")->AsInteger(), 41) << c.call;
            } else {
                sp.ExecProc();
            }
            EXPECT_EQ(fresh->StatementCount(), 1u) << c.call;
            // The first call also reads the procedure's body from the database.
            EXPECT_EQ(fresh->EngineStatementCount(), c.engine + (round == 0 ? 1 : 0)) << c.call;
        }
        EXPECT_EQ(db.Scalar("SELECT n FROM contatori WHERE c = 'ORD'"), Variant(c.after)) << c.call;
        db.Exec("UPDATE contatori SET n = 41 WHERE c = 'ORD'");
    }
    // A query runs its one statement; closing the connection keeps what was counted.
    data::Query q;
    q.SetConnection(fresh.get());
    q.SQL.SetText("SELECT n FROM contatori WHERE c = :c");
    q.ParamByName("c")->SetAsString("ORD");
    fresh->ResetStatementCount();
    q.Open();
    fresh->Close();
    EXPECT_EQ(fresh->StatementCount(), 1u);
    EXPECT_EQ(fresh->EngineStatementCount(), 1u);
    fresh->ResetStatementCount();
    EXPECT_EQ(fresh->EngineStatementCount(), 0u);
}

} // namespace
