#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

using namespace rtl;
using Kind = Variant::Kind;

TEST(Variant, KindsOfConstruction) {
    EXPECT_EQ(Variant().kind(), Kind::Null);
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_EQ(Variant(5).kind(), Kind::Integer);
    EXPECT_EQ(Variant(int64_t{5}).kind(), Kind::Int64);
    EXPECT_EQ(Variant(5LL).kind(), Kind::Int64);
    EXPECT_EQ(Variant(size_t{5}).kind(), Kind::Int64);
    EXPECT_EQ(Variant(2.5).kind(), Kind::Double);
    EXPECT_EQ(Variant(true).kind(), Kind::Boolean);
    EXPECT_EQ(Variant("x").kind(), Kind::String);
    EXPECT_EQ(Variant(std::string("x")).kind(), Kind::String);
    EXPECT_EQ(Variant::FromCurrency(125000).kind(), Kind::Currency);
    EXPECT_EQ(Variant::FromDate(1.5).kind(), Kind::Date);
}

TEST(Variant, NullReadsAsZeroEmptyAndFalse) {
    const Variant v;
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_EQ(v.AsInt64(), 0);
    EXPECT_EQ(v.AsFloat(), 0.0);
    EXPECT_EQ(v.AsString(), "");
    EXPECT_FALSE(v.AsBoolean());
    EXPECT_EQ(v.AsDateTime(), 0.0);
    EXPECT_EQ(v.AsCurrency(), 0);
}

TEST(Variant, TextForms) {
    struct Case {
        Variant value;
        const char* text;
    };
    const Case cases[] = {
        {Variant(-42), "-42"},
        {Variant(int64_t{9000000000}), "9000000000"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(2.0), "2"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant::FromCurrency(125000), "12.5"},
        {Variant::FromCurrency(-10001), "-1.0001"},
        {Variant::FromCurrency(30000), "3"},
        {Variant::FromDate(EncodeDate(2024, 2, 29)), "2024-02-29"},
        {Variant::FromDate(EncodeDate(2024, 2, 29) + 0.5), "2024-02-29 12:00:00.000"},
        {Variant("t\xC3\xA8sto"), "t\xC3\xA8sto"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.AsString(), c.text) << c.value;
}

TEST(Variant, NumericConversionsRoundHalvesToEven) {
    struct Case {
        Variant value;
        int32_t asInteger;
        double asFloat;
        int64_t asCurrency;
    };
    const Case cases[] = {
        {Variant(2.5), 2, 2.5, 25000},
        {Variant(3.5), 4, 3.5, 35000},
        {Variant(-2.5), -2, -2.5, -25000},
        {Variant(7), 7, 7.0, 70000},
        {Variant(true), -1, -1.0, -10000},
        {Variant::FromCurrency(25000), 2, 2.5, 25000},
        {Variant::FromCurrency(35000), 4, 3.5, 35000},
        {Variant::FromCurrency(-15000), -2, -1.5, -15000},
        {Variant(" 12"), 12, 12.0, 120000},
        {Variant("12.5"), 12, 12.5, 125000},
        {Variant("1e2"), 100, 100.0, 1000000},
        {Variant("True"), -1, -1.0, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value);
        EXPECT_EQ(c.value.AsInteger(), c.asInteger);
        EXPECT_EQ(c.value.AsFloat(), c.asFloat);
        EXPECT_EQ(c.value.AsCurrency(), c.asCurrency);
    }
}

TEST(Variant, TextsThatAreNotNumbersRaise) {
    for (const char* bad : {"12a", "", "abc", "1,5"}) {
        const Variant v(bad);
        EXPECT_THROW(v.AsInteger(), EConvertError) << bad;
        EXPECT_THROW(v.AsFloat(), EConvertError) << bad;
        EXPECT_THROW(v.AsBoolean(), EConvertError) << bad;
        EXPECT_THROW(v.AsDateTime(), EConvertError) << bad;
    }
    EXPECT_THROW(Variant(int64_t{3000000000}).AsInteger(), EConvertError);
    EXPECT_THROW(Variant(1e300).AsInt64(), EConvertError);
}

TEST(Variant, BooleansAndDates) {
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant("FALSE").AsBoolean());
    EXPECT_TRUE(Variant("2").AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    EXPECT_TRUE(Variant(0.5).AsBoolean());
    EXPECT_EQ(Variant("2024-02-29 06:00:00").AsDateTime(), EncodeDate(2024, 2, 29) + 0.25);
    EXPECT_EQ(Variant::FromDate(-1.25).AsDateTime(), -1.25);
    EXPECT_EQ(Variant(45292).AsDateTime(), EncodeDate(2024, 1, 1));
}

TEST(Variant, Equality) {
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant(1), Variant(int64_t{1}));
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(2), Variant::FromCurrency(20000));
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    EXPECT_NE(Variant("a"), Variant("A"));
    EXPECT_NE(Variant("1"), Variant(1));
    EXPECT_NE(Variant(), Variant(0));
    EXPECT_NE(Variant(true), Variant(-1));
    EXPECT_NE(Variant::FromDate(1.0), Variant(1.0));
    EXPECT_NE(Variant(1), Variant(1.5));
}
