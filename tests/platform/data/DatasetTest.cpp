// Navigation, search, filters and editing of the rows in memory, on an in-memory table.
#include "platform/data/DataError.h"
#include "platform/data/VirtualTable.h"

#include <gtest/gtest.h>

namespace {

using data::FieldType;
using rtl::Variant;

// Exercises one small table held in memory, built afresh for every test with four rows whose codes
// include a pair differing in letter case and whose prices include a null. The tests share the
// table's cursor: moves, searches, edits and the walk that collects codes all change the current
// row, so the order of the checks inside a test matters. Expected lists follow insertion order
// until a sort is set.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.AddFieldDef("c_codice", FieldType::String, 10);
        t.AddFieldDef("n_qta", FieldType::Integer);
        t.AddFieldDef("n_prezzo", FieldType::Float);
        t.Open();
        Add("A1", 3, 1.5);
        Add("b2", 1, Variant());
        Add("C3", 2, 10.25);
        Add("a1", 5, 0.5);
        t.First();
    }
    // Goes through Append and Post, so the table must be open. An empty Variant stores a null
    // price. The new row stays current afterwards, which is why SetUp ends with First.
    void Add(const char* code, int qta, Variant price) {
        t.Append();
        t.FieldByName("c_codice")->SetAsString(code);
        t.FieldByName("n_qta")->SetAsInteger(qta);
        t.FieldByName("n_prezzo")->SetValue(price);
        t.Post();
    }
    // Returns the codes in the order and under the filter now in force. It moves the cursor:
    // afterwards Eof is true and the last visible row is current.
    std::vector<std::string> Codes() {
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next())
            out.push_back(t.FieldByName("c_codice")->AsString());
        return out;
    }
    data::VirtualTable t;
};

TEST_F(DatasetTest, NavigatesForwardAndBack) {
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"A1", "b2", "C3", "a1"}));
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 4); // Next at the end stays on the last record
    t.Prior();
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "C3");
    t.First();
    // Prior on the first row leaves the cursor there, so A1 is read below.
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.Fields(0)->AsString(), "A1");
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.Fields(1)->AsInteger(), 5);
}

TEST_F(DatasetTest, FieldsByNameAndPosition) {
    EXPECT_EQ(t.FieldCount(), 3);
    // Names are matched without letter case, and both lookups give the same field object, hence
    // the pointer comparison.
    EXPECT_EQ(t.FieldByName("N_QTA"), t.Fields(1));
    EXPECT_EQ(t.FindField("missing"), nullptr);
    EXPECT_THROW(t.FieldByName("missing"), data::EDatasetError);
    EXPECT_EQ(t.Fields(2)->DataType(), FieldType::Float);
    // The second row, b2, has the null price. It reads as 0.0, so IsNull is what tells it from a
    // real zero.
    t.Next();
    EXPECT_TRUE(t.FieldByName("n_prezzo")->IsNull());
    EXPECT_EQ(t.FieldByName("n_prezzo")->AsFloat(), 0.0);
}

TEST_F(DatasetTest, LocateOnOneOrSeveralFields) {
    EXPECT_TRUE(t.Locate("c_codice", Variant("C3")));
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(t.Locate("c_codice", Variant("c3")));
    EXPECT_EQ(t.RecNo(), 3); // a failed search does not move
    EXPECT_TRUE(t.Locate("c_codice", Variant("c3"), {.caseInsensitive = true}));
    // Both keys must match in the same row: a1 with 5 is row 4, while A1 has 3.
    EXPECT_TRUE(t.Locate("c_codice;n_qta", {Variant("a1"), Variant(5)}));
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_TRUE(t.Locate("n_qta", Variant("2"))); // key converted to the field's kind
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "C3");
    // An empty Variant as key finds the row whose field is null.
    EXPECT_TRUE(t.Locate("n_prezzo", Variant()));
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "b2");
    EXPECT_TRUE(t.Locate("c_codice", Variant("C"), {.partialKey = true}));
    // Lookup answers with another field of the row it finds: b2 gives 1, though the row current
    // before the call is C3.
    EXPECT_EQ(t.Lookup("c_codice", {Variant("b2")}, "n_qta"), Variant(1));
}

TEST_F(DatasetTest, FilterSyntax) {
    struct Case {
        const char* filter;
        std::vector<std::string> codes;
    } cases[] = {
        {"c_codice = 'A1'", {"A1"}},
        {"n_qta > 1 AND n_qta <= 3", {"A1", "C3"}},
        {"n_qta = 1 OR [c_codice] = 'a1'", {"b2", "a1"}},
        {"NOT (n_qta >= 3)", {"b2", "C3"}},
        {"n_prezzo IS NULL", {"b2"}},
        {"n_prezzo IS NOT NULL AND n_prezzo < 2", {"A1", "a1"}},
        {"c_codice <> 'A1'", {"b2", "C3", "a1"}},
        {"c_codice = 'A*'", {}},
        {"", {"A1", "b2", "C3", "a1"}},
    };
    // With partial comparison off, the asterisk is an ordinary character, so 'A*' finds nothing in
    // the list above.
    t.SetFilterOptions({.caseInsensitive = false, .noPartialCompare = true});
    t.SetFiltered(true);
    for (const auto& c : cases) {
        t.SetFilter(c.filter);
        const std::vector<std::string>& expected = c.codes;
        EXPECT_EQ(Codes(), expected) << c.filter;
        EXPECT_EQ(t.RecordCount(), static_cast<int>(expected.size())) << c.filter;
    }
    t.SetFilterOptions({.caseInsensitive = true, .noPartialCompare = false});
    // Now the asterisk stands for any ending and case is ignored: 'a*' takes A1 and a1.
    t.SetFilter("c_codice = 'a*'");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"A1", "a1"}));
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 4);
    // An unknown field is accepted while filtering is off; the error comes when filtering is
    // turned on.
    t.SetFilter("nope = 1");
    EXPECT_THROW(t.SetFiltered(true), data::EDatasetError);
}

TEST_F(DatasetTest, FindFirstAndNextUseTheFilterWithoutFiltering) {
    t.SetFilter("n_qta >= 3");
    ASSERT_TRUE(t.FindFirst());
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "A1");
    ASSERT_TRUE(t.FindNext());
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "a1");
    EXPECT_FALSE(t.FindNext());
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "a1");
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(DatasetTest, EditDeleteAndSort) {
    ASSERT_TRUE(t.Locate("c_codice", Variant("b2")));
    t.Edit();
    t.FieldByName("n_qta")->SetAsInteger(9);
    t.Cancel();
    EXPECT_EQ(t.FieldByName("n_qta")->AsInteger(), 1);
    t.Edit();
    t.FieldByName("n_qta")->SetAsString("9");
    t.Post();
    EXPECT_EQ(t.FieldByName("n_qta")->AsInteger(), 9);
    EXPECT_THROW(t.FieldByName("n_qta")->SetAsString("x"), data::EDatasetError); // not in edit state
    // The row after the deleted one becomes current: b2 goes, C3 follows.
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "C3");
    t.SetIndexFieldNames("n_qta");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"C3", "A1", "a1"}));
    Add("Z0", 0, 1.0);
    // The new row sorts to the front because its quantity is 0, and the cursor goes with it.
    EXPECT_EQ(t.FieldByName("c_codice")->AsString(), "Z0");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"Z0", "C3", "A1", "a1"}));
}

TEST_F(DatasetTest, ClosedDatasetAndRequiredFields) {
    t.Close();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_THROW(t.First(), data::EDatasetError);
    EXPECT_THROW(t.Fields(0)->AsString(), data::EDatasetError);
    data::VirtualTable r;
    r.AddFieldDef("k", FieldType::String, 5, true);
    r.Open();
    r.Append();
    EXPECT_THROW(r.Post(), data::EDatasetError);
    // The refused Post leaves the row open for editing, so the value can be filled in and posted
    // without another Append.
    r.Fields(0)->SetAsString("x");
    r.Post();
    EXPECT_EQ(r.RecordCount(), 1);
}

} // namespace
