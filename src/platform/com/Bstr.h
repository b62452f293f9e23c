#pragma once
// BSTR: a pointer to zero-terminated UTF-16 text whose byte length is stored in the four bytes
// before it, allocated and freed only through the Sys* functions. A null BSTR is the empty text.
#include "platform/com/ComBase.h"

#include <string>
#include <string_view>

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Byte-length form: `bytes` bytes of `data` (may be odd), followed by a 16-bit terminator.
BSTR SysAllocStringByteLen(const char* data, UINT bytes);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
// Replaces *target with a copy of `text` (freeing the old one); FALSE when out of memory.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);

namespace com {

// UTF-8 text in, new BSTR out; the empty text gives a null BSTR, as every member returns it.
BSTR AllocBstr(std::string_view utf8);
// The same, but the empty text gives an allocated empty BSTR (for places that need one).
BSTR AllocBstrAlways(std::string_view utf8);
// The UTF-8 text a BSTR holds; a null BSTR is the empty text.
std::string BstrToUtf8(const OLECHAR* text);
std::u16string_view BstrView(const OLECHAR* text);

// Owns one BSTR and frees it when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view utf8) : p_(AllocBstr(utf8)) {}
    static Bstr Attach(BSTR p) {
        Bstr b;
        b.p_ = p;
        return b;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Bstr& operator=(Bstr&& o) noexcept {
        if (this != &o) {
            SysFreeString(p_);
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    ~Bstr() { SysFreeString(p_); }

    BSTR get() const { return p_; }
    // For an out parameter: frees what it held and hands out the slot.
    BSTR* Out() {
        SysFreeString(p_);
        p_ = nullptr;
        return &p_;
    }
    BSTR Detach() {
        BSTR p = p_;
        p_ = nullptr;
        return p;
    }
    UINT Length() const { return SysStringLen(p_); }
    std::string Utf8() const { return BstrToUtf8(p_); }

private:
    BSTR p_ = nullptr;
};

} // namespace com
