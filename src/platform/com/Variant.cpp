/*
 * Implements the automation variant functions for plain types: clearing, copying and converting. A
 * conversion has two steps: ReadPlain follows any reference and sorts the source into a Plain,
 * then Coerce chooses the target type and, for most targets, lets one of the To functions make the
 * value. VariantChangeType wraps this around a local result, so the destination changes only after
 * success. Clearing and copying refuse types that KnownType rejects. The factories at the end
 * build Variant values directly.
 */
#include "platform/com/Variant.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The value of a source variant after following VT_BYREF, without copying what it owns.
struct Plain {
    // Tells which field below counts: i for VT_I2, VT_I4 and VT_BOOL, d for VT_R8 and VT_DATE, s
    // for VT_BSTR, unk for both interface types and err for VT_ERROR.
    VARTYPE vt = VT_EMPTY;
    std::int64_t i = 0;
    double d = 0;
    // Borrowed from the source, as unk is: no reference is added and nothing is freed, so the
    // source must outlive this value.
    const OLECHAR* s = nullptr;
    IUnknown* unk = nullptr;
    SCODE err = 0;
};

HRESULT ReadPlain(const VARIANT* src, Plain& out) {
    VARTYPE vt = src->vt;
    if (vt == (VT_VARIANT | VT_BYREF)) {
        if (!src->pvarVal) return E_INVALIDARG;
        // One level of variant reference is followed. Without this test, a variant that refers to
        // itself would recurse without end.
        if (src->pvarVal->vt == (VT_VARIANT | VT_BYREF)) return DISP_E_BADVARTYPE;
        return ReadPlain(src->pvarVal, out);
    }
    const bool byref = (vt & VT_BYREF) != 0;
    const VARTYPE base = vt & static_cast<VARTYPE>(~VT_BYREF);
    // The byref member shares its storage with the typed pointers read below, so this one test
    // covers them all.
    if (byref && !src->byref) return E_INVALIDARG;
    out.vt = base;
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
        if (byref) return DISP_E_BADVARTYPE;
        return S_OK;
    case VT_I2:
        out.i = byref ? *src->piVal : src->iVal;
        return S_OK;
    case VT_I4:
        out.i = byref ? *src->plVal : src->lVal;
        return S_OK;
    case VT_R8:
        out.d = byref ? *src->pdblVal : src->dblVal;
        return S_OK;
    case VT_DATE:
        out.d = byref ? *src->pdate : src->date;
        return S_OK;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so true arrives as -1 and converts to the integer -1 or the real
        // -1.0.
        out.i = byref ? *src->pboolVal : src->boolVal;
        return S_OK;
    case VT_ERROR:
        out.err = byref ? *src->pscode : src->scode;
        return S_OK;
    case VT_BSTR:
        out.s = byref ? *src->pbstrVal : src->bstrVal;
        return S_OK;
    case VT_DISPATCH:
        out.unk = byref ? *src->ppdispVal : src->pdispVal;
        return S_OK;
    case VT_UNKNOWN:
        out.unk = byref ? *src->ppunkVal : src->punkVal;
        return S_OK;
    default:
        return DISP_E_BADVARTYPE;
    }
}

std::optional<double> ParseNumber(const OLECHAR* s) {
    const std::string text = rtl::Trim(com::BstrToUtf8(s));
    double value = 0;
    // Blank text is not a number and ends in a type mismatch, whereas VT_EMPTY converts to zero.
    if (text.empty() || !rtl::TryStrToFloat(text, value)) return std::nullopt;
    return value;
}

// Real to integer as the platform does it: halves to the even neighbour, range checked.
HRESULT RealToInteger(double d, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // NaN compares false with both limits, so it would pass the range check and reach the integer
    // cast, whose result is then undefined.
    if (std::isnan(d)) return DISP_E_OVERFLOW;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding: for VT_I2, 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768 and
    // overflows.
    const double r = std::nearbyint(d);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return DISP_E_OVERFLOW;
    out = static_cast<std::int64_t>(r);
    return S_OK;
}

HRESULT ToInteger(const Plain& p, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    switch (p.vt) {
    case VT_EMPTY:
        out = 0;
        return S_OK;
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
        // A value that does not fit is refused, not cut down: 70000 asked for as VT_I2 is an
        // overflow.
        if (p.i < lo || p.i > hi) return DISP_E_OVERFLOW;
        out = p.i;
        return S_OK;
    case VT_R8:
    case VT_DATE:
        return RealToInteger(p.d, lo, hi, out);
    case VT_BSTR: {
        auto n = ParseNumber(p.s);
        if (!n) return DISP_E_TYPEMISMATCH;
        return RealToInteger(*n, lo, hi, out);
    }
    // Error codes and interface pointers have no numeric reading. VT_NULL does not get this far,
    // as Coerce turns it away first.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToReal(const Plain& p, double& out) {
    switch (p.vt) {
    case VT_EMPTY:
        out = 0;
        return S_OK;
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
        out = static_cast<double>(p.i);
        return S_OK;
    case VT_R8:
    case VT_DATE:
        out = p.d;
        return S_OK;
    case VT_BSTR: {
        auto n = ParseNumber(p.s);
        if (!n) return DISP_E_TYPEMISMATCH;
        out = *n;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// OLE dates run from 1 January 100 to 31 December 9999.
constexpr double kMinDate = -657434.0;
// An exclusive bound, one day past the last date: 2958465.75 is 18:00 on 31 December 9999 and
// still passes.
constexpr double kMaxDate = 2958466.0;

HRESULT ToDate(const Plain& p, double& out) {
    // Text goes to the ISO date parser and not through ToReal. A parser failure becomes a type
    // mismatch; other exceptions travel on to VariantChangeType.
    if (p.vt == VT_BSTR) {
        try {
            out = rtl::IsoToDateTime(rtl::Trim(com::BstrToUtf8(p.s)));
            return S_OK;
        } catch (const rtl::Exception&) {
            return DISP_E_TYPEMISMATCH;
        }
    }
    HRESULT hr = ToReal(p, out);
    if (FAILED(hr)) return hr;
    // Numbers count days from 30 December 1899, so 1.5 is noon on the 31st. NaN needs its own test
    // because both comparisons are false for it.
    if (std::isnan(out) || out < kMinDate || out >= kMaxDate) return DISP_E_OVERFLOW;
    return S_OK;
}

HRESULT ToBool(const Plain& p, bool& out) {
    switch (p.vt) {
    case VT_EMPTY:
        out = false;
        return S_OK;
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
        out = p.i != 0;
        return S_OK;
    case VT_R8:
    case VT_DATE:
        // There is no rounding here: 0.4 is true, although ToInteger would make it 0.
        out = p.d != 0;
        return S_OK;
    case VT_BSTR: {
        const std::string text = rtl::Trim(com::BstrToUtf8(p.s));
        // The two words are tried first, then a number: "-3" is true, and text that is neither is
        // a type mismatch.
        if (rtl::SameText(text, "true")) {
            out = true;
            return S_OK;
        }
        if (rtl::SameText(text, "false")) {
            out = false;
            return S_OK;
        }
        auto n = ParseNumber(p.s);
        if (!n) return DISP_E_TYPEMISMATCH;
        out = *n != 0;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::string DateText(double d) {
    // A whole number of days has no time part, so 2.0 is written as a date alone and 2.25 as a
    // date with 06:00.
    return d == std::floor(d) ? rtl::DateToIso(d) : rtl::DateTimeToIso(d);
}

HRESULT ToText(const Plain& p, USHORT flags, BSTR& out) {
    std::string text;
    switch (p.vt) {
    case VT_EMPTY:
        break;
    case VT_I2:
    case VT_I4:
        text = rtl::IntToStr(p.i);
        break;
    case VT_R8:
        text = rtl::FloatToStr(p.d);
        break;
    case VT_DATE:
        text = DateText(p.d);
        break;
    case VT_BOOL:
        // Without the flag the text matches the numeric value of a variant boolean, hence "-1" for
        // true.
        if (flags & VARIANT_ALPHABOOL)
            text = p.i ? "True" : "False";
        else
            text = p.i ? "-1" : "0";
        break;
    case VT_BSTR:
        // Copied by its stored length and not up to the first zero, so embedded zeros survive. The
        // cast is there only because SysStringLen takes a BSTR.
        out = SysAllocStringLen(p.s, SysStringLen(const_cast<BSTR>(p.s)));
        return out ? S_OK : E_OUTOFMEMORY;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    out = com::AllocBstrAlways(text);
    return S_OK;
}

// Expects a result fresh from VariantInit. Each case sets result.vt only when no further step can
// fail, so a failed conversion leaves VT_EMPTY and the caller's clean-up frees nothing.
HRESULT Coerce(VARIANT& result, const VARIANT* src, USHORT flags, VARTYPE vt) {
    Plain p;
    HRESULT hr = ReadPlain(src, p);
    if (FAILED(hr)) return hr;
    // Null converts only to itself, while VT_EMPTY also becomes zero, false or an empty string.
    if (p.vt == VT_NULL && vt != VT_NULL) return DISP_E_TYPEMISMATCH;
    std::int64_t i = 0;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        if (p.vt != vt) return DISP_E_TYPEMISMATCH;
        result.vt = vt;
        return S_OK;
    case VT_I2:
        hr = ToInteger(p, std::numeric_limits<SHORT>::min(), std::numeric_limits<SHORT>::max(), i);
        if (FAILED(hr)) return hr;
        result.vt = VT_I2;
        result.iVal = static_cast<SHORT>(i);
        return S_OK;
    case VT_I4:
        hr = ToInteger(p, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), i);
        if (FAILED(hr)) return hr;
        result.vt = VT_I4;
        result.lVal = static_cast<LONG>(i);
        return S_OK;
    case VT_R8:
        hr = ToReal(p, result.dblVal);
        if (FAILED(hr)) return hr;
        result.vt = VT_R8;
        return S_OK;
    case VT_DATE:
        // ToDate may store an out-of-range number before it fails; vt is still VT_EMPTY then, so
        // that number is ignored.
        hr = ToDate(p, result.date);
        if (FAILED(hr)) return hr;
        result.vt = VT_DATE;
        return S_OK;
    case VT_BOOL: {
        bool b = false;
        hr = ToBool(p, b);
        if (FAILED(hr)) return hr;
        result.vt = VT_BOOL;
        // VARIANT_TRUE is -1, whereas storing the bool directly would give 1.
        result.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_BSTR:
        hr = ToText(p, flags, result.bstrVal);
        if (FAILED(hr)) return hr;
        result.vt = VT_BSTR;
        return S_OK;
    case VT_ERROR:
        if (p.vt != VT_ERROR) return DISP_E_TYPEMISMATCH;
        result.vt = VT_ERROR;
        result.scode = p.err;
        return S_OK;
    case VT_DISPATCH:
        if (p.vt == VT_DISPATCH) {
            result.vt = VT_DISPATCH;
            // The cast back is valid because ReadPlain stored an IDispatch pointer for this type.
            // The result needs its own reference, as p only borrows.
            result.pdispVal = static_cast<IDispatch*>(p.unk);
            if (p.unk) p.unk->AddRef();
            return S_OK;
        }
        if (p.vt == VT_UNKNOWN && p.unk) {
            void* d = nullptr;
            // A successful query already counts the reference it returns, so no AddRef follows. A
            // null VT_UNKNOWN skips this branch and ends as a type mismatch.
            if (FAILED(p.unk->QueryInterface(IID_IDispatch, &d))) return DISP_E_TYPEMISMATCH;
            result.vt = VT_DISPATCH;
            result.pdispVal = static_cast<IDispatch*>(d);
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
        if (p.vt != VT_DISPATCH && p.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
        result.vt = VT_UNKNOWN;
        // An IDispatch is also an IUnknown, so either pointer is taken as it is, without a query;
        // null stays null.
        result.punkVal = p.unk;
        if (p.unk) p.unk->AddRef();
        return S_OK;
    default:
        return DISP_E_BADVARTYPE;
    }
}

// Whether this runtime knows a variant's type: the plain automation types and their VT_BYREF
// forms (a reference to a variant included), as the Windows runtime validates them. Arrays,
// vectors and records are not held by this runtime: it could not free what they own.
bool KnownType(VARTYPE vt) {
    if (vt & ~(VT_BYREF | VT_TYPEMASK)) return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    if (base > VT_UINT || base == 15) return false;
    // VT_EMPTY and VT_NULL carry no value that a reference could point to.
    if ((vt & VT_BYREF) && base <= VT_NULL) return false;
    return true;
}

} // namespace

void VariantInit(VARIANTARG* v) {
    if (!v) return;
    // Overwrites without freeing, so it is meant for raw storage. On a variant that still owns a
    // string or an object it would leak; VariantClear is the call for that.
    std::memset(v, 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v) return E_INVALIDARG;
    if (!KnownType(v->vt)) return DISP_E_BADVARTYPE; // what it would own is unknown: left as it is
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_DISPATCH:
        if (v->pdispVal) v->pdispVal->Release();
        break;
    case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
    default:
        break; // plain values and VT_BYREF references own nothing
    }
    // Back to VT_EMPTY, so clearing the same variant again releases nothing twice.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    if (!KnownType(dest->vt)) return DISP_E_BADVARTYPE; // dest could not be cleared
    // The bitwise copy is enough for plain values and VT_BYREF references. Strings are duplicated
    // and objects counted before dest is cleared: a failed allocation leaves dest intact, and an
    // object held by both sides does not drop to zero references in between.
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        // Byte for byte: embedded zeros and an odd byte length are kept.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                             SysStringByteLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if (src->vt == VT_DISPATCH && src->pdispVal) {
        src->pdispVal->AddRef();
    } else if (src->vt == VT_UNKNOWN && src->punkVal) {
        src->punkVal->AddRef();
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    const VARTYPE base = src->vt & static_cast<VARTYPE>(~VT_BYREF);
    if (base == VT_VARIANT && !src->pvarVal) return E_INVALIDARG;
    // Asking for the type behind the reference reduces the conversion to following it and copying
    // the value: VT_I4 | VT_BYREF pointing at 7 gives a VT_I4 holding 7.
    return VariantChangeType(dest, src, 0, base == VT_VARIANT ? src->pvarVal->vt : base);
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    // Conversions allocate and parse, so they may throw. Exceptions end here as an HRESULT, with
    // lack of memory kept apart from text that cannot be converted.
    try {
        hr = Coerce(result, src, flags, vt);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    VariantClear(dest); // after the coercion: dest may be src
    *dest = result;
    return S_OK;
}

// The LCID is ignored, so the result is the same for each locale.
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags, VARTYPE vt) {
    return VariantChangeType(dest, src, flags, vt);
}

namespace com {

Variant Variant::I4(LONG value) {
    Variant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
Variant Variant::I2(SHORT value) {
    Variant v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}
Variant Variant::R8(double value) {
    Variant v;
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}
Variant Variant::Bool(bool value) {
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
Variant Variant::Date(DATE value) {
    Variant v;
    v.vt = VT_DATE;
    // Stored as given, without the range check that ToDate makes.
    v.date = value;
    return v;
}
Variant Variant::Text(std::string_view utf8) {
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = AllocBstrAlways(utf8);
    return v;
}
Variant Variant::Error(SCODE code) {
    Variant v;
    v.vt = VT_ERROR;
    v.scode = code;
    return v;
}
Variant Variant::Dispatch(IDispatch* p) {
    Variant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = p;
    // The variant takes a reference of its own; the caller keeps the one it has.
    if (p) p->AddRef();
    return v;
}

} // namespace com
