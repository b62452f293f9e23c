#pragma once
// What the library's exports need of the type library: the registration of the server (the one
// creatable coclass `tvkkelo` with its ProgID and threading model, the type library and its
// interfaces) written to and removed from the registration file.
#include "platform/com/Registration.h"

#include <string>

namespace automation {

// "vasksoftwarekelozezodaraza.tvkkelo": the type library's name, a full stop, the coclass name.
std::string RootProgId();

com::ServerRegistration ServerRegistration(const std::string& libraryPath);

// DllRegisterServer / DllUnregisterServer: the entries of the shared object holding this code.
HRESULT RegisterServer();
HRESULT UnregisterServer();

} // namespace automation
