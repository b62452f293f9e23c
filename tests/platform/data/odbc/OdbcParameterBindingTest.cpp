// The binding of one "?" marker: what the driver is told and handed, and how
// a value the driver writes back (output, in-out, result) reaches the
// parameter. The driver's side is played by writing into the buffer.
#include "platform/data/DataError.h"
#include "platform/data/odbc/OdbcBackend.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <functional>

namespace {

using data::odbc::ParameterBinding;
using data::odbc::Transfer;

TEST(OdbcParameterBinding, InputValuesByType) {
    struct Case {
        const char* name;
        std::function<void(data::Param&)> set;
        SQLSMALLINT cType;
        SQLSMALLINT sqlType;
        std::function<void(ParameterBinding&)> check;
    } cases[] = {
        {"ansi string", [](data::Param& p) { p.SetAsAnsiString("Città"); }, SQL_C_CHAR, SQL_VARCHAR,
         [](ParameterBinding& b) {
             EXPECT_EQ(*b.Indicator(), 6); // UTF-8 bytes
             EXPECT_EQ(std::string(static_cast<const char*>(b.Buffer()), 6), "Città");
         }},
        {"long string", [](data::Param& p) { p.SetAsString(std::string(9000, 'x')); }, SQL_C_CHAR,
         SQL_LONGVARCHAR, [](ParameterBinding& b) { EXPECT_EQ(*b.Indicator(), 9000); }},
        {"wide string", [](data::Param& p) { p.SetAsWideString("a€"); }, SQL_C_WCHAR, SQL_WVARCHAR,
         [](ParameterBinding& b) {
             ASSERT_EQ(*b.Indicator(), 4);
             std::u16string units(2, u'\0');
             std::memcpy(units.data(), b.Buffer(), 4);
             EXPECT_EQ(units, u"a€");
         }},
        {"int32", [](data::Param& p) { p.SetAsInteger(-42); }, SQL_C_SLONG, SQL_INTEGER,
         [](ParameterBinding& b) { EXPECT_EQ(*static_cast<SQLINTEGER*>(b.Buffer()), -42); }},
        {"int64", [](data::Param& p) { p.SetAsLargeInt(int64_t{1} << 40); }, SQL_C_SBIGINT, SQL_BIGINT,
         [](ParameterBinding& b) { EXPECT_EQ(*static_cast<SQLBIGINT*>(b.Buffer()), int64_t{1} << 40); }},
        {"double", [](data::Param& p) { p.SetAsFloat(2.5); }, SQL_C_DOUBLE, SQL_DOUBLE,
         [](ParameterBinding& b) { EXPECT_EQ(*static_cast<SQLDOUBLE*>(b.Buffer()), 2.5); }},
        {"currency", [](data::Param& p) { p.SetAsCurrency(-1234567); }, SQL_C_CHAR, SQL_DECIMAL,
         [](ParameterBinding& b) {
             EXPECT_EQ(std::string(static_cast<const char*>(b.Buffer()), static_cast<size_t>(*b.Indicator())),
                       "-123.4567");
             EXPECT_EQ(b.DecimalDigits(), 4);
         }},
        {"date-time", [](data::Param& p) { p.SetAsDateTime(rtl::IsoToDateTime("2024-02-29 23:59:58.250")); },
         SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
         [](ParameterBinding& b) {
             const auto* ts = static_cast<SQL_TIMESTAMP_STRUCT*>(b.Buffer());
             EXPECT_EQ(ts->year, 2024);
             EXPECT_EQ(ts->month, 2);
             EXPECT_EQ(ts->day, 29);
             EXPECT_EQ(ts->hour, 23);
             EXPECT_EQ(ts->minute, 59);
             EXPECT_EQ(ts->second, 58);
             EXPECT_EQ(ts->fraction, 250000000u);
         }},
        {"date-time rounding up to midnight",
         [](data::Param& p) { p.SetAsDateTime(rtl::EncodeDate(2023, 12, 31) + 0.99999999999); },
         SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
         [](ParameterBinding& b) {
             const auto* ts = static_cast<SQL_TIMESTAMP_STRUCT*>(b.Buffer());
             EXPECT_EQ(ts->year, 2024);
             EXPECT_EQ(ts->month, 1);
             EXPECT_EQ(ts->day, 1);
             EXPECT_EQ(ts->hour, 0);
         }},
        {"boolean", [](data::Param& p) { p.SetAsBoolean(true); }, SQL_C_BIT, SQL_BIT,
         [](ParameterBinding& b) { EXPECT_EQ(*static_cast<unsigned char*>(b.Buffer()), 1); }},
        {"untyped integer value", [](data::Param& p) { p.SetValue(rtl::Variant(int32_t{7})); }, SQL_C_SLONG,
         SQL_INTEGER, [](ParameterBinding& b) { EXPECT_EQ(*static_cast<SQLINTEGER*>(b.Buffer()), 7); }},
        {"typed string holding a number",
         [](data::Param& p) {
             p.SetAsString("");
             p.SetValue(rtl::Variant(int32_t{12}));
         },
         SQL_C_CHAR, SQL_VARCHAR,
         [](ParameterBinding& b) {
             EXPECT_EQ(std::string(static_cast<const char*>(b.Buffer()), static_cast<size_t>(*b.Indicator())),
                       "12");
         }},
        {"typed null",
         [](data::Param& p) {
             p.SetAsInteger(5);
             p.Clear();
         },
         SQL_C_SLONG, SQL_INTEGER, [](ParameterBinding& b) { EXPECT_EQ(*b.Indicator(), SQL_NULL_DATA); }},
        {"never assigned", [](data::Param&) {}, SQL_C_CHAR, SQL_VARCHAR,
         [](ParameterBinding& b) { EXPECT_EQ(*b.Indicator(), SQL_NULL_DATA); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        data::Param p("p");
        c.set(p);
        ParameterBinding b(&p);
        EXPECT_EQ(b.InputOutputType(), SQL_PARAM_INPUT);
        EXPECT_FALSE(b.Receives());
        EXPECT_EQ(b.CType(), c.cType);
        EXPECT_EQ(b.SqlType(), c.sqlType);
        EXPECT_GE(b.ColumnSize(), 1u);
        c.check(b);
    }
}

TEST(OdbcParameterBinding, DirectionsAndRoomForReturnedValues) {
    data::Param ret("RETURN_VALUE", data::FieldType::Unknown, data::ParamType::Result);
    ParameterBinding r(&ret);
    EXPECT_EQ(r.InputOutputType(), SQL_PARAM_OUTPUT);
    EXPECT_EQ(r.CType(), SQL_C_SLONG); // an untyped result is the integer return value
    EXPECT_EQ(*r.Indicator(), SQL_NULL_DATA);

    data::Param io("c_codice", data::FieldType::String, data::ParamType::InputOutput);
    io.SetAsString("AB");
    ParameterBinding b(&io);
    EXPECT_EQ(b.InputOutputType(), SQL_PARAM_INPUT_OUTPUT);
    EXPECT_TRUE(b.Receives());
    EXPECT_EQ(*b.Indicator(), 2);
    EXPECT_EQ(b.ColumnSize(), 8000u);
    EXPECT_GT(b.BufferLength(), 8000); // a returned text longer than the input fits

    data::Param sized("x", data::FieldType::String, data::ParamType::Output);
    sized.SetSize(20);
    ParameterBinding s(&sized);
    EXPECT_EQ(s.ColumnSize(), 20u);
    EXPECT_EQ(*s.Indicator(), SQL_NULL_DATA); // output only: nothing is sent
}

// Plays the driver: puts bytes and a length into the binding.
void DriverWrites(ParameterBinding& b, const void* data, SQLLEN length) {
    ASSERT_LE(length, b.BufferLength());
    std::memcpy(b.Buffer(), data, static_cast<size_t>(length));
    *b.Indicator() = length;
}

TEST(OdbcParameterBinding, ReturnedValuesReachTheParameter) {
    {
        data::Param p("n", data::FieldType::Integer, data::ParamType::InputOutput);
        p.SetAsInteger(1);
        ParameterBinding b(&p);
        SQLINTEGER v = 41;
        DriverWrites(b, &v, sizeof v);
        b.ReadBack();
        EXPECT_EQ(p.Value(), rtl::Variant(int32_t{41}));
    }
    {
        data::Param p("s", data::FieldType::String, data::ParamType::Output);
        ParameterBinding b(&p);
        const std::string text = "più lungo del valore di partenza";
        DriverWrites(b, text.data(), static_cast<SQLLEN>(text.size()));
        b.ReadBack();
        EXPECT_EQ(p.AsString(), text);
    }
    {
        data::Param p("w", data::FieldType::WideString, data::ParamType::Output);
        ParameterBinding b(&p);
        const std::u16string text = u"Ω€";
        DriverWrites(b, text.data(), static_cast<SQLLEN>(text.size() * 2));
        b.ReadBack();
        EXPECT_EQ(p.AsString(), "Ω€");
    }
    {
        data::Param p("c", data::FieldType::Currency, data::ParamType::Output);
        ParameterBinding b(&p);
        const std::string text = "-12.5";
        DriverWrites(b, text.data(), static_cast<SQLLEN>(text.size()));
        b.ReadBack();
        EXPECT_EQ(p.Value().AsCurrency(), -125000);
    }
    {
        data::Param p("d", data::FieldType::DateTime, data::ParamType::Output);
        ParameterBinding b(&p);
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = 2025;
        ts.month = 6;
        ts.day = 30;
        ts.hour = 12;
        ts.fraction = 5000000;
        DriverWrites(b, &ts, sizeof ts);
        b.ReadBack();
        EXPECT_EQ(rtl::DateTimeToIso(p.AsDateTime()), "2025-06-30 12:00:00.005");
    }
    {
        data::Param p("n", data::FieldType::Float, data::ParamType::Output);
        p.SetAsFloat(3);
        ParameterBinding b(&p);
        *b.Indicator() = SQL_NULL_DATA;
        b.ReadBack();
        EXPECT_TRUE(p.IsNull());
    }
}

TEST(OdbcParameterBinding, ReturnedValueLongerThanItsBufferRaises) {
    data::Param p("s", data::FieldType::String, data::ParamType::Output);
    p.SetSize(4);
    ParameterBinding b(&p);
    *b.Indicator() = b.BufferLength() + 10;
    EXPECT_THROW(b.ReadBack(), data::EDatabaseError);
    *b.Indicator() = SQL_NO_TOTAL;
    EXPECT_THROW(b.ReadBack(), data::EDatabaseError);
}

} // namespace
