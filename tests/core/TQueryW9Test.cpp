// The system's dataset classes: defaults, the process-wide time-out, typed
// persistent fields, in-memory table copies.
#include "core/TQueryW9.h"
#include "core/KLCreaCampi.h"
#include "core/KLQueryTimeOut.h"
#include "core/TSQLW9.h"
#include "core/TStoredProcW9.h"
#include "core/TVirtualTableW9.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/DataError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using data::FieldType;
using rtl::Variant;

// Sets KLQueryTimeOut for the life of the object.
struct ScopedTimeOut {
    explicit ScopedTimeOut(int value) : saved(KLQueryTimeOut) { KLQueryTimeOut = value; }
    ~ScopedTimeOut() { KLQueryTimeOut = saved; }
    int saved;
};

TEST(KLQueryTimeOut, Is300WhenTheLibraryIsLoaded) {
    if (std::getenv("KELO_TIMEOUT_AT_LOAD")) {
        // Child process: nothing has run before this test.
        EXPECT_EQ(KLQueryTimeOut, 300);
        TQueryW9 q;
        EXPECT_EQ(q.CommandTimeout, 300);
        return;
    }
    std::string command = "KELO_TIMEOUT_AT_LOAD=1 /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_filter=KLQueryTimeOut.Is300WhenTheLibraryIsLoaded > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(KLQueryTimeOut, RaisedToTheLockTimeOut) {
    struct Case {
        int queryTimeOut, lockTimeOutMs, expected;
    } cases[] = {
        {300, 300000, 302}, // both defaults
        {0, 300000, 0},     // 0 is kept and never raised
        {600, 300000, 600}, // lock time-out shorter than the query time-out
        {60, 120000, 122},  // lock time-out longer
        {300, 299999, 300}, // one millisecond short
        {-1, 300000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeQueryTimeOut(c.queryTimeOut, c.lockTimeOutMs), c.expected)
            << c.queryTimeOut << " " << c.lockTimeOutMs;
}

TEST(KLQueryTimeOut, DatasetsTakeTheValueAtCreationAndKeepIt) {
    ScopedTimeOut t(302);
    TQueryW9 query;
    TStoredProcW9 proc;
    TSQLW9 statement;
    EXPECT_EQ(query.CommandTimeout, 302);
    EXPECT_EQ(proc.CommandTimeout, 302);
    EXPECT_EQ(statement.CommandTimeout, 302);
    KLQueryTimeOut = 45;
    EXPECT_EQ(query.CommandTimeout, 302);
    EXPECT_EQ(TQueryW9().CommandTimeout, 45);
    query.Loaded(); // re-applies the defaults
    EXPECT_EQ(query.CommandTimeout, 45);
}

TEST(TQueryW9, DefaultsOfTheSystemDatasets) {
    TQueryW9 q;
    EXPECT_TRUE(q.ReadOnly());
    EXPECT_TRUE(q.TrimFixedChar);
    EXPECT_TRUE(q.TrimVarChar);
    EXPECT_TRUE(q.GetFilterOptions().noPartialCompare);
    EXPECT_FALSE(q.GetFilterOptions().caseInsensitive);
    EXPECT_FALSE(q.InModificaDaDatiAziendali);
    EXPECT_FALSE(q.SnapshotActive);
    TStoredProcW9 sp;
    EXPECT_TRUE(sp.ReadOnly());
    EXPECT_TRUE(sp.TrimVarChar);
    EXPECT_EQ(sp.LimitazioneAccessoStored(), "");
    EXPECT_FALSE(sp.SnapshotActive);
}

TEST(TQueryW9, FixedWidthTextReadsTrimmedAndFiltersAreExact) {
    fixtures::TestDatabase db;
    db.Exec("CREATE TABLE fissi (c CHAR(10) COLLATE KLCODE, n INT)");
    db.Exec("INSERT INTO fissi VALUES ('AB        ', 1), ('ABC       ', 2), ('ab        ', 3)");
    auto conn = db.Connect();
    TQueryW9 q;
    q.SetConnection(conn.get());
    q.SQL.Add("SELECT c, n FROM fissi ORDER BY n");
    q.Open();
    EXPECT_EQ(q.FieldByName("c")->AsString(), "AB");
    EXPECT_EQ(q.FieldByName("c")->Size(), 10);
    q.SetFilter("c = 'AB*'");
    q.SetFiltered(true);
    EXPECT_EQ(q.RecordCount(), 0); // no partial compare
    q.SetFilter("c = 'ab'");
    EXPECT_EQ(q.RecordCount(), 1); // case-sensitive
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 3);
    EXPECT_THROW(q.Edit(), data::EDatasetError); // read-only
}

TEST(KLCreaCampi, TypedFieldsBindByName) {
    fixtures::TestDatabase db;
    db.Exec("CREATE TABLE tipi (s VARCHAR(10), i INT, f FLOAT, d DATETIME, w TINYINT, sm SMALLINT)");
    db.Exec("INSERT INTO tipi VALUES ('x  ', 7, 2.5, '2024-05-06 00:00:00.000', 200, -3)");
    auto conn = db.Connect();
    TQueryW9 q;
    q.SetConnection(conn.get());
    auto* s = KLCreaStringField(&q, "s");
    auto* i = KLCreaIntegerField(&q, "i");
    auto* f = KLCreaFloatField(&q, "f");
    auto* d = KLCreaDateTimeField(&q, "d");
    auto* w = KLCreaWordField(&q, "w");
    auto* sm = KLCreaSmallintField(&q, "sm");
    EXPECT_EQ(s->DataType(), FieldType::String);
    EXPECT_EQ(i->DataType(), FieldType::Integer);
    EXPECT_EQ(f->DataType(), FieldType::Float);
    EXPECT_EQ(d->DataType(), FieldType::DateTime);
    EXPECT_EQ(w->DataType(), FieldType::Word);
    EXPECT_EQ(sm->DataType(), FieldType::Smallint);
    q.SQL.Add("SELECT * FROM tipi");
    q.Open();
    EXPECT_EQ(s->AsString(), "x");
    EXPECT_EQ(i->AsInteger(), 7);
    EXPECT_EQ(f->AsFloat(), 2.5);
    EXPECT_EQ(d->AsDateTime(), rtl::EncodeDate(2024, 5, 6));
    EXPECT_EQ(w->AsInteger(), 200);
    EXPECT_EQ(sm->AsInteger(), -3);
    EXPECT_EQ(q.FieldCount(), 6);
    EXPECT_THROW(KLCreaStringField(&q, "x"), data::EDatasetError); // the dataset must be closed
}

TEST(KLImpostaParametro, SetsTypeThenDirection) {
    data::Param p("n_ultimo_protocollo");
    KLImpostaParametro(&p, FieldType::Integer, data::ParamType::InputOutput);
    EXPECT_EQ(p.DataType(), FieldType::Integer);
    EXPECT_EQ(p.GetParamType(), data::ParamType::InputOutput);
}

class TVirtualTableW9Test : public ::testing::Test {
protected:
    void SetUp() override {
        source.AddFieldDef("c_articolo", FieldType::String, 20, true);
        source.AddFieldDef("n_qta", FieldType::Integer);
        source.Open();
        for (auto [code, qta] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}}) {
            source.Append();
            source.FieldByName("c_articolo")->SetAsString(code);
            source.FieldByName("n_qta")->SetAsInteger(qta);
            source.Post();
        }
    }
    data::VirtualTable source;
    TVirtualTableW9 table;
};

TEST_F(TVirtualTableW9Test, CloneAllFromCopiesFromTheCurrentRecord) {
    source.First();
    source.Next();
    table.CloneAllFrom(&source);
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.Fields(0)->DataType(), FieldType::String);
    EXPECT_EQ(table.Fields(0)->Size(), 20);
    EXPECT_TRUE(table.Fields(0)->Required());
    EXPECT_EQ(table.RecordCount(), 2);
    table.First();
    EXPECT_EQ(table.FieldByName("c_articolo")->AsString(), "B");
    EXPECT_TRUE(source.Eof());
}

TEST_F(TVirtualTableW9Test, CloneAllFromAtTheEndAddsFieldsOnly) {
    source.Last();
    source.Next();
    ASSERT_TRUE(source.Eof());
    table.CloneAllFrom(&source);
    EXPECT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST_F(TVirtualTableW9Test, RecordCopyTakesSameNamedFieldsAndDeleteAllEmpties) {
    table.AddFieldDef("n_qta", FieldType::Float);
    table.AddFieldDef("note", FieldType::String, 10);
    table.Open();
    table.DeleteAll(); // empty: nothing happens
    EXPECT_EQ(table.RecordCount(), 0);
    source.Last();
    table.CloneAllRecordFrom(&source);
    EXPECT_EQ(table.FieldByName("n_qta")->AsFloat(), 3.0);
    EXPECT_TRUE(table.FieldByName("note")->IsNull());
    EXPECT_EQ(table.FindField("c_articolo"), nullptr);
    source.First();
    table.CloneAllFrom(&source); // adds c_articolo, keeps the rows
    EXPECT_EQ(table.RecordCount(), 4);
    table.SetIndexFieldNames("n_qta");
    table.First();
    EXPECT_EQ(table.FieldByName("n_qta")->AsInteger(), 1);
    table.DeleteAll();
    EXPECT_EQ(table.RecordCount(), 0);
}

} // namespace
