// The shared object a design program loads: the exports of the in-process automation server,
// with C linkage and default visibility (everything else in the library is hidden).
#include "automation/KeloServer.h"
#include "automation/TypeLibraryServer.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

#define KELO_EXPORT extern "C" __attribute__((visibility("default")))

KELO_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return automation::GetClassObject(rclsid, riid, ppv);
}

KELO_EXPORT HRESULT DllCanUnloadNow() {
    return automation::CanUnloadNow();
}

KELO_EXPORT HRESULT DllRegisterServer() {
    automation::CaricaLibreria();
    return automation::RegisterServer();
}

KELO_EXPORT HRESULT DllUnregisterServer() {
    automation::CaricaLibreria();
    return automation::UnregisterServer();
}

KELO_EXPORT HRESULT get_InstanceByName(const char* name, void** instance) {
    return automation::GetInstanceByName(name, instance);
}

// The thread's error information lives in this library's automation runtime (there is no
// system-wide one on this platform): a caller that uses the vtable reads a member's error
// object here, as it would call the system's GetErrorInfo.
KELO_EXPORT HRESULT KeloGetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    return GetErrorInfo(dwReserved, pperrinfo);
}

KELO_EXPORT HRESULT KeloSetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    return SetErrorInfo(dwReserved, perrinfo);
}

// The automation runtime a host allocates and frees the library's texts and variants with (there
// is no system-wide one on this platform), under the names and with the contracts hosts know from
// Windows. Each entry is the library's own runtime function: a BSTR or VARIANT the library hands
// out and one the host makes are one kind. The C names live in a namespace of their own because
// the runtime's functions carry the same names with C++ linkage; inside the library every call
// still binds to those, so a host's own functions of these names cannot replace them.
namespace exported_runtime {

KELO_EXPORT BSTR SysAllocString(const OLECHAR* text) {
    return ::SysAllocString(text);
}

KELO_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return ::SysAllocStringLen(text, length);
}

KELO_EXPORT void SysFreeString(BSTR text) {
    ::SysFreeString(text);
}

KELO_EXPORT UINT SysStringLen(BSTR text) {
    return ::SysStringLen(text);
}

KELO_EXPORT void VariantInit(VARIANTARG* v) {
    ::VariantInit(v);
}

KELO_EXPORT HRESULT VariantClear(VARIANTARG* v) {
    return ::VariantClear(v);
}

KELO_EXPORT HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    return ::VariantCopy(dest, src);
}

} // namespace exported_runtime
