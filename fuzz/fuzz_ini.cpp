// The configuration-file reader on any file: every section and key reads back, a value written
// reads back as written, and the copy of the configuration text kept at connect never holds a
// password value.
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ScratchFolderProva.h"
#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A private folder for the files, removed when the process ends.
const rtl_test::ScratchFolder folder;

std::string Write(const std::string& name, std::string_view bytes) {
    return folder.Write(name, std::string(bytes));
}

bool IsPasswordKey(const std::string& key) {
    const std::string k = rtl::Trim(key);
    return rtl::SameText(k, "Password") || rtl::SameText(k, "PasswordStorico") || rtl::SameText(k, "PWD");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtl::IniFile ini(Write("KELO.INI", bytes));
    rtl::StringList sections, keys;
    ini.ReadSections(sections);
    int reads = 0; // a look-up scans the whole file: a few dozen keep each input quick
    for (int s = 0; s < sections.Count() && reads < 64; ++s) {
        const std::string section = sections.Strings(s);
        if (!ini.SectionExists(section)) std::abort();
        ini.ReadSection(section, keys);
        for (int k = 0; k < keys.Count() && reads < 64; ++k, ++reads) {
            ini.ReadString(section, keys.Strings(k), "");
            ini.ReadInteger(section, keys.Strings(k), 0);
        }
    }

    // The copy without passwords: no password key of any section keeps a value.
    const std::string text = ini.Text();
    const rtl::IniFile copy(Write("copy.ini", TKLGestoreConnessioni::TestoIniSenzaPassword(text)));
    copy.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        copy.ReadSection(sections.Strings(s), keys);
        for (int k = 0; k < keys.Count(); ++k)
            if (IsPasswordKey(keys.Strings(k)) &&
                !copy.ReadString(sections.Strings(s), keys.Strings(k), "").empty())
                std::abort();
    }

    // A value written into the file reads back, and the other sections keep their values.
    if (sections.Count() > 0) {
        const std::string first = sections.Strings(0);
        ini.ReadSection(first, keys);
        std::string before;
        if (keys.Count() > 0) before = ini.ReadString(first, keys.Strings(0), "");
        ini.WriteString("KELOFUZZ", "Valore", "12;ab=c");
        const rtl::IniFile again(ini.FileName());
        if (again.ReadString("KELOFUZZ", "Valore", "") != "12;ab=c") std::abort();
        if (!rtl::SameText(rtl::Trim(first), "KELOFUZZ") && keys.Count() > 0 &&
            again.ReadString(first, keys.Strings(0), "") != before)
            std::abort();
    }
    return 0;
}
