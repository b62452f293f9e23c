#include "platform/com/ClassFactory.h"

#include "platform/com/Module.h"

namespace com {

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    IUnknown* object = nullptr;
    try {
        object = create_();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!object) return E_OUTOFMEMORY;
    // The caller's reference comes from QueryInterface; if that fails, releasing the creation
    // reference frees the object.
    const HRESULT hr = object->QueryInterface(riid, ppvObject);
    object->Release();
    return hr;
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
    if (fLock)
        Module::Lock();
    else
        Module::Unlock();
    return S_OK;
}

HRESULT GetClassObject(ClassFactory* const* factories, std::size_t count, REFCLSID rclsid, REFIID riid,
                       void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (std::size_t i = 0; i < count; ++i)
        if (factories[i] && factories[i]->Clsid() == rclsid) return factories[i]->QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

} // namespace com
