#include "platform/com/Bstr.h"

#include "platform/rtl/Strings.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The block is [8-byte header whose last four bytes hold the byte length][text][2-byte zero];
// the BSTR points just after the header, so it is 8-byte aligned and its length is at p - 4.
constexpr std::size_t kHeader = 8;

BSTR AllocateBytes(const void* data, std::size_t bytes) {
    if (bytes > std::numeric_limits<std::uint32_t>::max() - 16) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + bytes + sizeof(OLECHAR) + 1));
    if (!block) return nullptr;
    const auto length = static_cast<std::uint32_t>(bytes);
    std::memset(block, 0, kHeader);
    std::memcpy(block + kHeader - sizeof(length), &length, sizeof(length));
    if (data)
        std::memcpy(block + kHeader, data, bytes);
    else
        std::memset(block + kHeader, 0, bytes);
    // Terminator: two zero bytes (three for an odd byte length, so the text stays terminated
    // at the next 16-bit boundary).
    std::memset(block + kHeader + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(block + kHeader);
}

unsigned char* BlockOf(BSTR text) {
    return reinterpret_cast<unsigned char*>(text) - kHeader;
}

std::size_t Length16(const OLECHAR* text) {
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    return AllocateBytes(text, Length16(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return AllocateBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* data, UINT bytes) {
    return AllocateBytes(data, bytes);
}

void SysFreeString(BSTR text) {
    if (text) std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t length;
    std::memcpy(&length, reinterpret_cast<unsigned char*>(text) - sizeof(length), sizeof(length));
    return length;
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target) return 0;
    BSTR copy = SysAllocString(text);
    if (text && !copy) return 0;
    SysFreeString(*target);
    *target = copy;
    return 1;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
    if (!target) return 0;
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy) return 0;
    SysFreeString(*target);
    *target = copy;
    return 1;
}

namespace com {

std::u16string_view BstrView(const OLECHAR* text) {
    if (!text) return {};
    return std::u16string_view(text, SysStringLen(const_cast<BSTR>(text)));
}

BSTR AllocBstrAlways(std::string_view utf8) {
    // Decoded straight into the string's own block (as rtl::Utf8ToUtf16 decodes), with no
    // UTF-16 copy in between: a long text (a data packet) is held once in each form, not twice.
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            ++pos;
            ++units;
        } else {
            units += rtl::DecodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
        }
    }
    if (units > std::numeric_limits<UINT>::max() / sizeof(OLECHAR)) throw std::bad_alloc();
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!result) throw std::bad_alloc();
    OLECHAR* out = result;
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            *out++ = static_cast<OLECHAR>(utf8[pos++]);
            continue;
        }
        const char32_t cp = rtl::DecodeUtf8(utf8, pos);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            *out++ = static_cast<OLECHAR>(0xD800 + (v >> 10));
            *out++ = static_cast<OLECHAR>(0xDC00 + (v & 0x3FF));
        } else {
            *out++ = static_cast<OLECHAR>(cp);
        }
    }
    return result;
}

BSTR AllocBstr(std::string_view utf8) {
    if (utf8.empty()) return nullptr;
    return AllocBstrAlways(utf8);
}

std::string BstrToUtf8(const OLECHAR* text) {
    return rtl::Utf16ToUtf8(BstrView(text));
}

} // namespace com
