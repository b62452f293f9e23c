#include "platform/com/ErrorInfo.h"

#include "platform/com/ComPtr.h"
#include "platform/rtl/Strings.h"

#include <new>

namespace {

// The error object: written through ICreateErrorInfo, read through IErrorInfo.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.AddRef(); }
    ULONG Release() override {
        const ULONG n = refs_.Release();
        if (n == 0) delete this;
        return n;
    }

    HRESULT GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_INVALIDARG;
        *pGUID = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* p) override { return Copy(source_, p); }
    HRESULT GetDescription(BSTR* p) override { return Copy(description_, p); }
    HRESULT GetHelpFile(BSTR* p) override { return Copy(helpFile_, p); }
    HRESULT GetHelpContext(DWORD* p) override {
        if (!p) return E_INVALIDARG;
        *p = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID rguid) override {
        guid_ = rguid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return Store(source_, s); }
    HRESULT SetDescription(LPOLESTR s) override { return Store(description_, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return Store(helpFile_, s); }
    HRESULT SetHelpContext(DWORD c) override {
        helpContext_ = c;
        return S_OK;
    }

private:
    static HRESULT Copy(const std::u16string& from, BSTR* to) {
        if (!to) return E_INVALIDARG;
        *to = SysAllocStringLen(from.data(), static_cast<UINT>(from.size()));
        return *to ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Store(std::u16string& to, LPOLESTR s) {
        to = s ? std::u16string(s) : std::u16string();
        return S_OK;
    }

    com::RefCount refs_{1};
    GUID guid_{};
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

// The thread's current error information; released when the thread ends.
struct ThreadError {
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info) info->Release();
    }
};
thread_local ThreadError t_error;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = nullptr;
    auto* object = new (std::nothrow) ErrorObject();
    if (!object) return E_OUTOFMEMORY;
    *pperrinfo = object;
    return S_OK;
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    if (old) old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved != 0) return E_INVALIDARG;
    if (!t_error.info) return S_FALSE;
    *pperrinfo = t_error.info; // the thread's reference passes to the caller
    t_error.info = nullptr;
    return S_OK;
}

namespace com {

bool SetThreadError(std::string_view description, REFGUID iid, std::string_view source, DWORD helpContext) {
    try {
        ComPtr<ICreateErrorInfo> create;
        if (FAILED(CreateErrorInfo(create.Out()))) return false;
        std::u16string text = rtl::Utf8ToUtf16(description);
        std::u16string src = rtl::Utf8ToUtf16(source);
        create->SetDescription(text.data());
        create->SetSource(src.data());
        create->SetGUID(iid);
        create->SetHelpContext(helpContext);
        ComPtr<IErrorInfo> info;
        if (FAILED(create.As(IID_IErrorInfo, info))) return false;
        return SUCCEEDED(SetErrorInfo(0, info.get()));
    } catch (...) {
        return false;
    }
}

ErrorDetails ReadErrorInfo(IErrorInfo* info) {
    ErrorDetails d;
    if (!info) return d;
    Bstr text;
    if (SUCCEEDED(info->GetDescription(text.Out()))) d.description = text.Utf8();
    if (SUCCEEDED(info->GetSource(text.Out()))) d.source = text.Utf8();
    if (SUCCEEDED(info->GetHelpFile(text.Out()))) d.helpFile = text.Utf8();
    info->GetGUID(&d.guid);
    info->GetHelpContext(&d.helpContext);
    return d;
}

} // namespace com
