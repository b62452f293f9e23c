// The automation runtime the library exports for hosts (SysAllocString, SysAllocStringLen,
// SysFreeString, SysStringLen, VariantInit, VariantClear, VariantCopy), reached as a host reaches
// it: looked up by its C name in the library loaded with dlopen.
#include "ByNameProva.h"
#include "platform/com/CountingDispatchProva.h"
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The exported entries, under the declarations of the library's own runtime.
struct Exports {
    decltype(&::SysAllocString) allocString = nullptr;
    decltype(&::SysAllocStringLen) allocStringLen = nullptr;
    decltype(&::SysFreeString) freeString = nullptr;
    decltype(&::SysStringLen) stringLen = nullptr;
    decltype(&::VariantInit) init = nullptr;
    decltype(&::VariantClear) clear = nullptr;
    decltype(&::VariantCopy) copy = nullptr;
};

class RuntimeExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_.Open();
        library_.Find(x_.allocString, "SysAllocString");
        library_.Find(x_.allocStringLen, "SysAllocStringLen");
        library_.Find(x_.freeString, "SysFreeString");
        library_.Find(x_.stringLen, "SysStringLen");
        library_.Find(x_.init, "VariantInit");
        library_.Find(x_.clear, "VariantClear");
        library_.Find(x_.copy, "VariantCopy");
    }
    static void TearDownTestSuite() { library_.Close(); }
    void SetUp() override {
        if (!x_.allocString || !x_.allocStringLen || !x_.freeString || !x_.stringLen || !x_.init ||
            !x_.clear || !x_.copy)
            GTEST_SKIP() << "the library lacks an export (reported above)";
    }

    // The units of a BSTR, with the one after its end (the terminator).
    static std::u16string Units(BSTR b, std::size_t length) { return std::u16string(b, length + 1); }

    // A text allocated by the library's own runtime, so that its clear and copy free it.
    VARIANT Text(const std::u16string& value) const {
        return bynametest::MakeVariant(VT_BSTR, [&](VARIANT& v) {
            v.bstrVal = x_.allocStringLen(value.data(), static_cast<UINT>(value.size()));
        });
    }

    static inline bynametest::LoadedLibrary library_;
    static Exports x_;
};
Exports RuntimeExports::x_;

TEST_F(RuntimeExports, StringsKeepTheirLengthEmbeddedZerosAndTerminator) {
    struct Case {
        const char* what;
        const OLECHAR* text; // null: allocated without a text
        UINT length;         // SysAllocStringLen's length; ~0u: SysAllocString
        bool allocated;
        std::u16string units; // the expected units, the terminator included
    };
    const std::u16string embedded(u"a\0b\0", 4);
    const std::vector<Case> cases = {
        {"zero-terminated text", u"Anta", ~0u, true, std::u16string(u"Anta\0", 5)},
        {"empty text", u"", ~0u, true, std::u16string(1, u'\0')},
        {"null text", nullptr, ~0u, false, {}},
        {"embedded zeros are kept", embedded.data(), 4, true, std::u16string(u"a\0b\0\0", 5)},
        {"length shorter than the text", u"Anta", 2, true, std::u16string(u"An\0", 3)},
        {"null text with a length is zero-filled", nullptr, 3, true, std::u16string(4, u'\0')},
        {"null text of length zero", nullptr, 0, true, std::u16string(1, u'\0')},
        {"outside the basic plane", u"\U0001F600", ~0u, true, std::u16string(u"\U0001F600\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BSTR b = c.length == ~0u ? x_.allocString(c.text) : x_.allocStringLen(c.text, c.length);
        ASSERT_EQ(b != nullptr, c.allocated);
        if (b) {
            EXPECT_EQ(x_.stringLen(b), c.units.size() - 1);
            EXPECT_EQ(Units(b, c.units.size() - 1), c.units);
            // The length prefix: the byte length in the four bytes before the text.
            std::uint32_t bytes = 0;
            std::memcpy(&bytes, reinterpret_cast<const char*>(b) - 4, 4);
            EXPECT_EQ(bytes, (c.units.size() - 1) * 2);
        }
        x_.freeString(b);
    }
    EXPECT_EQ(x_.stringLen(nullptr), 0u);
    x_.freeString(nullptr); // ignored
}

TEST_F(RuntimeExports, VariantClearFreesWhatItOwnsAndRejectsUnknownTypes) {
    com_test::CountingDispatch object;
    BSTR referenced = x_.allocString(u"kept");
    struct Case {
        const char* what;
        VARIANT v;
        HRESULT result;
        VARTYPE after;
    };
    const auto make = [](VARTYPE vt, auto fill) { return bynametest::MakeVariant(vt, fill); };
    auto none = [](VARIANT&) {};
    std::vector<Case> cases = {
        {"empty", make(VT_EMPTY, none), S_OK, VT_EMPTY},
        {"number", make(VT_I4, [](VARIANT& v) { v.lVal = 7; }), S_OK, VT_EMPTY},
        {"text (freed: the sanitizer would report a leak)", Text(u"Anta"), S_OK, VT_EMPTY},
        {"null text", make(VT_BSTR, none), S_OK, VT_EMPTY},
        {"interface (released)",
         make(VT_DISPATCH,
              [&](VARIANT& v) {
                  object.AddRef();
                  v.pdispVal = &object;
              }),
         S_OK, VT_EMPTY},
        {"null interface", make(VT_UNKNOWN, none), S_OK, VT_EMPTY},
        {"reference to a text (not freed)",
         make(VT_BYREF | VT_BSTR, [&](VARIANT& v) { v.pbstrVal = &referenced; }), S_OK, VT_EMPTY},
        {"type out of range", make(0x0FFF, none), DISP_E_BADVARTYPE, 0x0FFF},
        {"type 15, which no value has", make(15, none), DISP_E_BADVARTYPE, 15},
        {"array", make(VT_ARRAY | VT_I4, none), DISP_E_BADVARTYPE, VT_ARRAY | VT_I4},
        {"vector", make(0x1000 | VT_I4, none), DISP_E_BADVARTYPE, 0x1000 | VT_I4},
        {"reference to nothing", make(VT_BYREF | VT_EMPTY, none), DISP_E_BADVARTYPE, VT_BYREF | VT_EMPTY},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VARIANT before = c.v;
        EXPECT_EQ(x_.clear(&c.v), c.result);
        EXPECT_EQ(c.v.vt, c.after);
        if (FAILED(c.result)) {
            EXPECT_EQ(std::memcmp(&c.v, &before, sizeof before), 0) << "left as it was";
        }
    }
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(Units(referenced, 4), std::u16string(u"kept\0", 5));
    x_.freeString(referenced);
    EXPECT_EQ(x_.clear(nullptr), E_INVALIDARG);

    VARIANT v;
    std::memset(&v, 0x5A, sizeof v);
    x_.init(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST_F(RuntimeExports, VariantCopyIsDeep) {
    com_test::CountingDispatch object;
    const std::u16string embedded(u"a\0b", 3);

    // A text: a new BSTR, embedded zeros included; what dest held is freed.
    VARIANT source = Text(embedded);
    VARIANT dest = Text(u"freed by the copy");
    ASSERT_EQ(x_.copy(&dest, &source), S_OK);
    EXPECT_EQ(dest.vt, VT_BSTR);
    EXPECT_NE(dest.bstrVal, source.bstrVal);
    EXPECT_EQ(x_.stringLen(dest.bstrVal), 3u);
    EXPECT_EQ(Units(dest.bstrVal, 3), std::u16string(u"a\0b\0", 4));
    // Both are freed on their own (the sanitizer reports a double free or a leak).
    EXPECT_EQ(x_.clear(&source), S_OK);
    EXPECT_EQ(x_.clear(&dest), S_OK);

    // An interface: one more reference, given back by clearing the copy.
    VARIANT held;
    x_.init(&held);
    held.vt = VT_DISPATCH;
    held.pdispVal = &object;
    VARIANT copy;
    x_.init(&copy);
    ASSERT_EQ(x_.copy(&copy, &held), S_OK);
    EXPECT_EQ(copy.pdispVal, static_cast<IDispatch*>(&object));
    EXPECT_EQ(object.refs, 2u);

    // Onto itself: nothing changes, no reference taken.
    ASSERT_EQ(x_.copy(&copy, &copy), S_OK);
    EXPECT_EQ(copy.vt, VT_DISPATCH);
    EXPECT_EQ(object.refs, 2u);
    VARIANT text = Text(u"Anta");
    const BSTR same = text.bstrVal;
    ASSERT_EQ(x_.copy(&text, &text), S_OK);
    EXPECT_EQ(text.bstrVal, same);
    EXPECT_EQ(x_.clear(&text), S_OK);

    // A text copied over the interface releases it.
    VARIANT word = Text(u"x");
    ASSERT_EQ(x_.copy(&copy, &word), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(x_.clear(&copy), S_OK);
    EXPECT_EQ(x_.clear(&word), S_OK);

    // A reference is copied as the same reference.
    LONG number = 42;
    VARIANT ref;
    x_.init(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &number;
    ASSERT_EQ(x_.copy(&copy, &ref), S_OK);
    EXPECT_EQ(copy.plVal, &number);
}

TEST_F(RuntimeExports, VariantCopyFailuresLeaveTheDestinationAsItWas) {
    VARIANT good = Text(u"Anta");
    VARIANT bad{};
    bad.vt = VT_ARRAY | VT_BSTR;
    struct Case {
        const char* what;
        VARIANT* dest;
        const VARIANT* src;
        HRESULT result;
    };
    VARIANT dest = Text(u"kept");
    VARIANT badDest{};
    badDest.vt = 0x0FFF;
    const std::vector<Case> cases = {
        {"null destination", nullptr, &good, E_INVALIDARG},
        {"null source", &dest, nullptr, E_INVALIDARG},
        {"source of an unknown type", &dest, &bad, DISP_E_BADVARTYPE},
        {"destination of an unknown type", &badDest, &good, DISP_E_BADVARTYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT before{};
        if (c.dest) before = *c.dest;
        EXPECT_EQ(x_.copy(c.dest, c.src), c.result);
        if (c.dest) {
            EXPECT_EQ(std::memcmp(c.dest, &before, sizeof before), 0);
        }
    }
    EXPECT_EQ(x_.clear(&dest), S_OK);
    EXPECT_EQ(x_.clear(&good), S_OK);
}

} // namespace
