#include "platform/com/Bstr.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::uint32_t PrefixOf(BSTR b) {
    std::uint32_t n;
    std::memcpy(&n, reinterpret_cast<const char*>(b) - 4, 4);
    return n;
}

TEST(Bstr, HoldsByteLengthInTheFourBytesBeforeTheTextAndIsZeroTerminated) {
    BSTR b = SysAllocString(u"Kelo\u00e8");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PrefixOf(b), 10u);
    EXPECT_EQ(SysStringByteLen(b), 10u);
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_EQ(b[5], u'\0');
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(char16_t), 0u);
    SysFreeString(b);
}

TEST(Bstr, LengthFormKeepsEmbeddedZerosAndNullTextGivesZeroedSpace) {
    const char16_t text[] = {u'a', u'\0', u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[2], u'b');
    EXPECT_EQ(b[3], u'\0');
    SysFreeString(b);

    BSTR space = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(SysStringLen(space), 4u);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(space[i], u'\0');
    SysFreeString(space);
}

TEST(Bstr, ByteLengthFormKeepsAnOddLength) {
    BSTR b = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(b), 3u);
    EXPECT_EQ(SysStringLen(b), 1u);
    EXPECT_EQ(std::memcmp(b, "abc", 3), 0);
    SysFreeString(b);
}

TEST(Bstr, NullIsTheEmptyText) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(com::BstrToUtf8(nullptr), "");
}

TEST(Bstr, ReAllocReplacesAndFreesTheOldText) {
    BSTR b = SysAllocString(u"old");
    ASSERT_TRUE(SysReAllocString(&b, u"longer text"));
    EXPECT_EQ(com::BstrToUtf8(b), "longer text");
    ASSERT_TRUE(SysReAllocStringLen(&b, u"abcdef", 2));
    EXPECT_EQ(com::BstrToUtf8(b), "ab");
    SysFreeString(b);
}

TEST(Bstr, Utf8ConversionsAtTheBoundary) {
    // The empty text goes out as a null BSTR, as every member returns it.
    EXPECT_EQ(com::AllocBstr(""), nullptr);
    BSTR empty = com::AllocBstrAlways("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);

    com::Bstr text("Perché € 𝄞");
    EXPECT_EQ(text.Length(), 11u); // the clef is a surrogate pair
    EXPECT_EQ(text.get()[7], u'\u20ac');
    EXPECT_EQ(text.Utf8(), "Perché € 𝄞");
}

// A BSTR made from UTF-8 holds what rtl::Utf8ToUtf16 makes of the text, bytes that are not
// UTF-8 included, with its length and terminator.
TEST(Bstr, MadeFromUtf8AsTheUtf16Conversion) {
    for (const std::string& text :
         {std::string("ascii only <ROW a=\"1\"/>"), std::string("Perch\xC3\xA9"),
          std::string("\xE2\x82\xAC \xF0\x9D\x84\x9E end"), std::string("bad \xFF\xC3 bytes"),
          std::string("cut \xF0\x9D"), std::string(1, '\0') + "zero"}) {
        const std::u16string expected = rtl::Utf8ToUtf16(text);
        com::Bstr b = com::Bstr::Attach(com::AllocBstrAlways(text));
        ASSERT_EQ(b.Length(), expected.size()) << text;
        EXPECT_EQ(std::u16string(b.get(), b.Length()), expected) << text;
        EXPECT_EQ(b.get()[b.Length()], 0) << text;
    }
}

} // namespace
