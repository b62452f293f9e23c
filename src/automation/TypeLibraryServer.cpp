#include "automation/TypeLibraryServer.h"

#include "automation/Interfaces.h"

#include <dlfcn.h>

#include <filesystem>

namespace automation {

namespace {

// The shared object (or program) this code is linked into.
std::string ThisModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) == 0 || !info.dli_fname) return {};
    // The name the module was loaded by may be relative; the registration needs a full path.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.lexically_normal().string();
}

} // namespace

std::string RootProgId() {
    return std::string(TypeLibrary().name) + ".tvkkelo";
}

com::ServerRegistration ServerRegistration(const std::string& libraryPath) {
    com::ServerRegistration server;
    server.libraryPath = libraryPath;
    server.classes.push_back({CLSID_tvkkelo, "tvkkelo", RootProgId(), "Apartment"});
    server.typeLibrary = &TypeLibrary();
    return server;
}

HRESULT RegisterServer() {
    const std::string path = ThisModulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    return com::RegisterServer(ServerRegistration(path));
}

HRESULT UnregisterServer() {
    return com::UnregisterServer(ServerRegistration(ThisModulePath()));
}

} // namespace automation
