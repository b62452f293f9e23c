// Queries on the embedded engine: parameters, the dialect, SQL Server's
// comparison and sort semantics, types, persistent fields.
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"
#include "platform/data/Query.h"
#include "platform/data/sqlite/EngineMemory.h"
#include "platform/data/sqlite/Overrides.h"
#include "platform/data/sqlite/SqliteEngine.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using rtl::Variant;

class SqliteQuery : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db.Connect();
        q.SetConnection(conn.get());
        for (auto [user, lang, group] : {std::tuple{"ROSSI", "IT", "G1"},
                                         {"bianchi", "EN", "G2"},
                                         {"*", "*", "G1"},
                                         {"10", "IT", "G3"},
                                         {"Verdi", nullptr, "G2"}})
            db.Insert("tab_utenti", {{"c_utente", user},
                                     {"c_lingua", lang ? Variant(lang) : Variant()},
                                     {"c_gruppo_utenti", group}});
    }
    std::vector<std::string> Column(const std::string& sql, const char* field) {
        q.Close();
        q.SQL.SetText(sql);
        q.Open();
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName(field)->IsNull() ? "<null>" : q.FieldByName(field)->AsString());
        return out;
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> conn;
    data::Query q;
};

TEST_F(SqliteQuery, RepeatedNamedParameterTakesOneValue) {
    q.SQL.Add("SELECT c_utente FROM tab_utenti");
    q.SQL.Add("WHERE c_gruppo_utenti = :g OR c_lingua = :lang OR c_utente = :G");
    q.SQL.Add("ORDER BY c_utente");
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName("@g")->SetAsString("G2");
    q.ParamByName(":LANG")->SetAsString("xx");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("c_utente")->AsString(), "bianchi");
    // Reopening with a new value reuses the parameter and the field objects.
    data::Field* field = q.FieldByName("c_utente");
    q.Close();
    q.ParamByName("g")->SetAsString("G3");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("c_utente"), field);
    EXPECT_EQ(field->AsString(), "10");
}

TEST_F(SqliteQuery, TopNolockDboAndIsNull) {
    EXPECT_EQ(
        Column("SELECT TOP 1 c_utente FROM dbo.tab_utenti WITH (NOLOCK) ORDER BY c_utente DESC", "c_utente"),
        (std::vector<std::string>{"Verdi"}));
    EXPECT_EQ(Column("SELECT c_utente, IsNull(c_lingua, 'none') AS l FROM tab_utenti (NOLOCK) WHERE c_utente "
                     "= 'verdi'",
                     "l"),
              (std::vector<std::string>{"none"}));
    EXPECT_EQ(
        Column("SELECT c_utente, (SELECT TOP 1 u.c_utente FROM tab_utenti u WHERE u.c_gruppo_utenti = "
               "t.c_gruppo_utenti ORDER BY u.c_utente DESC) AS other FROM tab_utenti t WHERE c_utente = '*'",
               "other"),
        (std::vector<std::string>{"ROSSI"}));
}

TEST_F(SqliteQuery, CodesCompareWithoutCaseAndTrailingBlanks) {
    struct Case {
        const char* value;
        std::vector<std::string> found;
    } cases[] = {{"rossi", {"ROSSI"}},
                 {"ROSSI   ", {"ROSSI"}},
                 {"BIANCHI", {"bianchi"}},
                 {" ROSSI", {}},
                 {"ROSS", {}}};
    for (const auto& c : cases) {
        q.Close();
        q.SQL.SetText("SELECT c_utente FROM tab_utenti WHERE c_utente = :c");
        q.ParamByName("c")->SetAsString(c.value);
        q.Open();
        std::vector<std::string> got;
        for (; !q.Eof(); q.Next())
            got.push_back(q.Fields(0)->AsString());
        EXPECT_EQ(got, c.found) << c.value;
    }
    // A duplicate key that differs only in case or trailing blanks is a duplicate.
    EXPECT_THROW(db.Insert("tab_utenti", {{"c_utente", "rossi  "}}), data::EDatabaseError);
}

TEST_F(SqliteQuery, StarSortsBeforeDigitsAndLettersAndNullsFirst) {
    EXPECT_EQ(Column("SELECT c_utente FROM tab_utenti ORDER BY c_utente", "c_utente"),
              (std::vector<std::string>{"*", "10", "bianchi", "ROSSI", "Verdi"}));
    EXPECT_EQ(Column("SELECT c_utente FROM tab_utenti ORDER BY c_utente DESC", "c_utente"),
              (std::vector<std::string>{"Verdi", "ROSSI", "bianchi", "10", "*"}));
    EXPECT_EQ(Column("SELECT c_lingua FROM tab_utenti ORDER BY c_lingua", "c_lingua"),
              (std::vector<std::string>{"<null>", "*", "EN", "IT", "IT"}));
}

// The code collation with letters outside ASCII, as a case-insensitive, accent-sensitive collation
// of SQL Server compares them: each letter equal to itself in the other case and trailing blanks
// ignored, an accented letter not its base letter but sorted among its base letter's codes (after
// the same code with the base letter), before the next base letter; other alphabets folded alike. Each pair
// is compared in both orders, through the comparison operators, so that the index of the column and the
// collation of the expression agree.
TEST_F(SqliteQuery, CodesWithLettersOutsideAsciiCompareAsTheServersCollation) {
    struct Letter {
        const char* upper;
        const char* lower;
        const char* base;  // its base letter
        const char* after; // the next base letter
    };
    const Letter letters[] = {
        {"\xC3\x80", "\xC3\xA0", "A", "B"}, {"\xC3\x81", "\xC3\xA1", "A", "B"},
        {"\xC3\x84", "\xC3\xA4", "A", "B"}, {"\xC3\x87", "\xC3\xA7", "C", "D"},
        {"\xC3\x88", "\xC3\xA8", "E", "F"}, {"\xC3\x89", "\xC3\xA9", "E", "F"},
        {"\xC3\x8C", "\xC3\xAC", "I", "J"}, {"\xC3\x91", "\xC3\xB1", "N", "O"},
        {"\xC3\x92", "\xC3\xB2", "O", "P"}, {"\xC3\x96", "\xC3\xB6", "O", "P"},
        {"\xC3\x99", "\xC3\xB9", "U", "V"}, {"\xC3\x9C", "\xC3\xBC", "U", "V"},
        {"\xC5\xA0", "\xC5\xA1", "S", "T"}, {"\xC3\x9D", "\xC3\xBD", "Y", "Z"},
    };
    const auto compared = [&](const std::string& a, const std::string& b) {
        return db
            .Scalar("SELECT CASE WHEN '" + a + "' COLLATE KLCODE = '" + b + "' THEN '=' WHEN '" + a +
                    "' COLLATE KLCODE < '" + b + "' THEN '<' ELSE '>' END")
            .AsString();
    };
    const auto expect = [&](const std::string& a, const std::string& b, const char* order) {
        EXPECT_EQ(compared(a, b), order) << a << " " << b;
        const char* reverse = order[0] == '=' ? "=" : order[0] == '<' ? ">" : "<";
        EXPECT_EQ(compared(b, a), reverse) << b << " " << a;
    };
    for (const Letter& l : letters) {
        const std::string upper = l.upper, lower = l.lower, base = l.base, after = l.after;
        expect(upper + "X", lower + "x", "=");
        expect(upper + "X  ", lower + "x", "=");
        expect(upper, base, ">");
        expect(lower, base, ">");
        expect(upper + "A", base + "Z", "<");
        expect(upper + "A", base + "A", ">");
        expect(upper + "Z", after + "A", "<");
        expect(upper + "1", base + "1", ">");
    }
    expect("\xCE\xA9\xCE\x9C\xCE\x95\xCE\x93\xCE\x91", "\xCF\x89\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1",
           "=");                                         // ΩΜΕΓΑ ωμεγα
    expect("\xD0\xAF\xD0\x91", "\xD1\x8F\xD0\xB1", "="); // ЯБ яб
    expect("*", "\xC3\x89", "<");
    expect("9", "\xC3\x89", "<");

    // A column of codes: the index it keeps and the order a query asks agree.
    db.Exec("CREATE TABLE codici (c VARCHAR(20) COLLATE KLCODE PRIMARY KEY)");
    for (const char* code : {"ROVERE",
                             "\xC3\x89"
                             "BANO",
                             "EBANO", "BIANCO",
                             "M\xC3\x96"
                             "BEL60",
                             "MOBEL70", "ECRU", "*"})
        db.Insert("codici", {{"c", code}});
    EXPECT_EQ(Column("SELECT c FROM codici ORDER BY c", "c"),
              (std::vector<std::string>{"*", "BIANCO", "EBANO",
                                        "\xC3\x89"
                                        "BANO",
                                        "ECRU",
                                        "M\xC3\x96"
                                        "BEL60",
                                        "MOBEL70", "ROVERE"}));
    EXPECT_EQ(db.Count("codici", "c = 'm\xC3\xB6"
                                 "bel60 '"),
              1);
    EXPECT_EQ(db.Count("codici", "c = 'mobel60'"), 0);
    EXPECT_EQ(db.Scalar("SELECT MAX(c) FROM codici WHERE c < 'R'").AsString(), "MOBEL70");
    EXPECT_THROW(db.Insert("codici", {{"c", "\xC3\xA9"
                                            "bano "}}),
                 data::EDatabaseError)
        << "the same code";
}

// Each thread compares codes outside ASCII with a collator of its own: connections on several
// threads at once sort and find them as one connection alone does.
TEST_F(SqliteQuery, CodesOutsideAsciiSortAlikeOnConnectionsOfSeveralThreadsAtOnce) {
    const std::string ebano = std::string("\xC3\x89") + "BANO";   // ÉBANO
    const std::string ol = std::string("\xC3\x96") + "L";         // ÖL
    const std::string santal = std::string("\xC5\xA0") + "ANTAL"; // ŠANTAL
    db.Exec("CREATE TABLE codici (c VARCHAR(20) COLLATE KLCODE PRIMARY KEY)");
    for (const std::string& code : {std::string("ROVERE"), ebano, std::string("EBANO"), ol,
                                    std::string("OLMO"), santal, std::string("SAPELE")})
        db.Insert("codici", {{"c", code}});
    const std::string expected = "EBANO " + ebano + " " + ol + " OLMO ROVERE " + santal + " SAPELE";
    const std::string sorted = "SELECT group_concat(c, ' ') FROM (SELECT c FROM codici ORDER BY c)";
    ASSERT_EQ(db.Scalar(sorted).AsString(), expected);
    const std::string sql = "SELECT (" + sorted + ") AS v, (SELECT COUNT(*) FROM codici WHERE c = '" +
                            std::string("\xC3\xA9") + "bano ') AS n";
    std::vector<std::string> got(4);
    std::vector<std::thread> threads;
    for (std::string& result : got)
        threads.emplace_back([&] {
            std::unique_ptr<data::Connection> own = db.Connect();
            data::Query query;
            query.SetConnection(own.get());
            query.SQL.SetText(sql);
            for (int round = 0; round < 50 && result.empty(); ++round) {
                query.Open();
                const std::string v =
                    query.FieldByName("v")->AsString() + " " + query.FieldByName("n")->AsString();
                query.Close();
                if (v != expected + " 1") result = v;
            }
            if (result.empty()) result = "alike";
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& result : got)
        EXPECT_EQ(result, "alike");
}

TEST_F(SqliteQuery, TextsComeBackRightTrimmedWhenTheDatasetAsks) {
    db.Exec("UPDATE tab_utenti SET ds_utente = '  Mario Rossi   ' WHERE c_utente = 'ROSSI'");
    q.TrimVarChar = true;
    EXPECT_EQ(Column("SELECT ds_utente FROM tab_utenti WHERE c_utente = 'ROSSI'", "ds_utente"),
              (std::vector<std::string>{"  Mario Rossi"}));
    q.TrimVarChar = false;
    EXPECT_EQ(Column("SELECT ds_utente FROM tab_utenti WHERE c_utente = 'ROSSI'", "ds_utente"),
              (std::vector<std::string>{"  Mario Rossi   "}));
}

TEST_F(SqliteQuery, UpdateFromAsSqlServerRunsIt) {
    db.Exec("CREATE TABLE gruppi (c_gruppo VARCHAR(20) COLLATE KLCODE PRIMARY KEY, n_ultimo INT, ds "
            "VARCHAR(20))");
    db.Exec("INSERT INTO gruppi VALUES ('G1', 0, NULL), ('G2', 0, NULL), ('G3', 0, NULL)");
    // Comma list with the target aliased.
    q.SQL.SetText(
        "UPDATE G SET n_ultimo = :n FROM tab_utenti U, gruppi G WHERE U.c_gruppo_utenti = G.c_gruppo "
        "and U.c_utente = :u");
    q.ParamByName("n")->SetAsInteger(7);
    q.ParamByName("u")->SetAsString("bianchi");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(db.Scalar("SELECT n_ultimo FROM gruppi WHERE c_gruppo = 'G2'"), Variant(7));
    // Join chain with a LEFT JOIN whose condition refers to the target.
    q.SQL.SetText(
        "UPDATE A SET A.ds = C.c_lingua FROM gruppi A INNER JOIN tab_utenti B ON B.c_gruppo_utenti = "
        "A.c_gruppo LEFT JOIN tab_utenti C ON C.c_utente = B.c_utente AND C.c_lingua = 'IT' "
        "WHERE A.c_gruppo = :g");
    q.ParamByName("g")->SetAsString("G3");
    q.ExecSQL();
    EXPECT_EQ(db.Scalar("SELECT ds FROM gruppi WHERE c_gruppo = 'G3'"), Variant("IT"));
    EXPECT_TRUE(db.Scalar("SELECT ds FROM gruppi WHERE c_gruppo = 'G1'").IsNull());
}

TEST_F(SqliteQuery, FieldKindsAlsoForAnEmptyResult) {
    db.Exec(
        "CREATE TABLE tipi (s VARCHAR(10), w NVARCHAR(40), n INT, sm SMALLINT, t TINYINT, b BIGINT, f FLOAT, "
        "d DECIMAL(10,2), x BIT, dt DATETIME, m TEXT)");
    q.SQL.SetText("SELECT * FROM tipi");
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    using data::FieldType;
    std::vector<FieldType> expected{FieldType::String,   FieldType::WideString, FieldType::Integer,
                                    FieldType::Smallint, FieldType::Word,       FieldType::LargeInt,
                                    FieldType::Float,    FieldType::Float,      FieldType::Boolean,
                                    FieldType::DateTime, FieldType::Memo};
    ASSERT_EQ(q.FieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < q.FieldCount(); ++i)
        EXPECT_EQ(q.Fields(i)->DataType(), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(q.FieldByName("s")->Size(), 10);
    EXPECT_EQ(q.FieldByName("w")->Size(), 40);
    EXPECT_TRUE(q.FieldByName("s")->IsNull());
}

TEST_F(SqliteQuery, DatesTravelInOneCanonicalForm) {
    db.Exec("CREATE TABLE cambi (dt DATETIME, v FLOAT)");
    q.SQL.SetText("INSERT INTO cambi VALUES (:d, :v)");
    q.ParamByName("d")->SetAsDateTime(rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(10, 30, 0, 0));
    q.ParamByName("v")->SetAsFloat(1.25);
    q.ExecSQL();
    EXPECT_EQ(db.Count("cambi", "dt = '2024-03-01 10:30:00.000'"), 1); // stored as canonical text
    q.SQL.SetText("SELECT dt, v FROM cambi WHERE dt <= :d");
    q.ParamByName("d")->SetAsDateTime(rtl::EncodeDate(2024, 3, 2));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("dt")->AsDateTime(), rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(10, 30, 0, 0));
    q.Close();
    rtl::ScopedClock clock(rtl::EncodeDate(2025, 12, 31) + rtl::EncodeTime(23, 59, 58, 0));
    q.SQL.SetText(
        "SELECT GETDATE() AS oggi, YEAR(GETDATE()) AS a, MONTH (GETDATE()) AS m, DAY(GETDATE()) AS g");
    q.Open();
    EXPECT_EQ(q.FieldByName("oggi")->DataType(), data::FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("oggi")->AsDateTime(),
              rtl::EncodeDate(2025, 12, 31) + rtl::EncodeTime(23, 59, 58, 0));
    EXPECT_EQ(q.FieldByName("a")->AsInteger(), 2025);
    EXPECT_EQ(q.FieldByName("m")->AsInteger(), 12);
    EXPECT_EQ(q.FieldByName("g")->AsInteger(), 31);
}

// T-SQL's CURRENT_TIMESTAMP is GETDATE(): the local time, to the millisecond, a date.
TEST_F(SqliteQuery, CurrentTimestampIsTheLocalTimeGetDateGives) {
    const rtl::TDateTime now = rtl::EncodeDate(2026, 1, 15) + rtl::EncodeTime(10, 30, 15, 250);
    rtl::ScopedClock clock(now);
    q.SQL.SetText(
        "SELECT CURRENT_TIMESTAMP AS adesso, DATEDIFF(millisecond, CURRENT_TIMESTAMP, GETDATE()) AS scarto");
    q.Open();
    EXPECT_EQ(q.FieldByName("adesso")->DataType(), data::FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("adesso")->AsDateTime(), now);
    EXPECT_EQ(q.FieldByName("scarto")->AsInteger(), 0);
}

// GETDATE is a datetime: the clock's time in the three-hundredths of a second a datetime holds.
TEST_F(SqliteQuery, GetDateIsTheClocksTimeInADatetimesThreeHundredthsOfASecond) {
    const struct {
        int ms;
        rtl::TDateTime held;
    } cases[] = {
        {1, rtl::EncodeDate(2026, 1, 15) + rtl::EncodeTime(10, 30, 15, 0)},
        {5, rtl::EncodeDate(2026, 1, 15) + rtl::EncodeTime(10, 30, 15, 7)},
        {436, rtl::EncodeDate(2026, 1, 15) + rtl::EncodeTime(10, 30, 15, 437)},
        {250, rtl::EncodeDate(2026, 1, 15) + rtl::EncodeTime(10, 30, 15, 250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        rtl::ScopedClock clock(rtl::EncodeDate(2026, 1, 15) + rtl::EncodeTime(10, 30, 15, c.ms));
        q.SQL.SetText("SELECT GETDATE() AS adesso");
        q.Open();
        EXPECT_EQ(q.FieldByName("adesso")->AsDateTime(), c.held);
        q.Close();
    }
    rtl::ScopedClock lastMoment(rtl::EncodeDate(2026, 12, 31) + rtl::EncodeTime(23, 59, 59, 999));
    q.SQL.SetText("SELECT GETDATE() AS adesso");
    q.Open();
    EXPECT_EQ(q.FieldByName("adesso")->AsDateTime(), rtl::EncodeDate(2027, 1, 1));
}

TEST_F(SqliteQuery, SqlServerFunctions) {
    struct Case {
        const char* expr;
        Variant value;
    } cases[] = {
        {"patindex('%2000%', substring(@@version, 1, 26))", Variant(int32_t{0})},
        {"patindex('%b_d%', 'abcde')", Variant(int32_t{2})},
        // The first place the pattern after its first run matches from, its later runs taking in the rest.
        {"patindex('%b%d', 'abcbxd')", Variant(int32_t{2})},
        {"patindex('%[0-9]%x', 'ab12ax')", Variant(int32_t{3})},
        {"patindex('%c', 'abcbc')", Variant(int32_t{5})},
        {"patindex('%x%y%', 'abxcxy')", Variant(int32_t{3})},
        {"patindex('%x%y%', 'abxcx')", Variant(int32_t{0})},
        // A long text where no place matches is read in one pass, not once from each place.
        {"patindex('%a%z%', replace(hex(zeroblob(200000)), '0', 'a'))", Variant(int32_t{0})},
        {"len('ab  ')", Variant(int32_t{2})},
        {"charindex('C', 'abcabc', 4)", Variant(int32_t{6})},
        {"LEFT('abcdef', 2)", Variant("ab")},
        {"CONVERT(varchar(10), CAST('2024-02-29' AS datetime), 103)", Variant("29/02/2024")},
        {"CONVERT(int, '42')", Variant(int32_t{42})},
        {"CONVERT(decimal(28,10), 1.5)", Variant(1.5)},
        {"DATEADD(day, 1, '2024-02-28')", Variant::FromDate(rtl::EncodeDate(2024, 2, 29))},
        {"DATEDIFF(month, '2024-01-31', '2024-03-01')", Variant(int32_t{2})},
        // A number converted to a date: days from 1900-01-01, as SQL Server converts it.
        {"CAST(45000 AS DATETIME)", Variant::FromDate(rtl::EncodeDate(2023, 3, 17))},
        {"CONVERT(datetime, -0.5)", Variant::FromDate(rtl::ComposeDateTime(rtl::EncodeDate(1899, 12, 31),
                                                                           rtl::EncodeTime(12, 0, 0, 0)))},
        {"YEAR(0)", Variant(int32_t{1900})},
        {"DATEDIFF(day, 0, '1900-01-02')", Variant(int32_t{1})},
        {"DATEDIFF(quarter, '2024-01-01', '2024-12-31')", Variant(int32_t{3})},
        {"DATEADD(quarter, 1, '20240131 10:00')",
         Variant::FromDate(rtl::ComposeDateTime(rtl::EncodeDate(2024, 4, 30), rtl::EncodeTime(10, 0, 0, 0)))},
        {"2 + 3 * 4 - 10 / 5 % 3", Variant(int32_t{12})},
        {"CASE WHEN 1 + 1 = 2 THEN 'x' + 'y' END + 'z'", Variant("xyz")},
        {"ROUND(155.5, -2) + ROUND(1.25, 1)", Variant(201.3)},
        // T-SQL's third argument: not 0 truncates, towards zero.
        {"ROUND(2.345, 2, 1)", Variant(2.34)},
        {"ROUND(1.15, 2, 1)", Variant(1.15)},
        {"ROUND(-2.345, 1, -3)", Variant(-2.3)},
        {"ROUND(129.9, 0, 1)", Variant(129.0)},
        {"ROUND(-129.9, -1, 1)", Variant(-120.0)},
        {"ROUND(129, -1, 1)", Variant(int32_t{120})},
        {"ROUND(125, -1, 0)", Variant(int32_t{130})},
        {"ROUND(2.345, 2, '1')", Variant(2.34)},
        {"ROUND('2.345', 2, 0.5)", Variant(2.35)},
        {"CONVERT(bit, 5) + CAST('false' AS bit)", Variant(int32_t{1})},
        {"CONVERT(tinyint, '255') + CAST(2.9 AS smallint)", Variant(int32_t{257})},
    };
    for (const auto& c : cases) {
        q.Close();
        q.SQL.SetText(std::string("SELECT ") + c.expr + " AS v");
        q.Open();
        EXPECT_EQ(q.Fields(0)->Value(), c.value) << c.expr;
    }
}

// DATEADD to a date before year 1 or after year 9999 fails the statement with SQL Server's overflow
// error, whatever the unit it adds; the connection runs the next statement as before.
TEST_F(SqliteQuery, DateAddBeyondTheYearsOfADateFailsWithTheOverflowError) {
    static const std::string moved = "Adding a value to a 'datetime' column caused an overflow.";
    // A number of days beyond those years is no date to move.
    static const std::string noDate =
        "Arithmetic overflow error converting expression to data type datetime.";
    const struct {
        const char* expr;
        const std::string& error;
    } cases[] = {
        {"DATEADD(month, 1, '9999-12-31')", moved},
        {"DATEADD(year, 1, '9999-06-01')", moved},
        {"DATEADD(quarter, 1, '9999-12-01 10:00')", moved},
        {"DATEADD(month, -1, '0001-01-31')", moved},
        {"DATEADD(yy, -1, '00010601')", moved},
        {"DATEADD(day, 1, '9999-12-31 23:00')", moved},
        {"DATEADD(week, -1, '0001-01-03')", moved},
        {"DATEADD(hour, 1, '9999-12-31 23:00')", moved},
        {"DATEADD(minute, -1, '0001-01-01')", moved},
        {"DATEADD(second, 1, '9999-12-31 23:59:59')", moved},
        {"DATEADD(ms, -1, '0001-01-01')", moved},
        {"DATEADD(month, 1, 1e300)", noDate},
        {"DATEADD(day, 1, -1e300)", noDate},
        {"DATEDIFF(day, 0, 1e300)", noDate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        q.Close();
        q.SQL.SetText(std::string("SELECT ") + c.expr + " AS v");
        try {
            q.Open();
            ADD_FAILURE() << "no error; " << q.Fields(0)->AsString();
        } catch (const data::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        q.Close();
        q.SQL.SetText("SELECT DATEADD(month, 1, '9999-11-30') AS v");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsDateTime(), rtl::EncodeDate(9999, 12, 30));
        EXPECT_EQ(Column("SELECT COUNT(*) AS n FROM tab_utenti", "n"), std::vector<std::string>{"5"});
    }
}

TEST_F(SqliteQuery, PersistentFieldsBindByNameAndKeepTheirAddress) {
    data::Field* lang = q.CreateField<data::StringField>("c_lingua");
    data::Field* user = q.CreateField<data::StringField>("C_UTENTE");
    q.SQL.SetText("SELECT c_utente, c_gruppo_utenti, c_lingua FROM tab_utenti WHERE c_utente = :u");
    q.ParamByName("u")->SetAsString("rossi");
    q.Open();
    EXPECT_EQ(q.FieldCount(), 2); // extra columns are ignored
    EXPECT_EQ(user->AsString(), "ROSSI");
    EXPECT_EQ(lang->AsString(), "IT");
    q.Close();
    q.ParamByName("u")->SetAsString("bianchi");
    q.Open();
    EXPECT_EQ(q.FieldByName("c_utente"), user);
    EXPECT_EQ(user->AsString(), "bianchi");
    EXPECT_THROW(q.CreateField<data::IntegerField>("c_gruppo_utenti"), data::EDatasetError)
        << "only when closed";
}

TEST_F(SqliteQuery, PersistentFieldMissingOrOfAnotherKindFailsOpen) {
    {
        data::Query missing;
        missing.SetConnection(conn.get());
        missing.CreateField<data::StringField>("nope");
        missing.SQL.SetText("SELECT c_utente FROM tab_utenti");
        EXPECT_THROW(missing.Open(), data::EDatasetError);
        EXPECT_FALSE(missing.Active());
    }
    struct Case {
        const char* column;
        std::unique_ptr<data::Field> field;
        bool ok;
    };
    std::vector<Case> cases;
    cases.push_back({"c_utente", std::make_unique<data::IntegerField>(), false});
    cases.push_back({"c_utente", std::make_unique<data::WideStringField>(), false});
    cases.push_back({"c_messaggio", std::make_unique<data::FloatField>(), true});
    cases.push_back({"c_messaggio", std::make_unique<data::StringField>(), false});
    cases.push_back({"c_messaggio", std::make_unique<data::LargeintField>(), true});
    db.Insert("tab_messaggi", {{"c_lingua", "*"}, {"c_messaggio", 1}});
    for (auto& c : cases) {
        data::Query t;
        t.SetConnection(conn.get());
        t.AddField(std::move(c.field), c.column);
        t.SQL.SetText("SELECT u.c_utente, m.c_messaggio FROM tab_utenti u, tab_messaggi m");
        if (c.ok)
            EXPECT_NO_THROW(t.Open()) << c.column;
        else
            EXPECT_THROW(t.Open(), data::EDatasetError) << c.column;
    }
}

TEST_F(SqliteQuery, TheEnginesTemporaryTablesAreKeptInMemoryOnTheConnectionAlone) {
    // The value lists and other temporary tables of a statement live in memory on the system's
    // connections; another user of the engine in the same process keeps its own setting.
    EXPECT_EQ(Column("PRAGMA temp_store", "temp_store"), std::vector<std::string>{"2"});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.Path().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA temp_store", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0) << "the engine's default";
    sqlite3_finalize(st);
    sqlite3_close(other);
    // A statement whose IN list drives an index still gives its rows.
    EXPECT_EQ(
        Column("SELECT c_utente FROM tab_utenti WHERE c_utente IN ('ROSSI', 'Verdi', '10') ORDER BY c_utente",
               "c_utente"),
        (std::vector<std::string>{"10", "ROSSI", "Verdi"}));
}

// A date written by a caller's statement (the pass-through's) into a date column of the schema is
// stored in the canonical form: a text as SQL Server reads a text into a date (whatever the column's
// affinity would make of it: '270101' is no number of days), a number as a number of days from
// 1900-01-01 (2027 is no year); one that is no date fails the statement naming the column, and
// nothing is written. What reads each value runs inside the statement: one statement reaches the
// engine.
TEST_F(SqliteQuery, ADateACallerWritesIntoADateColumnIsStoredInTheCanonicalForm) {
    const auto asCaller = [this](const std::string& text) {
        data::Command command;
        command.text = text;
        command.wantRows = false;
        command.callersText = true;
        conn->Execute(command);
    };
    const struct {
        const char* literal;
        const char* stored;
    } cases[] = {
        {"'20270101'", "2027-01-01 00:00:00.000"},
        {"'2026-12-31'", "2026-12-31 00:00:00.000"},
        {"'20261231 9:05'", "2026-12-31 09:05:00.000"},
        {"'2026-12-31T23:59:59.5'", "2026-12-31 23:59:59.500"},
        {"'2026-12-31 23:59:59.997'", "2026-12-31 23:59:59.997"},
        // A number of days from 1900-01-01, as SQL Server converts a number to a date.
        {"45000.5", "2023-03-17 12:00:00.000"},
        {"45000", "2023-03-17 00:00:00.000"},
        {"-1.25", "1899-12-30 18:00:00.000"},
        {"2027", "1905-07-21 00:00:00.000"},
        {"'2027'", "2027-01-01 00:00:00.000"}, // a year alone: its first day
        // Six digits: yymmdd, the years 1950 to 2049.
        {"'270101'", "2027-01-01 00:00:00.000"},
        {"'491231 10:00'", "2049-12-31 10:00:00.000"},
        {"'500101'", "1950-01-01 00:00:00.000"},
        // No date: 1900-01-01.
        {"''", "1900-01-01 00:00:00.000"},
        {"'10:30'", "1900-01-01 10:30:00.000"},
        // AM and PM; milliseconds after a colon, held in the three-hundredths of a second of a
        // datetime.
        {"'20261231 10:30 PM'", "2026-12-31 22:30:00.000"},
        {"'2026-12-31 12:00:00:5AM'", "2026-12-31 00:00:00.007"},
        {"'4 pm'", "1900-01-01 16:00:00.000"},
        {"NULL", nullptr},
    };
    int dates = 0;
    for (const auto& c : cases)
        dates += c.stored != nullptr ? 1 : 0;
    int build = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        ++build;
        conn->ResetStatementCount();
        asCaller(
            "INSERT INTO versioni (c_main, c_minor, c_maint, c_build, dt_aggiornamento) VALUES (1, 0, 0, " +
            std::to_string(build) + ", " + c.literal + ")");
        EXPECT_EQ(conn->EngineStatementCount(), 1u);
        const std::string where = "c_main = 1 AND c_build = " + std::to_string(build);
        // As the engine holds it (SQLite's own operators).
        EXPECT_EQ(
            Column("SELECT typeof(dt_aggiornamento) || ' ' || dt_aggiornamento AS d FROM versioni WHERE " +
                       where,
                   "d"),
            std::vector<std::string>{c.stored ? std::string("text ") + c.stored : "<null>"});
        asCaller("UPDATE versioni SET dt_aggiornamento = NULL WHERE " + where);
        asCaller("UPDATE versioni SET dt_aggiornamento = " + std::string(c.literal) + " WHERE " + where);
        EXPECT_EQ(
            db.Count("versioni", where + " AND dt_aggiornamento IS " +
                                     (c.stored ? "'" + std::string(c.stored) + "'" : std::string("NULL"))),
            1);
    }
    // Texts SQL Server reads as no date (five digits, a decimal point, a sign, a time after
    // unseparated digits, a PM of hour 0), days that do not exist, numbers beyond the years.
    for (const char* wrong : {"'domani'", "'2026-02-29'", "'20261301'", "'2026-12-31 10'", "'46371'", "'1.5'",
                              "'+20261217'", "'20261217T10:00:00'", "'0 PM'", "20261232", "1e300"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(
            try {
                asCaller("UPDATE versioni SET dt_aggiornamento = " + std::string(wrong) +
                         " WHERE c_main = 1");
            } catch (const data::EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find("column 'dt_aggiornamento' of table 'versioni'"),
                          std::string::npos)
                    << e.what();
                throw;
            },
            data::EDatabaseError);
        EXPECT_EQ(db.Count("versioni", "c_main = 1 AND dt_aggiornamento IS NOT NULL"), dates);
    }
}

// A number a date column holds (in a database made before a caller's dates were stored in one form,
// the number the caller wrote) is one day however it is read: a field of the library's queries
// reads the day the engine's functions read, a number of days from 1900-01-01 (46371 is
// 2026-12-17, where the platform's own count of days would make it 2026-12-15). A number that is no day keeps
// its value, so that whoever refuses it names it.
TEST_F(SqliteQuery, ANumberADateColumnHoldsIsOneDayForTheFieldsAndTheFunctions) {
    const struct {
        const char* stored;
        double day; // the day it is (rtl::TDateTime); NaN: none
    } cases[] = {
        {"46371", rtl::EncodeDate(2026, 12, 17)},
        {"46370.75", rtl::ComposeDateTime(rtl::EncodeDate(2026, 12, 16), rtl::EncodeTime(18, 0, 0, 0))},
        {"2026", rtl::EncodeDate(1905, 7, 20)},
        {"-1", rtl::EncodeDate(1899, 12, 31)},
        {"1e9", 1e9},
    };
    int build = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ++build;
        // Written by the library's own connection, which stores what it is given as it is.
        conn->ExecSQL(
            "INSERT INTO versioni (c_main, c_minor, c_maint, c_build, dt_aggiornamento) VALUES (2, 0, "
            "0, " +
            std::to_string(build) + ", " + c.stored + ")");
        q.Close();
        q.SQL.SetText("SELECT dt_aggiornamento, typeof(dt_aggiornamento) AS t FROM versioni WHERE c_main = 2 "
                      "AND c_build = " +
                      std::to_string(build));
        q.Open();
        ASSERT_NE(q.FieldByName("t")->AsString(), "text");
        EXPECT_EQ(q.FieldByName("dt_aggiornamento")->AsDateTime(), c.day);
        if (!rtl::IsValidDateTime(c.day)) continue;
        int year = 0, month = 0, day = 0;
        rtl::DecodeDate(c.day, year, month, day);
        q.Close();
        q.SQL.SetText(
            "SELECT DAY(dt_aggiornamento) AS g, CAST(dt_aggiornamento AS DATETIME) AS c, DATEADD(day, "
            "0, dt_aggiornamento) AS a FROM versioni WHERE c_main = 2 AND c_build = " +
            std::to_string(build));
        q.Open();
        EXPECT_EQ(q.FieldByName("g")->AsInteger(), day);
        EXPECT_EQ(q.FieldByName("c")->AsDateTime(), c.day);
        EXPECT_EQ(q.FieldByName("a")->AsDateTime(), c.day);
    }
}

TEST_F(SqliteQuery, StatementCounterCountsWhatReachesTheDatabase) {
    conn->ResetStatementCount();
    q.SQL.SetText("SELECT c_utente FROM tab_utenti");
    q.Open();
    q.First();
    q.Locate("c_utente", Variant("ROSSI"));
    q.Close();
    q.Open();
    conn->ExecSQL("UPDATE tab_utenti SET ds_utente = 'x'");
    EXPECT_EQ(conn->StatementCount(), 3u);
}

} // namespace

namespace {

TEST_F(SqliteQuery, RepeatedColumnNamesAndUntypedEmptyColumns) {
    q.SQL.SetText(
        "SELECT u.c_utente, v.c_utente, v.c_utente FROM tab_utenti u, tab_utenti v WHERE u.c_utente = '*' "
        "AND v.c_utente = '10'");
    q.Open();
    EXPECT_EQ(q.GetFieldNames(), (std::vector<std::string>{"c_utente", "c_utente_1", "c_utente_2"}));
    EXPECT_EQ(q.FieldByName("c_utente_1")->AsString(), "10");
    q.Close();
    // An expression column without rows has no kind yet: a typed persistent field reads it.
    data::Query m;
    m.SetConnection(conn.get());
    data::Field* n = m.CreateField<data::IntegerField>("n");
    m.SQL.SetText("SELECT MAX(c_messaggio) + 1 AS n FROM tab_messaggi");
    m.Open();
    EXPECT_TRUE(n->IsNull());
}

} // namespace

// ---------------------------------------------------------------- records handed over one at a time

// Every record as "field=value" texts ("<null>" for NULL), read through Open or ForEachRecord.
std::vector<std::string> Opened(data::Query& q) {
    std::vector<std::string> out;
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        for (int i = 0; i < q.FieldCount(); ++i)
            out.push_back(q.Fields(i)->FieldName() + "=" +
                          (q.Fields(i)->IsNull() ? "<null>" : q.Fields(i)->AsString()));
    q.Close();
    return out;
}
std::vector<std::string> Streamed(data::Query& q) {
    std::vector<std::string> out;
    q.ForEachRecord(nullptr, [&] {
        for (int i = 0; i < q.FieldCount(); ++i)
            out.push_back(q.Fields(i)->FieldName() + "=" +
                          (q.Fields(i)->IsNull() ? "<null>" : q.Fields(i)->AsString()));
    });
    return out;
}

TEST_F(SqliteQuery, RecordsHandedOverOneAtATimeReadAsOpenReadsThem) {
    db.Exec("UPDATE tab_utenti SET ds_utente = 'Mario Rossi   ' WHERE c_utente = 'ROSSI'");
    q.TrimVarChar = true;
    // Columns of the table, read as the engine steps, then expressions whose kinds come from their
    // values (those rows are read whole and handed over after).
    for (const char* columns :
         {"c_utente, ds_utente, c_lingua", "c_utente, length(c_utente) AS n, c_utente || '!' AS x"}) {
        q.SQL.SetText(std::string("SELECT ") + columns +
                      " FROM tab_utenti WHERE c_gruppo_utenti <> :g ORDER BY c_utente");
        q.ParamByName("g")->SetAsString("G3");
        const std::vector<std::string> opened = Opened(q);
        ASSERT_EQ(opened.size(), 12u) << columns;
        EXPECT_EQ(Streamed(q), opened) << columns;
        EXPECT_FALSE(q.Active());
    }
    // A filter lets through the records it keeps; the fields are bound when `bound` runs.
    q.SQL.SetText("SELECT c_utente, c_lingua FROM tab_utenti");
    q.SetFilter("c_lingua = 'IT'");
    q.SetFiltered(true);
    std::vector<std::string> users;
    data::Field* user = nullptr;
    q.ForEachRecord([&] { user = q.FieldByName("c_utente"); }, [&] { users.push_back(user->AsString()); });
    EXPECT_EQ(users, (std::vector<std::string>{"ROSSI", "10"}));
    // A text the dialect runs as a batch is handed over the same way.
    q.SetFiltered(false);
    q.SQL.SetText("DECLARE @g varchar(10)\nSET @g = 'G2'\n"
                  "SELECT c_utente FROM tab_utenti WHERE c_gruppo_utenti = @g ORDER BY c_utente");
    EXPECT_EQ(Streamed(q), Opened(q));
    EXPECT_EQ(Streamed(q).size(), 2u);
}

TEST_F(SqliteQuery, AFailureAmidTheRecordsEndsTheReadAndLeavesTheConnectionReady) {
    q.SQL.SetText("SELECT c_utente, c_lingua FROM tab_utenti WHERE c_utente <> CASE WHEN c_utente = :rotto "
                  "THEN abs(-9223372036854775803 - length(c_utente)) ELSE '' END ORDER BY c_utente");
    q.ParamByName("rotto")->SetAsString("ROSSI");
    // The engine fails on the fourth row: the three before it were handed over, the query is closed.
    std::vector<std::string> users;
    EXPECT_THROW(q.ForEachRecord(nullptr, [&] { users.push_back(q.Fields(0)->AsString()); }),
                 data::EDatabaseError);
    EXPECT_EQ(users, (std::vector<std::string>{"*", "10", "bianchi"}));
    EXPECT_FALSE(q.Active());
    // The caller's record fails: the statement is let go all the same.
    q.ParamByName("rotto")->SetAsString("nessuno");
    int seen = 0;
    EXPECT_THROW(q.ForEachRecord(nullptr,
                                 [&] {
                                     if (++seen == 2) throw std::runtime_error("the record cannot be kept");
                                 }),
                 std::runtime_error);
    EXPECT_FALSE(q.Active());
    // The same statement runs again at once, through Open and through ForEachRecord.
    EXPECT_EQ(Streamed(q), Opened(q));
    EXPECT_EQ(Streamed(q).size(), 10u);
}

// A computed column takes its kind from its values, so its rows are read whole before the first
// record is handed over; with its kind declared, the records come as the engine reads the rows
// (a failure on the fourth row then comes after three records).
TEST_F(SqliteQuery, ComputedColumnsOfDeclaredKindsLetTheRecordsComeAsTheEngineReadsThem) {
    q.SQL.SetText("SELECT c_utente, length(c_utente) AS n FROM tab_utenti WHERE c_utente <> CASE WHEN "
                  "c_utente = :rotto THEN abs(-9223372036854775803 - length(c_utente)) ELSE '' END ORDER BY "
                  "c_utente");
    q.ParamByName("rotto")->SetAsString("ROSSI");
    std::vector<std::string> users;
    const auto read = [&] { users.push_back(q.Fields(0)->AsString() + "/" + q.Fields(1)->AsString()); };
    EXPECT_THROW(q.ForEachRecord(nullptr, read), data::EDatabaseError);
    EXPECT_TRUE(users.empty());
    q.DeclareColumn("N", data::FieldType::Integer); // names ignore case
    EXPECT_THROW(q.ForEachRecord(nullptr, read), data::EDatabaseError);
    EXPECT_EQ(users, (std::vector<std::string>{"*/1", "10/2", "bianchi/7"}));
    EXPECT_FALSE(q.Active());
    // The declared kind holds at Open as well: a record reads the same either way.
    q.ParamByName("rotto")->SetAsString("nessuno");
    EXPECT_EQ(Streamed(q), Opened(q));
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->DataType(), data::FieldType::Integer);
    // A kind declared again between two runs holds from the next run on.
    q.Close();
    q.DeclareColumn("n", data::FieldType::Float);
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->DataType(), data::FieldType::Float);
    EXPECT_DOUBLE_EQ(q.FieldByName("n")->AsFloat(), 1.0);
}

// A query keeps what its first run found (the translated text, where each parameter's value is,
// the prepared statement) for the runs after it. Whatever that relied on may change between two
// runs: the parameter list, the connection, the statements the connection keeps, the dialect's
// overrides. Each run must still run the query's text with its parameters as they are then.
TEST_F(SqliteQuery, ARunAgainFollowsWhatChangedSinceTheLastRun) {
    const std::string text = "SELECT c_utente FROM tab_utenti WHERE c_gruppo_utenti = :g ORDER BY c_utente";
    q.SQL.SetText(text);
    q.ParamByName("g")->SetAsString("G2");
    EXPECT_EQ(Column(text, "c_utente"), (std::vector<std::string>{"bianchi", "Verdi"}));
    // The parameter list emptied: the query fails as a query without the parameter does.
    q.Close();
    q.Params().Clear();
    try {
        q.Open();
        ADD_FAILURE() << "a query without its parameter ran";
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "Must declare the scalar variable \"@g\".");
    }
    // ... and given a new one, it takes that one's value.
    q.Params().Add("g")->SetAsString("G3");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsString(), "10");
    // The connection closed and opened again: its statements are new ones.
    q.Close();
    conn->Close();
    conn->Open();
    q.ParamByName("g")->SetAsString("G1");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    // Another connection to the same file, then the first again.
    auto other = db.Connect();
    q.Close();
    q.SetConnection(other.get());
    q.ParamByName("g")->SetAsString("G2");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();
    q.SetConnection(conn.get());
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields(0)->AsString(), "bianchi");
    // So many other statements ran that the connection let the query's statement go.
    data::Query others;
    others.SetConnection(conn.get());
    for (int i = 0; i < 600; ++i) {
        others.Close();
        others.SQL.SetText("SELECT " + std::to_string(i) + " AS n");
        others.Open();
        ASSERT_EQ(others.Fields(0)->AsInteger(), i);
    }
    q.Close();
    q.ParamByName("g")->SetAsString("G3");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsString(), "10");
}

// A connection parses each text once for all the queries made on it, and keeps the names of a
// bounded number of texts of a bounded length in all. A query made anew for a text has the
// parameters of that very text, spelt as the text spells them, in its order, also once the
// connection let the text go.
TEST_F(SqliteQuery, AQueryMadeAnewForATextHasThatTextsParameters) {
    const auto names = [&](const std::string& text) {
        data::Query fresh;
        fresh.SetConnection(conn.get());
        fresh.SQL.SetText(text);
        std::vector<std::string> out;
        for (int i = 0; i < fresh.ParamCount(); ++i)
            out.push_back(fresh.Params()[i]->Name());
        return out;
    };
    const std::string text =
        "SELECT c_utente FROM tab_utenti WHERE c_gruppo_utenti = :g AND c_utente <> :u ORDER BY c_utente";
    const std::string spelt = "SELECT :U AS u, :g AS g";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "parsed" : "kept");
        EXPECT_EQ(names(text), (std::vector<std::string>{"g", "u"}));
        EXPECT_EQ(names(spelt), (std::vector<std::string>{"U", "g"}));
        EXPECT_EQ(names("select :u as u, :G as g"), (std::vector<std::string>{"u", "G"}));
        EXPECT_EQ(names("SELECT 1 AS n"), std::vector<std::string>{});
    }
    // Texts made one after another, each run once, as a search builds its conditions.
    const size_t kept = data::Connection::kParsedTexts;
    data::Query query;
    query.SetConnection(conn.get());
    for (size_t i = 0; i < kept + 10; ++i) {
        query.Close();
        query.SQL.SetText("SELECT :n" + std::to_string(i) + " AS n");
        query.Params()[0]->SetAsInteger(static_cast<int32_t>(i));
        query.Open();
        ASSERT_EQ(query.Fields(0)->AsInteger(), static_cast<int32_t>(i));
        ASSERT_LE(conn->ParsedTextCount(), kept);
    }
    // Texts as long as a caller may send: the connection keeps at most kParsedChars characters of
    // them (here two or three texts at a time), and a longer text is parsed for each query and
    // never kept.
    const size_t chars = data::Connection::kParsedChars;
    const std::string pad(chars / 3, 'x');
    for (size_t i = 0; i < 8; ++i) {
        const std::string name = "n" + std::to_string(i);
        ASSERT_EQ(names("SELECT :" + name + " AS n, '" + pad + "' AS pad"), std::vector<std::string>{name});
        ASSERT_LE(conn->ParsedTextChars(), chars);
        ASSERT_GE(conn->ParsedTextCount(), 1u);
    }
    const size_t keptChars = conn->ParsedTextChars();
    const std::string longer = "SELECT :big AS n, '" + std::string(chars, 'x') + "' AS pad";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(names(longer), std::vector<std::string>{"big"});
        EXPECT_EQ(conn->ParsedTextChars(), keptChars);
    }
    EXPECT_EQ(names(spelt), (std::vector<std::string>{"U", "g"}));
    q.SQL.SetText(text);
    q.ParamByName("g")->SetAsString("G2");
    q.ParamByName("u")->SetAsString("Verdi");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsString(), "bianchi");
}

// A statement whose text names thousands of codes (a list of the parts of one module) takes
// megabytes of the engine's memory once prepared: it gives its rows at every run and holds none of
// that memory once it ends, while statements of an ordinary size stay prepared for the next run.
TEST_F(SqliteQuery, AStatementOfAVeryLongListHoldsNoMemoryOnceItRan) {
    const auto righe = [&](const std::string& testo) { return Column(testo, "c_utente"); };
    const std::string breve = "SELECT c_utente FROM tab_utenti WHERE c_utente IN ('ROSSI', 'Verdi')";
    std::string lista = "'ROSSI'";
    for (int i = 0; i < 20000; ++i)
        lista += ", 'U" + std::to_string(i) + "'";
    const std::string lunga =
        "SELECT c_utente FROM tab_utenti WHERE c_utente IN (" + lista + ", 'Verdi') ORDER BY c_utente";
    // Read once, so that what the connection keeps of the table and the short text is there.
    EXPECT_EQ(righe(breve).size(), 2u);
    q.Close();
    const int64_t prima = data::sqlite::EngineMemoryOfThisThread();
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(righe(lunga), (std::vector<std::string>{"ROSSI", "Verdi"}));
        q.Close();
        EXPECT_LT(data::sqlite::EngineMemoryOfThisThread() - prima, 64 * 1024);
    }
    EXPECT_EQ(righe(breve).size(), 2u);
    q.Close();
    EXPECT_LT(data::sqlite::EngineMemoryOfThisThread() - prima, 64 * 1024);
}

// Statements of lists of a thousand codes, each run once (a module of its own each): the connection
// keeps them prepared up to 16 MB of the engine's memory in all, then lets the idle ones go; every
// run gives its rows.
TEST_F(SqliteQuery, TheStatementsKeptPreparedTakeABoundedMemory) {
    const auto testo = [](int PModulo) {
        std::string t = "SELECT c_utente FROM tab_utenti WHERE c_utente IN ('ROSSI'";
        for (int i = 0; i < 1000; ++i)
            t += ", 'M" + std::to_string(PModulo) + "_" + std::to_string(i) + "'";
        return t + ")";
    };
    EXPECT_EQ(Column("SELECT c_utente FROM tab_utenti WHERE c_utente = 'ROSSI'", "c_utente").size(), 1u);
    q.Close();
    const int64_t prima = data::sqlite::EngineMemoryOfThisThread();
    ASSERT_EQ(Column(testo(0), "c_utente"), std::vector<std::string>{"ROSSI"});
    q.Close();
    // What one such statement takes kept; enough of them to pass twice the bound.
    const int64_t una = data::sqlite::EngineMemoryOfThisThread() - prima;
    ASSERT_GT(una, 0);
    const int64_t limite = int64_t{16} << 20;
    const int moduli = static_cast<int>(2 * limite / una) + 2;
    for (int m = 1; m < moduli; ++m) {
        ASSERT_EQ(Column(testo(m), "c_utente"), std::vector<std::string>{"ROSSI"});
        q.Close();
        ASSERT_LE(data::sqlite::EngineMemoryOfThisThread() - prima, limite + una) << m;
    }
}

// The translations kept for the whole process take a bounded room: texts of a fifth of it each, run
// one after another, keep at most kPlannedTextChars characters of text; a text longer than
// kLongestPlannedText is translated at each run and never kept. Every run gives its rows.
TEST_F(SqliteQuery, TheTranslationsKeptForTheProcessTakeABoundedRoom) {
    using data::sqlite::SqliteEngine;
    const auto testo = [](int PModulo, size_t PCaratteri) {
        std::string t = "SELECT c_utente FROM tab_utenti WHERE c_utente IN ('ROSSI'";
        for (int i = 0; t.size() < PCaratteri; ++i)
            t += ", 'M" + std::to_string(PModulo) + "_" + std::to_string(i) + "'";
        return t + ")";
    };
    const size_t limite = SqliteEngine::kPlannedTextChars;
    for (int m = 0; m < 12; ++m) {
        ASSERT_EQ(Column(testo(m, limite / 5), "c_utente"), std::vector<std::string>{"ROSSI"});
        q.Close();
        ASSERT_LE(SqliteEngine::PlannedTextChars(), limite) << m;
    }
    const std::string lungo = testo(99, SqliteEngine::kLongestPlannedText + 1);
    for (int volta = 0; volta < 2; ++volta) {
        const size_t prima = SqliteEngine::PlannedTextChars();
        EXPECT_EQ(Column(lungo, "c_utente"), std::vector<std::string>{"ROSSI"});
        q.Close();
        EXPECT_EQ(SqliteEngine::PlannedTextChars(), prima);
    }
}

// An override registered for a query's text after its first run replaces the text from the next
// run on, as it would for a query that never ran.
TEST_F(SqliteQuery, ARunAgainTakesAnOverrideRegisteredSinceTheFirstRun) {
    const std::string text = "SELECT 'as written' AS v FROM tab_utenti WHERE c_utente = :u";
    q.SQL.SetText(text);
    q.ParamByName("u")->SetAsString("ROSSI");
    q.Open();
    ASSERT_EQ(q.Fields(0)->AsString(), "as written");
    q.Close();
    data::sqlite::RegisterOverride(text, "SELECT 'overridden' AS v FROM tab_utenti WHERE c_utente = :u");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsString(), "overridden");
}

// A text read once, as a load that copies every record reads it, is moved out of the record it
// came in; any other read copies it.
TEST_F(SqliteQuery, ATextTakenFromARecordReadOnceIsMovedOut) {
    q.SQL.SetText("SELECT c_utente, c_lingua FROM tab_utenti WHERE c_gruppo_utenti = 'G2' ORDER BY c_utente");
    std::vector<std::string> taken;
    q.ForEachRecord(nullptr, [&] {
        data::Field* user = q.Fields(0);
        taken.push_back(user->TakeAsString() + "/" + q.Fields(1)->AsString());
        EXPECT_TRUE(user->IsNull()); // taken: nothing is left to read twice
    });
    EXPECT_EQ(taken, (std::vector<std::string>{"bianchi/EN", "Verdi/"}));
    q.Open();
    EXPECT_EQ(q.Fields(0)->TakeAsString(), "bianchi");
    EXPECT_EQ(q.Fields(0)->AsString(), "bianchi");
}

// A run that binds every parameter leaves its values bound for the next run of the statement,
// which binds them all again. A text that reaches the same statement with fewer values (a "?1"
// written in the text itself, with no parameter) must not find the values of an earlier run,
// nor their texts freed since: what it does not bind reads NULL.
TEST_F(SqliteQuery, AMarkerNoParameterFillsReadsNullAfterAnotherQueryBoundIt) {
    {
        data::Query named;
        named.SetConnection(conn.get());
        named.SQL.SetText("SELECT :a AS v");
        named.ParamByName("a")->SetAsString(std::string(200, 'x'));
        named.Open();
        ASSERT_EQ(named.Fields(0)->AsString(), std::string(200, 'x'));
        named.Close();
    } // the query and the text it bound are gone
    q.SQL.SetText("SELECT ?1 AS v");
    q.Open();
    EXPECT_TRUE(q.Fields(0)->IsNull()) << q.Fields(0)->AsString();
}
