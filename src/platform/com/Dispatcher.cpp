#include "platform/com/Dispatcher.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <cstring>
#include <new>
#include <string>

namespace com {

// ---- CallFrame ----

CallFrame::CallFrame(const MemberDesc& member) : member_(&member) {
    for (auto& a : args_)
        VariantInit(&a);
    VariantInit(&result_);
}

CallFrame::~CallFrame() {
    for (std::size_t i = 0; i < kMaxArgs; ++i)
        if (!(borrowed_ & (1u << i))) VariantClear(&args_[i]);
    VariantClear(&result_);
}

VARIANT& CallFrame::Borrow(std::size_t i, VARTYPE vt) {
    VariantClear(&args_[i]);
    borrowed_ |= 1u << i;
    args_[i].vt = vt;
    return args_[i];
}

VARIANT& CallFrame::SetResult(VARTYPE vt) {
    VariantClear(&result_);
    result_.vt = vt;
    return result_;
}

BSTR CallFrame::TakeBstr() {
    BSTR v = result_.vt == VT_BSTR ? result_.bstrVal : nullptr;
    VariantInit(&result_);
    return v;
}
LONG CallFrame::TakeI4() {
    return result_.vt == VT_I4 ? result_.lVal : 0;
}
double CallFrame::TakeR8() {
    return result_.vt == VT_R8 ? result_.dblVal : 0.0;
}
DATE CallFrame::TakeDate() {
    return result_.vt == VT_DATE ? result_.date : 0.0;
}
VARIANT_BOOL CallFrame::TakeBool() {
    return result_.vt == VT_BOOL ? result_.boolVal : VARIANT_FALSE;
}
IDispatch* CallFrame::TakeDispatch() {
    IDispatch* v = result_.vt == VT_DISPATCH ? result_.pdispVal : nullptr;
    VariantInit(&result_);
    return v;
}

// ---- names and member look-up ----

namespace {

char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool IsPut(MemberKind k) {
    return k == MemberKind::PropPut || k == MemberKind::PropPutRef;
}

} // namespace

bool SameName(const OLECHAR* a, const char* b) {
    if (!a || !b) return false;
    std::size_t i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i)
        if (Fold(a[i]) != Fold(static_cast<char16_t>(static_cast<unsigned char>(b[i])))) return false;
    return a[i] == 0 && b[i] == 0;
}

int FindMember(const InterfaceDesc& desc, DISPID dispid, WORD flags) {
    int fallback = -1;
    for (int i = 0; i < desc.memberCount; ++i) {
        const MemberDesc& m = desc.members[i];
        if (m.dispid != dispid) continue;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!IsPut(m.kind)) continue;
            // Prefer the kind asked for; the other put kind serves as well.
            const bool exact = (m.kind == MemberKind::PropPut && (flags & DISPATCH_PROPERTYPUT)) ||
                               (m.kind == MemberKind::PropPutRef && (flags & DISPATCH_PROPERTYPUTREF));
            if (exact) return i;
            if (fallback < 0) fallback = i;
        } else if (flags & static_cast<WORD>(m.kind)) {
            return i;
        }
    }
    return fallback;
}

// ---- TypeInfo ----

TypeInfo::TypeInfo(const InterfaceDesc& desc, SlotCaller caller, LCID lcid)
    : desc_(&desc), caller_(caller), lcid_(lcid) {}

HRESULT TypeInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
        *ppv = static_cast<ITypeInfo*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT TypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr) {
    if (!ppTypeAttr) return E_INVALIDARG;
    auto* a = new (std::nothrow) TYPEATTR{};
    if (!a) return E_OUTOFMEMORY;
    a->guid = desc_->iid;
    a->lcid = lcid_;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->cbSizeInstance = sizeof(void*);
    a->typekind = TKIND_INTERFACE;
    a->cFuncs = desc_->memberCount;
    a->cImplTypes = 1; // IDispatch
    a->cbSizeVft = static_cast<WORD>((kDispatchSlots + desc_->memberCount) * sizeof(void*));
    a->cbAlignment = alignof(void*);
    a->wTypeFlags = desc_->typeFlags;
    a->wMajorVerNum = desc_->majorVersion;
    a->wMinorVerNum = desc_->minorVersion;
    *ppTypeAttr = a;
    return S_OK;
}

void TypeInfo::ReleaseTypeAttr(TYPEATTR* pTypeAttr) {
    delete pTypeAttr;
}

namespace {

// A FUNCDESC and the records it points to, allocated as one block.
struct FuncDescBlock {
    FUNCDESC desc;
    ELEMDESC params[CallFrame::kMaxArgs];
    TYPEDESC pointee[CallFrame::kMaxArgs];
};

} // namespace

HRESULT TypeInfo::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) {
    if (!ppFuncDesc) return E_INVALIDARG;
    *ppFuncDesc = nullptr;
    if (index >= desc_->memberCount) return TYPE_E_ELEMENTNOTFOUND;
    const MemberDesc& m = desc_->members[index];
    auto* block = new (std::nothrow) FuncDescBlock{};
    if (!block) return E_OUTOFMEMORY;
    FUNCDESC& f = block->desc;
    f.memid = m.dispid;
    f.lprgelemdescParam = m.paramCount ? block->params : nullptr;
    f.funckind = FUNC_PUREVIRTUAL;
    f.invkind = static_cast<INVOKEKIND>(m.kind);
    f.callconv = CC_STDCALL;
    f.cParams = static_cast<SHORT>(m.paramCount);
    f.oVft = static_cast<SHORT>((kDispatchSlots + index) * sizeof(void*));
    f.elemdescFunc.tdesc.vt = VT_HRESULT;
    for (std::size_t i = 0; i < m.paramCount && i < CallFrame::kMaxArgs; ++i) {
        const ParamDesc& p = m.params[i];
        ELEMDESC& e = block->params[i];
        e.paramdesc.wParamFlags = p.flags;
        if (p.flags & PARAMFLAG_FOUT) {
            block->pointee[i].vt = p.vt;
            e.tdesc.vt = VT_PTR;
            e.tdesc.lptdesc = &block->pointee[i];
        } else {
            e.tdesc.vt = p.vt;
        }
    }
    *ppFuncDesc = &block->desc;
    return S_OK;
}

void TypeInfo::ReleaseFuncDesc(FUNCDESC* pFuncDesc) {
    delete reinterpret_cast<FuncDescBlock*>(pFuncDesc);
}

HRESULT TypeInfo::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) {
    if (!rgBstrNames || !pcNames) return E_INVALIDARG;
    *pcNames = 0;
    for (int i = 0; i < desc_->memberCount; ++i) {
        const MemberDesc& m = desc_->members[i];
        if (m.dispid != memid) continue;
        UINT n = 0;
        if (n < cMaxNames) rgBstrNames[n++] = AllocBstrAlways(m.name);
        for (std::size_t p = 0; p < m.paramCount && n < cMaxNames; ++p)
            rgBstrNames[n++] = AllocBstrAlways(m.params[p].name);
        *pcNames = n;
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) {
    if (!rgszNames || !pMemId || cNames == 0) return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i)
        pMemId[i] = DISPID_UNKNOWN;
    const MemberDesc* found = nullptr;
    for (int i = 0; i < desc_->memberCount && !found; ++i)
        if (SameName(rgszNames[0], desc_->members[i].name)) found = &desc_->members[i];
    if (!found) return DISP_E_UNKNOWNNAME;
    pMemId[0] = found->dispid;
    HRESULT hr = S_OK;
    for (UINT n = 1; n < cNames; ++n) {
        // A parameter's DISPID is its position; a property's get and put share the names.
        for (int i = 0; i < desc_->memberCount && pMemId[n] == DISPID_UNKNOWN; ++i) {
            const MemberDesc& m = desc_->members[i];
            if (m.dispid != found->dispid) continue;
            for (std::size_t p = 0; p < m.InCount(); ++p)
                if (SameName(rgszNames[n], m.params[p].name)) {
                    pMemId[n] = static_cast<DISPID>(p);
                    break;
                }
        }
        if (pMemId[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT TypeInfo::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!pvInstance || !pDispParams) return E_INVALIDARG;
    const DISPPARAMS& dp = *pDispParams;
    if (dp.cNamedArgs > dp.cArgs || (dp.cArgs && !dp.rgvarg) || (dp.cNamedArgs && !dp.rgdispidNamedArgs))
        return E_INVALIDARG;
    const int index = FindMember(*desc_, memid, wFlags);
    if (index < 0) return DISP_E_MEMBERNOTFOUND;
    const MemberDesc& m = desc_->members[index];
    const std::size_t inCount = m.InCount();
    if (dp.cArgs > inCount) return DISP_E_BADPARAMCOUNT;

    // Which entry of rgvarg feeds each parameter: positional arguments come last in rgvarg,
    // in reverse order; named ones first, each with its parameter's DISPID.
    int source[CallFrame::kMaxArgs];
    for (auto& s : source)
        s = -1;
    const UINT positional = dp.cArgs - dp.cNamedArgs;
    for (UINT p = 0; p < positional; ++p)
        source[p] = static_cast<int>(dp.cArgs - 1 - p);
    for (UINT j = 0; j < dp.cNamedArgs; ++j) {
        const DISPID id = dp.rgdispidNamedArgs[j];
        std::size_t p;
        if (id == DISPID_PROPERTYPUT && (m.kind == MemberKind::PropPut || m.kind == MemberKind::PropPutRef))
            p = inCount - 1;
        else if (id >= 0 && static_cast<std::size_t>(id) < inCount)
            p = static_cast<std::size_t>(id);
        else {
            if (puArgErr) *puArgErr = j;
            return DISP_E_PARAMNOTFOUND;
        }
        if (source[p] >= 0) {
            if (puArgErr) *puArgErr = j;
            return DISP_E_PARAMNOTFOUND;
        }
        source[p] = static_cast<int>(j);
    }

    CallFrame frame(m);
    for (std::size_t p = 0; p < inCount; ++p) {
        if (source[p] < 0) return DISP_E_PARAMNOTOPTIONAL;
        frame.Own(p);
        const HRESULT hr = VariantChangeType(&frame.Arg(p), &dp.rgvarg[source[p]], 0, m.params[p].vt);
        if (FAILED(hr)) {
            if (puArgErr) *puArgErr = static_cast<UINT>(source[p]);
            return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
        }
    }

    const HRESULT hr = caller_(pvInstance, static_cast<std::size_t>(index), frame);
    if (FAILED(hr)) {
        // The member failed: report it as an exception, with the error information it left.
        if (pExcepInfo) {
            std::memset(pExcepInfo, 0, sizeof(EXCEPINFO));
            pExcepInfo->scode = hr;
            ComPtr<IErrorInfo> info;
            if (GetErrorInfo(0, info.Out()) == S_OK && info) {
                info->GetSource(&pExcepInfo->bstrSource);
                info->GetDescription(&pExcepInfo->bstrDescription);
                info->GetHelpFile(&pExcepInfo->bstrHelpFile);
                info->GetHelpContext(&pExcepInfo->dwHelpContext);
            }
        }
        return DISP_E_EXCEPTION;
    }
    if (pVarResult) {
        VariantInit(pVarResult);
        *pVarResult = frame.Result();
        VariantInit(&frame.Result()); // ownership passed to the caller
    }
    return hr;
}

HRESULT TypeInfo::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                   DWORD* pdwHelpContext, BSTR* pBstrHelpFile) {
    const char* name = nullptr;
    if (memid == MEMBERID_NIL)
        name = desc_->name;
    else
        for (int i = 0; i < desc_->memberCount && !name; ++i)
            if (desc_->members[i].dispid == memid) name = desc_->members[i].name;
    if (!name) return TYPE_E_ELEMENTNOTFOUND;
    if (pBstrName) *pBstrName = AllocBstrAlways(name);
    if (pBstrDocString) *pBstrDocString = nullptr;
    if (pdwHelpContext) *pdwHelpContext = 0;
    if (pBstrHelpFile) *pBstrHelpFile = nullptr;
    return S_OK;
}

HRESULT TypeInfo::GetTypeComp(ITypeComp** p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
}
HRESULT TypeInfo::GetVarDesc(UINT, VARDESC** p) {
    if (p) *p = nullptr;
    return TYPE_E_ELEMENTNOTFOUND; // interfaces have no variables
}
HRESULT TypeInfo::GetRefTypeOfImplType(UINT, HREFTYPE*) {
    return E_NOTIMPL;
}
HRESULT TypeInfo::GetImplTypeFlags(UINT, INT*) {
    return E_NOTIMPL;
}
HRESULT TypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) {
    return E_NOTIMPL;
}
HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE, ITypeInfo** p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
}
HRESULT TypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
}
HRESULT TypeInfo::CreateInstance(IUnknown*, REFIID, PVOID* p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
}
HRESULT TypeInfo::GetMops(MEMBERID, BSTR* p) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
}
HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** p, UINT*) {
    if (p) *p = nullptr;
    return E_NOTIMPL;
}
void TypeInfo::ReleaseVarDesc(VARDESC*) {}

} // namespace com
