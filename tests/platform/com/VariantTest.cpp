#include "platform/com/Variant.h"
#include "platform/com/CountingDispatchProva.h"
#include "platform/com/Dispatch.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

static_assert(sizeof(VARIANT) == 24);
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, wReserved1) == 2);
static_assert(offsetof(VARIANT, wReserved3) == 6);
static_assert(offsetof(VARIANT, llVal) == 8);
static_assert(offsetof(VARIANT, pdispVal) == 8);
static_assert(offsetof(VARIANT, boolVal) == 8);
static_assert(sizeof(VARIANT_BOOL) == 2 && sizeof(DATE) == 8 && sizeof(BSTR) == 8);

TEST(VariantLayout, TagFirstAndValueAtOffsetEightInMemory) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 0x11223344;
    unsigned char bytes[24];
    std::memcpy(bytes, &v, sizeof v);
    EXPECT_EQ(bytes[0], VT_I4);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[8], 0x44); // little-endian I4 at offset 8
    EXPECT_EQ(bytes[11], 0x11);

    v.vt = VT_R8;
    v.dblVal = 1.5;
    double d;
    std::memcpy(&d, reinterpret_cast<const char*>(&v) + 8, 8);
    EXPECT_EQ(d, 1.5);

    VARIANT array[2];
    EXPECT_EQ(reinterpret_cast<char*>(&array[1]) - reinterpret_cast<char*>(&array[0]), 24);
}

TEST(VariantLayout, DispatchRecordsHaveTheWindowsSizes) {
    EXPECT_EQ(sizeof(DISPPARAMS), 24u);
    EXPECT_EQ(offsetof(DISPPARAMS, cArgs), 16u);
    EXPECT_EQ(sizeof(EXCEPINFO), 64u);
    EXPECT_EQ(offsetof(EXCEPINFO, bstrDescription), 16u);
}

TEST(Variant, ClearFreesTheTextAndCopyIsDeep) {
    com::Variant a = com::Variant::Text("testo");
    com::Variant b;
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    ASSERT_EQ(b.vt, VT_BSTR);
    EXPECT_NE(b.bstrVal, a.bstrVal);
    EXPECT_EQ(com::BstrToUtf8(b.bstrVal), "testo");
    ASSERT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(com::BstrToUtf8(b.bstrVal), "testo");
}

// A coercion case: source variant, target type, expected result text (as BSTR coercion of the
// result) or expected failure.
struct Coercion {
    const char* name;
    com::Variant source;
    VARTYPE target;
    HRESULT hr;
    com::Variant expected;
};

com::Variant Empty() {
    return com::Variant();
}
com::Variant Null() {
    com::Variant v;
    v.vt = VT_NULL;
    return v;
}

void ExpectSame(const VARIANT& actual, const VARIANT& expected) {
    ASSERT_EQ(actual.vt, expected.vt);
    switch (expected.vt) {
    case VT_I2:
        EXPECT_EQ(actual.iVal, expected.iVal);
        break;
    case VT_I4:
        EXPECT_EQ(actual.lVal, expected.lVal);
        break;
    case VT_R8:
        EXPECT_DOUBLE_EQ(actual.dblVal, expected.dblVal);
        break;
    case VT_DATE:
        EXPECT_DOUBLE_EQ(actual.date, expected.date);
        break;
    case VT_BOOL:
        EXPECT_EQ(actual.boolVal, expected.boolVal);
        break;
    case VT_BSTR:
        EXPECT_EQ(com::BstrToUtf8(actual.bstrVal), com::BstrToUtf8(expected.bstrVal));
        break;
    case VT_ERROR:
        EXPECT_EQ(actual.scode, expected.scode);
        break;
    default:
        break;
    }
}

TEST(VariantChangeType, CoercionsBetweenTheAutomationTypes) {
    using V = com::Variant;
    const double day = rtl::EncodeDate(2024, 3, 1);
    const Coercion cases[] = {
        {"I4 to R8", V::I4(7), VT_R8, S_OK, V::R8(7)},
        {"R8 to I4 rounds half to even", V::R8(2.5), VT_I4, S_OK, V::I4(2)},
        {"R8 to I4 rounds half to even up", V::R8(3.5), VT_I4, S_OK, V::I4(4)},
        {"negative R8 to I4", V::R8(-1.6), VT_I4, S_OK, V::I4(-2)},
        {"R8 beyond I4", V::R8(3e9), VT_I4, DISP_E_OVERFLOW, V()},
        {"I4 beyond I2", V::I4(40000), VT_I2, DISP_E_OVERFLOW, V()},
        {"I2 to I4", V::I2(-5), VT_I4, S_OK, V::I4(-5)},
        {"I4 to text", V::I4(-42), VT_BSTR, S_OK, V::Text("-42")},
        {"R8 to text", V::R8(12.5), VT_BSTR, S_OK, V::Text("12.5")},
        {"text to I4", V::Text(" 42 "), VT_I4, S_OK, V::I4(42)},
        {"text to R8", V::Text("3.25"), VT_R8, S_OK, V::R8(3.25)},
        {"non-number text to I4", V::Text("abc"), VT_I4, DISP_E_TYPEMISMATCH, V()},
        {"non-number text to R8", V::Text("1,5x"), VT_R8, DISP_E_TYPEMISMATCH, V()},
        {"empty text to R8", V::Text(""), VT_R8, DISP_E_TYPEMISMATCH, V()},
        {"true to I4", V::Bool(true), VT_I4, S_OK, V::I4(-1)},
        {"I4 to BOOL", V::I4(5), VT_BOOL, S_OK, V::Bool(true)},
        {"zero R8 to BOOL", V::R8(0), VT_BOOL, S_OK, V::Bool(false)},
        {"BOOL to text", V::Bool(true), VT_BSTR, S_OK, V::Text("-1")},
        {"text True to BOOL", V::Text("True"), VT_BOOL, S_OK, V::Bool(true)},
        {"text false to BOOL", V::Text("false"), VT_BOOL, S_OK, V::Bool(false)},
        {"numeric text to BOOL", V::Text("0"), VT_BOOL, S_OK, V::Bool(false)},
        {"other text to BOOL", V::Text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, V()},
        {"DATE to R8", V::Date(day + 0.5), VT_R8, S_OK, V::R8(day + 0.5)},
        {"R8 to DATE", V::R8(day), VT_DATE, S_OK, V::Date(day)},
        {"DATE to text", V::Date(day), VT_BSTR, S_OK, V::Text("2024-03-01")},
        {"text to DATE", V::Text("2024-03-01"), VT_DATE, S_OK, V::Date(day)},
        {"bad text to DATE", V::Text("1 marzo"), VT_DATE, DISP_E_TYPEMISMATCH, V()},
        {"R8 beyond the dates", V::R8(1e9), VT_DATE, DISP_E_OVERFLOW, V()},
        {"EMPTY to I4", Empty(), VT_I4, S_OK, V::I4(0)},
        {"EMPTY to text", Empty(), VT_BSTR, S_OK, V::Text("")},
        {"NULL to I4", Null(), VT_I4, DISP_E_TYPEMISMATCH, V()},
        {"NULL to text", Null(), VT_BSTR, DISP_E_TYPEMISMATCH, V()},
        {"ERROR to I4", V::Error(DISP_E_PARAMNOTFOUND), VT_I4, DISP_E_TYPEMISMATCH, V()},
        {"ERROR to ERROR", V::Error(DISP_E_PARAMNOTFOUND), VT_ERROR, S_OK, V::Error(DISP_E_PARAMNOTFOUND)},
        {"I4 to DISPATCH", V::I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, V()},
    };
    for (const Coercion& c : cases) {
        SCOPED_TRACE(c.name);
        com::Variant out = com::Variant::I4(99);
        const HRESULT hr = VariantChangeType(&out, &c.source, 0, c.target);
        EXPECT_EQ(hr, c.hr);
        if (c.hr == S_OK)
            ExpectSame(out, c.expected);
        else
            ExpectSame(out, com::Variant::I4(99)); // left unchanged on failure
    }
}

TEST(VariantChangeType, AlphaBoolGivesWords) {
    com::Variant t = com::Variant::Bool(true);
    com::Variant out;
    ASSERT_EQ(VariantChangeType(&out, &t, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(com::BstrToUtf8(out.bstrVal), "True");
}

TEST(VariantChangeType, InPlaceOnTheSameVariant) {
    com::Variant v = com::Variant::Text("17");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 17);
}

TEST(VariantChangeType, ByReferenceFormsAreFollowed) {
    LONG i4 = 12;
    BSTR text = SysAllocString(u"2.5");
    VARIANT_BOOL flag = VARIANT_TRUE;
    double real = 0.25;
    com::Variant inner = com::Variant::I4(8);

    VARIANT ref;
    VariantInit(&ref);
    com::Variant out;

    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &i4;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 12.0);

    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &text;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 2.5);

    ref.vt = VT_BOOL | VT_BYREF;
    ref.pboolVal = &flag;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, -1);

    ref.vt = VT_R8 | VT_BYREF;
    ref.pdblVal = &real;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(com::BstrToUtf8(out.bstrVal), "0.25");

    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(com::BstrToUtf8(out.bstrVal), "8");

    // A reference owns nothing: clearing it leaves the referenced text alone.
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &text;
    VariantClear(&ref);
    EXPECT_EQ(com::BstrToUtf8(text), "2.5");
    SysFreeString(text);
}

TEST(Variant, InterfaceReferencesAreCountedByCopyClearAndCoercion) {
    com_test::CountingDispatch object;
    {
        com::Variant a = com::Variant::Dispatch(&object);
        EXPECT_EQ(object.refs, 2u);
        com::Variant b;
        ASSERT_EQ(VariantCopy(&b, &a), S_OK);
        EXPECT_EQ(object.refs, 3u);
        com::Variant unknown;
        ASSERT_EQ(VariantChangeType(&unknown, &a, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(unknown.vt, VT_UNKNOWN);
        EXPECT_EQ(object.refs, 4u);
        com::Variant back;
        ASSERT_EQ(VariantChangeType(&back, &unknown, 0, VT_DISPATCH), S_OK);
        EXPECT_EQ(back.pdispVal, static_cast<IDispatch*>(&object));
        EXPECT_EQ(object.refs, 5u);
        com::Variant text;
        EXPECT_EQ(VariantChangeType(&text, &a, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(object.refs, 5u);
    }
    EXPECT_EQ(object.refs, 1u);
}

} // namespace
