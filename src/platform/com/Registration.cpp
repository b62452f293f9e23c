/*
 * Stores COM server registrations in a small ini file that is read whole, edited in memory and
 * written back whole. Load turns the file into an ordered list of named sections, each an ordered
 * list of key and value pairs. RegisterServer and UnregisterServer take the server's own sections
 * out of that list, the former appends fresh ones, and Save replaces the file. The two lookups
 * load the file anew on each call, so nothing is cached. Section names start with a kind prefix,
 * which keeps classes, ProgIDs, type libraries and interfaces apart in one flat list.
 */
#include "platform/com/Registration.h"

#include "platform/com/Guid.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Strings.h"

#include <filesystem>
#include <fstream>
#include <utility>

namespace com {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Entries>>;

Sections Load(const std::string& path) {
    Sections sections;
    // A missing file reads as an empty list, so the first registration needs no special case.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = rtl::Trim(line);
        if (text.empty() || text[0] == ';') continue;
        // Both brackets must be there, so the text has at least two characters and size() - 2
        // cannot wrap.
        if (text.front() == '[' && text.back() == ']') {
            sections.emplace_back(text.substr(1, text.size() - 2), Entries{});
        } else if (!sections.empty()) {
            // Splits at the first '=', so a value may contain another: "Path=/a=b" gives the key
            // Path and the value /a=b. Comments, and lines that fit neither form, are not kept and
            // so disappear from the file at the next Save.
            const auto eq = text.find('=');
            if (eq == std::string::npos) continue;
            sections.back().second.emplace_back(rtl::Trim(text.substr(0, eq)),
                                                rtl::Trim(text.substr(eq + 1)));
        }
    }
    return sections;
}

bool Save(const std::string& path, const Sections& sections) {
    std::error_code ec;
    // With no sections left the file itself goes; removing one that does not exist sets no error,
    // so this still succeeds.
    if (sections.empty()) {
        std::filesystem::remove(path, ec);
        return !ec;
    }
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return false;
    // The new text is built beside the target and renamed over it, so the old file stays whole
    // until the new one is complete.
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        for (const auto& [name, entries] : sections) {
            out << '[' << name << "]\n";
            for (const auto& [key, value] : entries)
                out << key << '=' << value << '\n';
            out << '\n';
        }
        // Flushing here brings a write error, such as a full disk, to light before the old file is
        // replaced. Leaving the scope then closes the stream ahead of the rename.
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temp, target, ec);
    return !ec;
}

void Remove(Sections& sections, const std::string& name) {
    // Drops all sections that match, so duplicates in the file go too.
    std::erase_if(sections, [&](const auto& s) { return rtl::SameText(s.first, name); });
}

// The result points into sections and is valid only while that list lives unchanged.
const Entries* Find(const Sections& sections, const std::string& name) {
    for (const auto& s : sections)
        if (rtl::SameText(s.first, name)) return &s.second;
    return nullptr;
}

// A missing key and an empty value look the same to the caller.
std::string Value(const Entries& entries, std::string_view key) {
    for (const auto& [k, v] : entries)
        if (rtl::SameText(k, key)) return v;
    return {};
}

std::string ClassSection(const CLSID& clsid) {
    return "CLSID\\" + GuidToString(clsid);
}
std::string ProgIdSection(std::string_view progId) {
    return "ProgID\\" + std::string(progId);
}
std::string TypeLibSection(const TypeLibraryDesc& lib) {
    return "TypeLib\\" + GuidToString(lib.libid);
}
std::string InterfaceSection(const InterfaceDesc& i) {
    return "Interface\\" + GuidToString(i.iid);
}

// Removes every entry the server writes.
void RemoveServer(Sections& sections, const ServerRegistration& server) {
    for (const auto& c : server.classes) {
        Remove(sections, ClassSection(c.clsid));
        Remove(sections, ProgIdSection(c.progId));
    }
    if (const TypeLibraryDesc* lib = server.typeLibrary) {
        Remove(sections, TypeLibSection(*lib));
        for (std::size_t i = 0; i < lib->interfaceCount; ++i)
            Remove(sections, InterfaceSection(lib->interfaces[i]));
    }
}

} // namespace

std::string RegistrationFile() {
    return rtl::UserAppDataFolder() + "/kelo/com-registry.ini";
}

HRESULT RegisterServer(const ServerRegistration& server) {
    try {
        const std::string path = RegistrationFile();
        Sections sections = Load(path);
        // Taking the old sections out first makes registration repeatable. Otherwise a second run
        // would append duplicates, and Find, which stops at the first match, would go on returning
        // the older data.
        RemoveServer(sections, server);
        const std::string libid =
            server.typeLibrary ? GuidToString(server.typeLibrary->libid) : std::string();
        for (const auto& c : server.classes) {
            Entries entries = {{"Name", c.name},
                               {"InprocServer32", server.libraryPath},
                               {"ThreadingModel", c.threadingModel},
                               {"ProgID", c.progId}};
            if (!libid.empty()) entries.emplace_back("TypeLib", libid);
            sections.emplace_back(ClassSection(c.clsid), std::move(entries));
            // The class and its ProgID name each other; FindProgId follows this direction.
            sections.emplace_back(ProgIdSection(c.progId), Entries{{"CLSID", GuidToString(c.clsid)}});
        }
        if (const TypeLibraryDesc* lib = server.typeLibrary) {
            sections.emplace_back(TypeLibSection(*lib),
                                  Entries{{"Name", lib->name},
                                          {"HelpString", lib->helpString},
                                          {"Version", std::to_string(lib->majorVersion) + "." +
                                                          std::to_string(lib->minorVersion)},
                                          {"Path", server.libraryPath}});
            // The dual interfaces, as the type library registration lists them.
            for (std::size_t i = 0; i < lib->interfaceCount; ++i)
                sections.emplace_back(InterfaceSection(lib->interfaces[i]),
                                      Entries{{"Name", lib->interfaces[i].name}, {"TypeLib", libid}});
        }
        return Save(path, sections) ? S_OK : SELFREG_E_CLASS;
    } catch (...) {
        // No exception leaves this function. The file is replaced only in the last step, so one
        // thrown earlier leaves it as it was.
        return SELFREG_E_CLASS;
    }
}

HRESULT UnregisterServer(const ServerRegistration& server) {
    try {
        const std::string path = RegistrationFile();
        if (!std::filesystem::exists(path)) return S_OK;
        Sections sections = Load(path);
        RemoveServer(sections, server);
        return Save(path, sections) ? S_OK : SELFREG_E_CLASS;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

std::optional<std::string> FindServerLibrary(const CLSID& clsid) {
    const Sections sections = Load(RegistrationFile());
    if (const Entries* e = Find(sections, ClassSection(clsid))) {
        // A class section without a library path counts as not registered.
        std::string path = Value(*e, "InprocServer32");
        if (!path.empty()) return path;
    }
    return std::nullopt;
}

std::optional<CLSID> FindProgId(std::string_view progId) {
    const Sections sections = Load(RegistrationFile());
    if (const Entries* e = Find(sections, ProgIdSection(progId))) return ParseGuid(Value(*e, "CLSID"));
    return std::nullopt;
}

} // namespace com
