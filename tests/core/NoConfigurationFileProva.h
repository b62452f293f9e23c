#pragma once
// What may stand where a configuration file is looked for and no configuration file can be: a
// folder, a named pipe, a link to a device and a file larger than an ini file may be, each with
// the reason the refusal gives.
#include "platform/rtl/IniFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace coretest {

struct NoConfigurationFile {
    const char* name;
    std::function<void(const std::string& path)> make; // puts it at the path
    std::string reason;                                // after "Cannot read file "<path>": "
};

inline std::vector<NoConfigurationFile> NoConfigurationFiles() {
    return {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "it is a folder, not a text file"},
        {"a named pipe",
         [](const std::string& path) {
             if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + path);
         },
         "it is a named pipe, not a text file"},
        {"a link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "it is a device, not a text file"},
        {"larger than 4 MiB",
         [](const std::string& path) {
             std::ofstream(path) << "[DB]\r\nServerName=ini-host\r\n"
                                 << std::string(rtl::kIniFileMaxBytes, ';');
         },
         "it is larger than 4194304 bytes"},
    };
}

} // namespace coretest
