#include "platform/com/Registration.h"
#include "fixtures/TextFiles.h"
#include "platform/com/Guid.h"
#include "platform/rtl/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr CLSID kClsid = {0x08C5E849, 0x1C77, 0x41C2, {0x94, 0xE5, 0x9E, 0x2F, 0x8E, 0xA6, 0xDA, 0x80}};
constexpr CLSID kOtherClsid = {0x2032562C, 0xD41A, 0x4D85, {0x8D, 0xCC, 0x23, 0xB5, 0x08, 0xE3, 0xC1, 0x98}};

com::ServerRegistration Server(const CLSID& clsid, const std::string& progId, const std::string& path) {
    com::ServerRegistration s;
    s.libraryPath = path;
    s.classes.push_back({clsid, "coclass", progId, "Apartment"});
    return s;
}

TEST(Registration, FileLivesUnderTheUsersConfigurationFolder) {
    EXPECT_EQ(com::RegistrationFile(), rtl::UserAppDataFolder() + "/kelo/com-registry.ini");
    EXPECT_NE(std::string(std::getenv("XDG_CONFIG_HOME")), ""); // the tests' private folder
}

TEST(Registration, RegisterWritesClsidAndProgIdAndUnregisterRemovesThem) {
    const auto server = Server(kClsid, "vasksoftwarekelozezodaraza.tvkkelo", "/opt/kelo/lib/libkelo.so");
    ASSERT_EQ(com::RegisterServer(server), S_OK);
    const std::string file = com::RegistrationFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = fixtures::ReadFile(file);
    EXPECT_NE(text.find("[CLSID\\{08C5E849-1C77-41C2-94E5-9E2F8EA6DA80}]"), std::string::npos) << text;
    EXPECT_NE(text.find("ThreadingModel=Apartment"), std::string::npos);

    EXPECT_EQ(com::FindServerLibrary(kClsid), "/opt/kelo/lib/libkelo.so");
    EXPECT_EQ(com::FindProgId("vasksoftwarekelozezodaraza.tvkkelo"), kClsid);

    ASSERT_EQ(com::UnregisterServer(server), S_OK);
    EXPECT_FALSE(com::FindServerLibrary(kClsid).has_value());
    EXPECT_FALSE(com::FindProgId("vasksoftwarekelozezodaraza.tvkkelo").has_value());
    EXPECT_FALSE(std::filesystem::exists(file)); // nothing else was registered
    EXPECT_EQ(com::UnregisterServer(server), S_OK);
}

TEST(Registration, ReRegisteringReplacesAndOtherServersStay) {
    const auto mine = Server(kClsid, "a.mine", "/first/lib.so");
    const auto other = Server(kOtherClsid, "b.other", "/other/lib.so");
    ASSERT_EQ(com::RegisterServer(other), S_OK);
    ASSERT_EQ(com::RegisterServer(mine), S_OK);
    ASSERT_EQ(com::RegisterServer(Server(kClsid, "a.mine", "/second/lib.so")), S_OK);
    EXPECT_EQ(com::FindServerLibrary(kClsid), "/second/lib.so");
    const std::string text = fixtures::ReadFile(com::RegistrationFile());
    EXPECT_EQ(text.find("/first/lib.so"), std::string::npos);

    ASSERT_EQ(com::UnregisterServer(mine), S_OK);
    EXPECT_EQ(com::FindServerLibrary(kOtherClsid), "/other/lib.so");
    EXPECT_EQ(com::FindProgId("b.other"), kOtherClsid);
    ASSERT_EQ(com::UnregisterServer(other), S_OK);
    EXPECT_FALSE(std::filesystem::exists(com::RegistrationFile()));
}

TEST(Guid, TextFormRoundTrip) {
    EXPECT_EQ(com::GuidToString(kClsid), "{08C5E849-1C77-41C2-94E5-9E2F8EA6DA80}");
    EXPECT_EQ(com::ParseGuid("{08c5e849-1c77-41c2-94e5-9e2f8ea6da80}"), kClsid);
    EXPECT_EQ(com::ParseGuid("08C5E849-1C77-41C2-94E5-9E2F8EA6DA80"), kClsid);
    for (const char* bad :
         {"", "{08C5E849-1C77-41C2-94E5-9E2F8EA6DA8}", "{08C5E849+1C77-41C2-94E5-9E2F8EA6DA80}",
          "{08C5E849-1C77-41C2-94E5-9E2F8EA6DA8G}"})
        EXPECT_FALSE(com::ParseGuid(bad).has_value()) << bad;
}

} // namespace
