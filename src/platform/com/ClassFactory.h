#pragma once
// IClassFactory and the factory object of a creatable coclass: every CreateInstance makes a new
// object, counted in the module lock count while it lives; LockServer counts there too.
#include "platform/com/ComBase.h"

#include <functional>

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace com {

// A class factory for one CLSID. `create` makes a new object that is counted in the module
// (see AutomationObject::CountInModule) and returns its IUnknown with one reference, or throws.
// The factory itself lives as long as the module: AddRef and Release do not free it.
class ClassFactory final : public IClassFactory {
public:
    using Creator = std::function<IUnknown*()>;

    ClassFactory(const CLSID& clsid, Creator create) : clsid_(clsid), create_(std::move(create)) {}
    const CLSID& Clsid() const { return clsid_; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

private:
    CLSID clsid_;
    Creator create_;
};

// DllGetClassObject over a set of factories: the factory of rclsid, else
// CLASS_E_CLASSNOTAVAILABLE with a null pointer.
HRESULT GetClassObject(ClassFactory* const* factories, std::size_t count, REFCLSID rclsid, REFIID riid,
                       void** ppv);

} // namespace com
