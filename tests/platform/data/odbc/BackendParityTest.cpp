// One suite of dataset tests run on both ways to reach a database: the
// embedded SQLite backend and the ODBC backend over the SQLite ODBC driver.
// The SQL is what both run (plain SELECT / INSERT / UPDATE / DELETE with
// ":name" parameters); the results must be the same.
#include "OdbcProva.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using data::FieldType;
using rtl::Variant;

constexpr const char* kCreateItems = "CREATE TABLE t_item (c_code VARCHAR(10) NOT NULL PRIMARY KEY, "
                                     "ds_name VARCHAR(40), n_qty INTEGER, n_big BIGINT, n_price FLOAT, "
                                     "dt_when DATETIME, ds_note TEXT)";

struct Item {
    std::string code;
    Variant name, qty, big, price, when, note;
};

template <class Path> class BackendParity : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = scratch_.File("parity.db");
        odbc_test::CreateEmptyDatabase(file_);
        db_.Params() = Path::Params(file_);
        db_.Open();
        db_.ExecSQL(kCreateItems);
    }

    std::unique_ptr<data::Query> NewQuery(const std::string& text) {
        auto q = std::make_unique<data::Query>();
        q->SetConnection(&db_);
        q->SQL.Add(text);
        return q;
    }

    // Inserts through typed parameters; a Null value is sent as a typed null.
    void Insert(const Item& item) {
        auto q = NewQuery("INSERT INTO t_item (c_code, ds_name, n_qty, n_big, n_price, dt_when, ds_note) "
                          "VALUES (:c_code, :ds_name, :n_qty, :n_big, :n_price, :dt_when, :ds_note)");
        q->ParamByName("c_code")->SetAsAnsiString(item.code);
        const auto set = [&](const char* name, const Variant& v, auto setter) {
            data::Param* p = q->ParamByName(name);
            if (v.IsNull()) {
                setter(*p, v);
                p->Clear();
            } else {
                setter(*p, v);
            }
        };
        set("ds_name", item.name, [](data::Param& p, const Variant& v) { p.SetAsAnsiString(v.AsString()); });
        set("n_qty", item.qty, [](data::Param& p, const Variant& v) { p.SetAsInteger(v.AsInteger()); });
        set("n_big", item.big, [](data::Param& p, const Variant& v) { p.SetAsLargeInt(v.AsInt64()); });
        set("n_price", item.price, [](data::Param& p, const Variant& v) { p.SetAsFloat(v.AsFloat()); });
        set("dt_when", item.when, [](data::Param& p, const Variant& v) { p.SetAsDateTime(v.AsDateTime()); });
        set("ds_note", item.note, [](data::Param& p, const Variant& v) { p.SetAsString(v.AsString()); });
        q->ExecSQL();
        EXPECT_EQ(q->RowsAffected(), 1);
    }

    std::vector<std::string> Codes(data::Query& q) {
        std::vector<std::string> out;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName("c_code")->AsString());
        q.Close();
        return out;
    }

    int64_t Count(const std::string& where = "") {
        auto q = NewQuery("SELECT COUNT(*) AS n FROM t_item" + (where.empty() ? "" : " WHERE " + where));
        q->Open();
        return q->Fields(0)->AsInt64();
    }

    rtl_test::ScratchFolder scratch_;
    std::string file_;
    data::Connection db_;
};

using Paths = ::testing::Types<odbc_test::NativeSqlite, odbc_test::OdbcSqlite>;
class PathNames {
public:
    template <class T> static std::string GetName(int) { return T::kName[0] == 'n' ? "Native" : "Odbc"; }
};
TYPED_TEST_SUITE(BackendParity, Paths, PathNames);

rtl::TDateTime When() {
    return rtl::IsoToDateTime("2024-02-29 13:45:30.125");
}

TYPED_TEST(BackendParity, ColumnsAndValuesOfEveryKind) {
    const std::string longNote(20000, 'n'); // longer than one read of the driver's buffer
    this->Insert(
        {"A1", "Città € 日本", int32_t{7}, int64_t{1} << 40, 2.5, Variant::FromDate(When()), longNote});
    auto q = this->NewQuery("SELECT c_code, ds_name, n_qty, n_big, n_price, dt_when, ds_note FROM t_item");
    q->CommandTimeout = 30;
    q->Open();

    struct Expected {
        const char* name;
        FieldType type;
        int size;
        Variant value;
        Variant::Kind kind;
    } expected[] = {
        {"c_code", FieldType::String, 10, "A1", Variant::Kind::String},
        {"ds_name", FieldType::String, 40, "Città € 日本", Variant::Kind::String},
        {"n_qty", FieldType::Integer, 0, int32_t{7}, Variant::Kind::Integer},
        {"n_big", FieldType::LargeInt, 0, int64_t{1} << 40, Variant::Kind::Int64},
        {"n_price", FieldType::Float, 0, 2.5, Variant::Kind::Double},
        {"dt_when", FieldType::DateTime, 0, Variant::FromDate(When()), Variant::Kind::Date},
        {"ds_note", FieldType::Memo, 0, longNote, Variant::Kind::String},
    };
    ASSERT_EQ(q->FieldCount(), 7);
    ASSERT_EQ(q->RecordCount(), 1);
    for (int i = 0; i < 7; ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(q->FieldDefs()[static_cast<size_t>(i)].name, e.name);
        EXPECT_EQ(q->Fields(i)->DataType(), e.type);
        if (e.size) {
            EXPECT_EQ(q->FieldDefs()[static_cast<size_t>(i)].size, e.size);
        }
        EXPECT_EQ(q->Fields(i)->Value(), e.value);
        EXPECT_EQ(q->Fields(i)->Value().kind(), e.kind);
    }
    EXPECT_EQ(rtl::DateTimeToIso(q->FieldByName("dt_when")->AsDateTime()), "2024-02-29 13:45:30.125");
}

TYPED_TEST(BackendParity, EmptyResultStillDescribesItsColumns) {
    auto q = this->NewQuery("SELECT c_code, n_qty, dt_when FROM t_item WHERE 1 = 0");
    q->Open();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecordCount(), 0);
    ASSERT_EQ(q->FieldCount(), 3);
    EXPECT_EQ(q->Fields(0)->DataType(), FieldType::String);
    EXPECT_EQ(q->Fields(1)->DataType(), FieldType::Integer);
    EXPECT_EQ(q->Fields(2)->DataType(), FieldType::DateTime);
}

TYPED_TEST(BackendParity, RepeatedNamedParameterTakesOneValueEverywhere) {
    this->Insert({"A", "X", {}, {}, {}, {}, {}});
    this->Insert({"X", "Y", {}, {}, {}, {}, {}});
    this->Insert({"B", "Z", {}, {}, {}, {}, {}});
    auto q = this->NewQuery("SELECT c_code FROM t_item WHERE c_code = :k OR ds_name = :k ORDER BY c_code");
    ASSERT_EQ(q->ParamCount(), 1);
    q->ParamByName("@k")->SetAsAnsiString("X"); // a leading "@" is ignored in look-ups
    EXPECT_EQ(this->Codes(*q), (std::vector<std::string>{"A", "X"}));

    auto u = this->NewQuery("UPDATE t_item SET ds_name = :v WHERE c_code = :v OR ds_name = :w");
    u->ParamByName("v")->SetAsString("B");
    u->ParamByName("w")->SetAsString("Y");
    u->ExecSQL();
    EXPECT_EQ(u->RowsAffected(), 2);
    EXPECT_EQ(this->Count("ds_name = 'B'"), 2);
}

TYPED_TEST(BackendParity, NullsGoInAndComeBack) {
    this->Insert({"N", {}, {}, {}, {}, {}, {}});
    this->Insert({"V", "v", int32_t{1}, int64_t{2}, 3.0, Variant::FromDate(When()), "note"});
    auto q = this->NewQuery(
        "SELECT ds_name, n_qty, n_big, n_price, dt_when, ds_note FROM t_item WHERE c_code = :c");
    q->ParamByName("c")->SetAsString("N");
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    for (int i = 0; i < q->FieldCount(); ++i)
        EXPECT_TRUE(q->Fields(i)->IsNull()) << q->Fields(i)->FieldName();
    q->Close();

    auto u = this->NewQuery("UPDATE t_item SET n_qty = :q, dt_when = :d WHERE c_code = 'V'");
    u->ParamByName("q")->SetAsInteger(1);
    u->ParamByName("q")->Clear();
    u->ParamByName("d")->SetAsDateTime(When());
    u->ParamByName("d")->Clear();
    u->ExecSQL();
    EXPECT_EQ(this->Count("n_qty IS NULL AND dt_when IS NULL"), 2);
}

TYPED_TEST(BackendParity, ParametersFindRowsByEveryKind) {
    this->Insert({"A", "a", int32_t{5}, int64_t{1} << 35, 0.25, Variant::FromDate(When()), {}});
    this->Insert({"B", "b", int32_t{6}, int64_t{7}, 0.5, Variant::FromDate(When() + 1), {}});
    struct Case {
        const char* where;
        void (*set)(data::Param&);
    } cases[] = {
        {"ds_name = :p", [](data::Param& p) { p.SetAsAnsiString("a"); }},
        {"n_qty = :p", [](data::Param& p) { p.SetAsInteger(5); }},
        {"n_big = :p", [](data::Param& p) { p.SetAsLargeInt(int64_t{1} << 35); }},
        {"n_price = :p", [](data::Param& p) { p.SetAsFloat(0.25); }},
        {"dt_when = :p", [](data::Param& p) { p.SetAsDateTime(When()); }},
        {"dt_when < :p", [](data::Param& p) { p.SetAsDateTime(When() + 0.5); }},
    };
    for (const auto& c : cases) {
        auto q = this->NewQuery(std::string("SELECT c_code FROM t_item WHERE ") + c.where);
        c.set(*q->ParamByName("p"));
        EXPECT_EQ(this->Codes(*q), (std::vector<std::string>{"A"})) << c.where;
    }
}

TYPED_TEST(BackendParity, DatesRoundTripToTheMillisecond) {
    const char* dates[] = {"1899-12-30 00:00:00.000", "1753-01-01 00:00:00.000", "2000-01-01 23:59:59.999",
                           "2026-12-13 08:07:06.005"};
    int n = 0;
    for (const char* d : dates)
        this->Insert(
            {"D" + std::to_string(n++), {}, {}, {}, {}, Variant::FromDate(rtl::IsoToDateTime(d)), {}});
    auto q = this->NewQuery("SELECT dt_when FROM t_item ORDER BY c_code");
    q->Open();
    for (const char* d : dates) {
        ASSERT_FALSE(q->Eof());
        EXPECT_EQ(rtl::DateTimeToIso(q->Fields(0)->AsDateTime()), d);
        q->Next();
    }
}

TYPED_TEST(BackendParity, TextIsTrimmedByTheDatasetNotByTheBackend) {
    this->Insert({"T", "AB   ", {}, {}, {}, {}, {}});
    auto raw = this->NewQuery("SELECT ds_name FROM t_item");
    raw->Open();
    EXPECT_EQ(raw->Fields(0)->AsString(), "AB   ");
    auto trimmed = this->NewQuery("SELECT ds_name FROM t_item");
    trimmed->TrimFixedChar = trimmed->TrimVarChar = true;
    trimmed->Open();
    EXPECT_EQ(trimmed->Fields(0)->AsString(), "AB");
}

TYPED_TEST(BackendParity, ExecSQLReportsRowsAffected) {
    for (int i = 1; i <= 3; ++i)
        this->Insert({"R" + std::to_string(i), {}, int32_t{i}, {}, {}, {}, {}});
    struct Case {
        const char* text;
        int64_t rows;
    } cases[] = {
        {"UPDATE t_item SET ds_name = 'x' WHERE n_qty > 1", 2},
        {"UPDATE t_item SET ds_name = 'y' WHERE n_qty > 99", 0},
        {"DELETE FROM t_item", 3},
    };
    for (const auto& c : cases) {
        auto q = this->NewQuery(c.text);
        q->ExecSQL();
        EXPECT_EQ(q->RowsAffected(), c.rows) << c.text;
    }
}

TYPED_TEST(BackendParity, TransactionsCommitAndRollBack) {
    EXPECT_FALSE(this->db_.InTransaction());
    this->db_.StartTransaction();
    EXPECT_TRUE(this->db_.InTransaction());
    EXPECT_THROW(this->db_.StartTransaction(), data::EDatabaseError);
    this->Insert({"G", {}, {}, {}, {}, {}, {}});
    this->db_.Rollback();
    EXPECT_FALSE(this->db_.InTransaction());
    EXPECT_EQ(this->Count(), 0);

    this->db_.StartTransaction();
    this->Insert({"K", {}, {}, {}, {}, {}, {}});
    this->db_.Commit();
    EXPECT_FALSE(this->db_.InTransaction());
    EXPECT_EQ(this->Count(), 1);

    // The text SQL Server gives for a commit without a transaction.
    try {
        this->db_.Commit();
        FAIL() << "commit without a transaction";
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(e.NativeCode(), 3902);
    }
    EXPECT_THROW(this->db_.Rollback(), data::EDatabaseError);
}

TYPED_TEST(BackendParity, ErrorsCarryTheDatabaseTextAndLeaveTheConnectionUsable) {
    this->Insert({"P", {}, {}, {}, {}, {}, {}});
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"SELEC c_code FROM t_item", "SELEC"},
        {"SELECT c_code FROM t_missing", "t_missing"},
        {"INSERT INTO t_item (c_code) VALUES ('P')", "t_item"},
        {"INSERT INTO t_item (ds_name) VALUES ('no code')", "c_code"},
    };
    for (const auto& c : cases) {
        try {
            this->db_.ExecSQL(c.text);
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const data::EConnectionError& e) {
            ADD_FAILURE() << "not a connection error: " << e.what();
        } catch (const data::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
    EXPECT_EQ(this->Count(), 1);
}

TYPED_TEST(BackendParity, AFailedStatementInATransactionLeavesNothingAfterRollback) {
    this->db_.StartTransaction();
    this->Insert({"Q", {}, {}, {}, {}, {}, {}});
    EXPECT_THROW(this->db_.ExecSQL("INSERT INTO t_item (c_code) VALUES ('Q')"), data::EDatabaseError);
    this->db_.Rollback();
    EXPECT_EQ(this->Count(), 0);
}

TYPED_TEST(BackendParity, AMarkerWithoutParameterValueSendsNull) {
    auto q = this->NewQuery("INSERT INTO t_item (c_code, ds_name) VALUES (:c, :n)");
    q->ParamByName("c")->SetAsString("U");
    q->ExecSQL(); // :n never assigned
    EXPECT_EQ(this->Count("ds_name IS NULL"), 1);
}

// One file, written by one path and read by the other: both keep values
// (dates above all) in the same stored form.
TEST(BackendParityAcrossPaths, EachPathReadsWhatTheOtherWrote) {
    rtl_test::ScratchFolder scratch;
    const std::string file = scratch.File("shared.db");
    odbc_test::CreateEmptyDatabase(file);
    data::Connection native, odbc;
    native.Params() = odbc_test::NativeSqlite::Params(file);
    odbc.Params() = odbc_test::OdbcSqlite::Params(file);
    native.Open();
    native.ExecSQL(kCreateItems);
    odbc.Open();

    const auto insert = [&](data::Connection& c, const char* code, rtl::TDateTime when) {
        data::Query q;
        q.SetConnection(&c);
        q.SQL.Add("INSERT INTO t_item (c_code, ds_name, n_price, dt_when) VALUES (:c, :n, :p, :d)");
        q.ParamByName("c")->SetAsString(code);
        q.ParamByName("n")->SetAsString("Perché");
        q.ParamByName("p")->SetAsFloat(0.1);
        q.ParamByName("d")->SetAsDateTime(when);
        q.ExecSQL();
    };
    const auto find = [&](data::Connection& c, const char* code, rtl::TDateTime when) {
        data::Query q;
        q.SetConnection(&c);
        q.SQL.Add("SELECT ds_name, n_price, dt_when FROM t_item WHERE c_code = :c AND dt_when = :d");
        q.ParamByName("c")->SetAsString(code);
        q.ParamByName("d")->SetAsDateTime(when);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1) << code;
        if (q.RecordCount() != 1) return;
        EXPECT_EQ(q.Fields(0)->AsString(), "Perché");
        EXPECT_EQ(q.Fields(1)->AsFloat(), 0.1);
        EXPECT_EQ(q.Fields(2)->AsDateTime(), q.ParamByName("d")->AsDateTime());
    };
    insert(odbc, "BY_ODBC", When());
    insert(native, "BY_NATIVE", When() + 1);
    find(native, "BY_ODBC", When());
    find(odbc, "BY_NATIVE", When() + 1);
}

} // namespace
