#pragma once
// Late-bound calls for tests: a member of any automation object called by name through
// GetIDsOfNames and Invoke, as a script host does, with what came back (result, EXCEPINFO,
// the argument in error).
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <string>
#include <vector>

namespace dispatchcall {

struct Outcome {
    HRESULT hr = E_FAIL;
    com::Variant result;
    // From EXCEPINFO when the member failed (DISP_E_EXCEPTION).
    SCODE scode = S_OK;
    std::string description;
    std::string source;
    UINT argErr = ~0u;
};

// A null BSTR argument (the empty text, as a caller may pass it).
inline com::Variant NullText() {
    com::Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = nullptr;
    return v;
}

// The DISPID of a member name, or DISPID_UNKNOWN.
inline DISPID Id(IDispatch* object, const std::string& name) {
    const std::u16string wide(name.begin(), name.end());
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    return object->GetIDsOfNames(IID_NULL, names, 1, 0, &id) == S_OK ? id : DISPID_UNKNOWN;
}

// Invoke with positional arguments in natural order (DISPPARAMS carries them reversed); a put
// names its value DISPID_PROPERTYPUT.
inline Outcome Call(IDispatch* object, DISPID id, WORD flags, std::vector<com::Variant> args = {}) {
    std::vector<com::Variant> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    const bool isPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool namesPut = isPut && !reversed.empty();
    DISPPARAMS dp{reversed.data(), namesPut ? &put : nullptr, static_cast<UINT>(reversed.size()),
                  namesPut ? 1u : 0u};
    Outcome out;
    EXCEPINFO excep{};
    out.hr = object->Invoke(id, IID_NULL, 0, flags, &dp, isPut ? nullptr : &out.result, &excep, &out.argErr);
    if (out.hr == DISP_E_EXCEPTION) {
        out.scode = excep.scode;
        out.description = com::BstrToUtf8(excep.bstrDescription);
        out.source = com::BstrToUtf8(excep.bstrSource);
    }
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    return out;
}

inline Outcome Call(IDispatch* object, const std::string& name, WORD flags,
                    std::vector<com::Variant> args = {}) {
    return Call(object, Id(object, name), flags, std::move(args));
}

inline Outcome Get(IDispatch* object, const std::string& name, std::vector<com::Variant> args = {}) {
    return Call(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args));
}

// The text of a result (a null BSTR is the empty text).
inline std::string Text(const Outcome& o) {
    return o.result.vt == VT_BSTR ? com::BstrToUtf8(o.result.bstrVal) : "<not a text>";
}

// The object of a result, with its own reference (null when the result holds none).
template <class I> com::ComPtr<I> Object(const Outcome& o) {
    if (o.result.vt != VT_DISPATCH || o.result.pdispVal == nullptr) return {};
    return com::ComPtr<I>(static_cast<I*>(o.result.pdispVal));
}

} // namespace dispatchcall
