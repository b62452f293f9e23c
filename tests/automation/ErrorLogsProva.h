#pragma once
// The error logs a test run wrote: every ".txt" file under the private folders the test
// environment points the logs at.
#include "fixtures/TextFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace automationtest {

inline std::string ErrorLogs() {
    std::string all;
    for (const char* var : {"XDG_CONFIG_HOME", "KELO_LOG_DIR"}) {
        const char* folder = std::getenv(var);
        std::error_code ec;
        if (!folder || !std::filesystem::exists(folder, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
            all += fixtures::ReadFile(entry.path());
        }
    }
    return all;
}

} // namespace automationtest
