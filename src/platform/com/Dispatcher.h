#pragma once
// Table-driven dispatch: the call frame that carries one member call's arguments and result in
// their declared types, and the type information of one interface, which resolves names
// (GetIDsOfNames) and runs IDispatch::Invoke by coercing the DISPPARAMS into a call frame and
// calling the interface's vtable slot through the slot caller generated for it.
#include "platform/com/Dispatch.h"
#include "platform/com/TypeDesc.h"

#include <cstddef>

namespace com {

// The arguments (in declaration order, each of its declared type) and the result of one call.
// Arguments set by a vtable call are borrowed from the caller; those made by Invoke are owned.
class CallFrame {
public:
    static constexpr std::size_t kMaxArgs = 16;

    explicit CallFrame(const MemberDesc& member);
    ~CallFrame();
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    const MemberDesc& Member() const { return *member_; }
    std::size_t ArgCount() const { return member_->InCount(); }
    VARIANT& Arg(std::size_t i) { return args_[i]; }
    const VARIANT& Arg(std::size_t i) const { return args_[i]; }
    VARIANT& Result() { return result_; }

    // Arguments of a vtable call (borrowed).
    void InBstr(std::size_t i, BSTR v) { Borrow(i, VT_BSTR).bstrVal = v; }
    void InI4(std::size_t i, LONG v) { Borrow(i, VT_I4).lVal = v; }
    void InR8(std::size_t i, double v) { Borrow(i, VT_R8).dblVal = v; }
    void InDate(std::size_t i, DATE v) { Borrow(i, VT_DATE).date = v; }
    void InBool(std::size_t i, VARIANT_BOOL v) { Borrow(i, VT_BOOL).boolVal = v; }
    void InDispatch(std::size_t i, IDispatch* v) { Borrow(i, VT_DISPATCH).pdispVal = v; }
    // An argument of Invoke, already coerced to its declared type; the frame owns it.
    void Own(std::size_t i) { borrowed_ &= ~(1u << i); }

    // Results handed to a vtable caller's out parameter (the frame gives them up).
    BSTR TakeBstr();
    LONG TakeI4();
    double TakeR8();
    DATE TakeDate();
    VARIANT_BOOL TakeBool();
    IDispatch* TakeDispatch();
    template <class I> I* TakeInterface() { return static_cast<I*>(TakeDispatch()); }

    // Results returned by a vtable slot when Invoke called it (the frame takes them over).
    void ResultBstr(BSTR v) { SetResult(VT_BSTR).bstrVal = v; }
    void ResultI4(LONG v) { SetResult(VT_I4).lVal = v; }
    void ResultR8(double v) { SetResult(VT_R8).dblVal = v; }
    void ResultDate(DATE v) { SetResult(VT_DATE).date = v; }
    void ResultBool(VARIANT_BOOL v) { SetResult(VT_BOOL).boolVal = v; }
    void ResultDispatch(IDispatch* v) { SetResult(VT_DISPATCH).pdispVal = v; }

private:
    VARIANT& Borrow(std::size_t i, VARTYPE vt);
    VARIANT& SetResult(VARTYPE vt);

    const MemberDesc* member_;
    VARIANT args_[kMaxArgs];
    VARIANT result_;
    unsigned borrowed_ = 0;
};

// Calls slot `index` (0 = the interface's first own member) of the interface pointer `instance`
// with the frame's arguments and stores its result in the frame. Generated per interface.
using SlotCaller = HRESULT (*)(void* instance, std::size_t index, CallFrame& frame);

// Index of the member with that DISPID that an Invoke with these DISPATCH_* flags reaches, or -1.
// A put and a put-by-reference both reach the property put (or put-by-reference) member.
int FindMember(const InterfaceDesc& desc, DISPID dispid, WORD flags);

// Automation's name comparison: letters compared without case.
bool SameName(const OLECHAR* a, const char* b);

// The type information of one interface of the type library. Static lifetime: AddRef and
// Release do not free it.
class TypeInfo final : public ITypeInfo {
public:
    TypeInfo(const InterfaceDesc& desc, SlotCaller caller, LCID lcid = 0);
    const InterfaceDesc& Desc() const { return *desc_; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    HRESULT GetTypeComp(ITypeComp** ppTComp) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
    HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
    HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override;
    HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                        WORD* pwOrdinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) override;
    HRESULT GetMops(MEMBERID memid, BSTR* pBstrMops) override;
    HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
    void ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
    void ReleaseVarDesc(VARDESC* pVarDesc) override;

private:
    const InterfaceDesc* desc_;
    SlotCaller caller_;
    LCID lcid_;
};

} // namespace com
