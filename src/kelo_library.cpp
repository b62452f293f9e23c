// The shared object a design program loads: the exports of the in-process automation server,
// with C linkage and default visibility (everything else in the library is hidden).
#include "automation/KeloServer.h"
#include "automation/TypeLibraryServer.h"
#include "platform/com/ErrorInfo.h"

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
