#pragma once
// File-based registration of an in-process server, in place of the system registry: one small
// ini file under the user's configuration folder maps each registered CLSID to the library that
// serves it (with its ProgID and threading model), each ProgID to its CLSID, and the type
// library with its interfaces to the library. Registering again replaces the server's entries;
// unregistering removes them and leaves other servers' entries alone.
#include "platform/com/ComBase.h"
#include "platform/com/TypeDesc.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

struct ClassRegistration {
    CLSID clsid;
    std::string name;           // the coclass name
    std::string progId;         // type library name "." coclass name
    std::string threadingModel; // "Apartment"
};

struct ServerRegistration {
    std::string libraryPath; // absolute path of the shared object
    std::vector<ClassRegistration> classes;
    const TypeLibraryDesc* typeLibrary = nullptr;
};

// <user configuration folder>/kelo/com-registry.ini
std::string RegistrationFile();

// S_OK, or SELFREG_E_CLASS when the file cannot be written.
HRESULT RegisterServer(const ServerRegistration& server);
// S_OK (also when nothing was registered), or SELFREG_E_CLASS when the file cannot be written.
HRESULT UnregisterServer(const ServerRegistration& server);

// What a caller looks up: the library serving a CLSID, the CLSID of a ProgID.
std::optional<std::string> FindServerLibrary(const CLSID& clsid);
std::optional<CLSID> FindProgId(std::string_view progId);

} // namespace com
