// Points every folder the library may write to (configuration, logs, temp files)
// at a private temporary folder, so tests never touch the user's real folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class IsolatedFolders : public ::testing::Environment {
public:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelo-test-XXXXXX").string();
        if (char* dir = mkdtemp(tmpl.data())) {
            root_ = dir;
            setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
            setenv("KELO_COMMON_APPDATA", (root_ / "common").c_str(), 1);
            setenv("KELO_WINDOWS_DIR", (root_ / "windows").c_str(), 1);
            setenv("KELO_LOG_DIR", (root_ / "logs").c_str(), 1);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

private:
    std::filesystem::path root_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new IsolatedFolders);

} // namespace
