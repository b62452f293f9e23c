#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"

using namespace rtl;

namespace {
// Counts its destructions, to tell what a list frees.
struct Counted {
    explicit Counted(int& deaths) : deaths_(deaths) {}
    ~Counted() { ++deaths_; }
    int& deaths_;
};
} // namespace

TEST(StringList, OrderedEntriesWithObjects) {
    StringList list;
    int a = 1, b = 2;
    EXPECT_EQ(list.Add("one"), 0);
    EXPECT_EQ(list.AddObject("two", &a), 1);
    list.InsertObject(0, "zero", &b);
    list.Insert(3, "three");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(0), "zero");
    EXPECT_EQ(list.Objects(0), &b);
    EXPECT_EQ(list.Objects(1), nullptr);
    EXPECT_EQ(list.Objects(2), &a);
    EXPECT_EQ(list.IndexOfObject(&a), 2);
    EXPECT_EQ(list.IndexOfObject(nullptr), 1);
    list.SetObject(3, &a);
    list.Delete(0);
    EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(list.IndexOfObject(&b), -1);
    list.Exchange(0, 2);
    EXPECT_EQ(list.Strings(0), "three");
    EXPECT_EQ(list.Objects(0), &a);
}

TEST(StringList, IndexesOutOfRangeRaiseListError) {
    StringList list;
    list.Add("a");
    EXPECT_THROW(list.Strings(1), EListError);
    EXPECT_THROW(list.Objects(-1), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Insert(2, "x"), EListError);
    EXPECT_THROW(list.SetObject(5, nullptr), EListError);
}

TEST(StringList, CaseSensitivityOfLookups) {
    StringList list;
    list.Add("Alpha");
    list.Add("alpha");
    EXPECT_FALSE(list.CaseSensitive());
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    EXPECT_EQ(list.IndexOf("alpha"), 1);
    EXPECT_EQ(list.IndexOf("Alpha"), 0);
}

TEST(StringList, ClearingDeletingAndDestroyingFreeNoObject) {
    int deaths = 0;
    Counted* kept1 = new Counted(deaths);
    Counted* kept2 = new Counted(deaths);
    {
        StringList list;
        list.AddObject("a", kept1);
        list.AddObject("b", kept2);
        list.Delete(0);
        list.Clear();
        list.AddObject("b", kept2);
    }
    EXPECT_EQ(deaths, 0);
    delete kept1;
    delete kept2;
    EXPECT_EQ(deaths, 2);
}

TEST(StringList, FreeObjectDeletesTypedObjectsOnly) {
    int deaths = 0;
    Counted* owned = new Counted(deaths);
    Counted reference(deaths);
    StringList list;
    list.AddObject("owned", owned);
    list.AddObject("reference", static_cast<void*>(&reference));
    list.Add("none");
    for (int i = 0; i < list.Count(); ++i)
        list.FreeObject(i);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.Objects(0), nullptr);
    EXPECT_EQ(list.Objects(1), nullptr);
    EXPECT_EQ(list.Count(), 3);
    // A typed object set later is freed too.
    list.SetObject(2, new Counted(deaths));
    list.FreeObject(2);
    EXPECT_EQ(deaths, 2);
}

TEST(StringList, TextLines) {
    StringList list;
    list.SetText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Strings(3), "d");
    EXPECT_EQ(list.Strings(4), "");
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    StringList list;
    list.Add("plain");
    list.Add("with space");
    list.Add("a,b");
    list.Add("say \"hi\"");
    list.Add("");
    const std::string text = list.CommaText();
    EXPECT_EQ(text, "plain,\"with space\",\"a,b\",\"say \"\"hi\"\"\",\"\"");
    StringList back;
    back.SetCommaText(text);
    EXPECT_EQ(back.Text(), list.Text());
    back.SetCommaText("a b, c,");
    EXPECT_EQ(back.Text(), "a\r\nb\r\nc\r\n\r\n");
}

TEST(StringList, SortKeepsObjectsWithTheirKeys) {
    StringList list;
    int x = 0, y = 0, z = 0, w = 0;
    list.AddObject("b", &x);
    list.AddObject("C", &y);
    list.AddObject("a", &z);
    list.AddObject("c", &w);
    list.Sort();
    // Case-insensitive: "C" and "c" are equal and keep their order.
    EXPECT_EQ(list.CommaText(), "a,b,C,c");
    EXPECT_EQ(list.Objects(0), &z);
    EXPECT_EQ(list.Objects(2), &y);
    list.SetCaseSensitive(true);
    list.Sort();
    // Case-sensitive: letters first, lower case before upper case.
    EXPECT_EQ(list.CommaText(), "a,b,c,C");
    EXPECT_EQ(list.Objects(2), &w);
    EXPECT_EQ(list.Objects(3), &y);
}

TEST(StringList, NameValueEntries) {
    StringList list;
    list.Add("Server=db1");
    list.Add("Query=a=b");
    list.Add("loose");
    EXPECT_EQ(list.Names(0), "Server");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(1), "a=b");
    EXPECT_EQ(list.Values("server"), "db1");
    EXPECT_EQ(list.Values("missing"), "");
    list.SetValue("Server", "db2");
    list.SetValue("New", "1");
    list.SetValue("Query", "");
    EXPECT_EQ(list.Text(), "Server=db2\r\nloose\r\nNew=1\r\n");
}

TEST(StringList, SortedListsKeepOrderAndHandleDuplicates) {
    StringList list;
    list.SetCaseSensitive(true);
    for (const char* key : {"b", "B", "a", "A", "c"})
        list.Add(key);
    list.SetSorted(true);
    EXPECT_EQ(list.CommaText(), "a,A,b,B,c");
    int index = -1;
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf("C"), -1);
    EXPECT_EQ(list.Add("ab"), 2);
    int object = 0;
    // Ignore: the key already there keeps its entry; the object is not stored.
    EXPECT_EQ(list.AddObject("b", &object), 3);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.IndexOfObject(&object), -1);
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.SetString(0, "x"), EListError);
    list.SetDuplicates(StringList::Duplicates::Error);
    EXPECT_THROW(list.Add("c"), EListError);
    list.SetDuplicates(StringList::Duplicates::Accept);
    list.Add("c");
    EXPECT_EQ(list.CommaText(), "a,A,ab,b,B,c,c");
    list.SetText("z\r\ny\r\nx\r\n");
    EXPECT_EQ(list.CommaText(), "x,y,z");
}
