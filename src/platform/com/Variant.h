#pragma once
// VARIANT with the layout of the Windows definition on LP64: 24 bytes, the type tag `vt` first,
// three reserved words, the value at offset 8. Holds the types the automation interface uses
// (I2, I4, R8, BOOL, BSTR, DATE, DISPATCH, UNKNOWN, ERROR, EMPTY, NULL) and their VT_BYREF forms.
#include "platform/com/Bstr.h"
#include "platform/com/ComBase.h"

#include <cstddef>

struct IDispatch;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_USERDEFINED = 29,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT;
using VARIANTARG = VARIANT;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        std::int64_t llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        std::int64_t* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        PVOID byref;
        char cVal;
        USHORT uiVal;
        ULONG ulVal;
        std::uint64_t ullVal;
        INT intVal;
        UINT uintVal;
        struct {
            PVOID pvRecord;
            PVOID pRecInfo;
        } brecVal;
    };
};

static_assert(sizeof(VARIANT) == 24, "VARIANT must be 24 bytes as on Windows x64");
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, lVal) == 8, "the value of a VARIANT is at offset 8");
static_assert(offsetof(VARIANT, bstrVal) == 8);
static_assert(offsetof(VARIANT, dblVal) == 8);

// Accessors as the usual headers spell them.
#define V_VT(X) ((X)->vt)
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_I2(X) ((X)->iVal)
#define V_I4(X) ((X)->lVal)
#define V_R8(X) ((X)->dblVal)
#define V_BOOL(X) ((X)->boolVal)
#define V_DATE(X) ((X)->date)
#define V_BSTR(X) ((X)->bstrVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_ERROR(X) ((X)->scode)
#define V_BYREF(X) ((X)->byref)
#define V_VARIANTREF(X) ((X)->pvarVal)

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
constexpr USHORT VARIANT_ALPHABOOL = 0x2; // BOOL to text as "True" / "False" instead of "-1" / "0"

void VariantInit(VARIANTARG* v);
// Frees what the variant owns (BSTR, interface reference) and leaves it VT_EMPTY. E_INVALIDARG
// for null; DISP_E_BADVARTYPE, the variant left as it is, for a type this runtime does not know
// (arrays, records, vectors and values out of the type range).
HRESULT VariantClear(VARIANTARG* v);
// Deep copy: dest is cleared, then gets a new BSTR (byte for byte), one more reference for an
// interface; VT_BYREF values are copied as the same reference. A copy onto itself does nothing.
// E_INVALIDARG for null, DISP_E_BADVARTYPE for a type of src or dest this runtime does not know,
// E_OUTOFMEMORY; dest is left as it is on failure.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// Copy of the value a VT_BYREF variant points to (a plain copy for other variants).
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// Coerces src to type vt into dest (dest may be src). Supported: EMPTY, NULL, I2, I4, R8, BOOL,
// BSTR, DATE, ERROR, DISPATCH and UNKNOWN, sources also in their VT_BYREF forms. Text is parsed and
// written with "." decimals and ISO dates. Failures: DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW,
// DISP_E_BADVARTYPE; dest is left unchanged on failure.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt);

namespace com {

// Owns one VARIANT and clears it when it goes.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const Variant& o) {
        VariantInit(this);
        VariantCopy(this, &o);
    }
    Variant(Variant&& o) noexcept : VARIANT(o) { VariantInit(&o); }
    Variant& operator=(const Variant& o) {
        if (this != &o) VariantCopy(this, &o);
        return *this;
    }
    ~Variant() { VariantClear(this); }

    static Variant I4(LONG value);
    static Variant I2(SHORT value);
    static Variant R8(double value);
    static Variant Bool(bool value);
    static Variant Date(DATE value);
    static Variant Text(std::string_view utf8); // an allocated BSTR, also for the empty text
    static Variant Error(SCODE code);
    static Variant Dispatch(IDispatch* p); // takes one more reference
};

} // namespace com
