/*
 * Registers the automation server, checks the outcome through lookups by class and ProgID and in
 * the text of the registration file, then unregisters it and checks that class and file are gone.
 * The order matters, since the lookups need the registration in place and the last checks need it
 * removed.
 */
#include "automation/TypeLibraryServer.h"
#include "automation/Interfaces.h"
#include "fixtures/TextFiles.h"
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(TypeLibraryServer, RegisterWritesTheRootClassAndUnregisterRemovesIt) {
    ASSERT_EQ(automation::RootProgId(), "vasksoftwarekelozezodaraza.tvkkelo");
    ASSERT_EQ(automation::RegisterServer(), S_OK);
    const auto library = com::FindServerLibrary(CLSID_tvkkelo);
    ASSERT_TRUE(library.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*library, "/proc/self/exe")); // the module holding the code
    EXPECT_EQ(com::FindProgId("vasksoftwarekelozezodaraza.tvkkelo"), CLSID_tvkkelo);
    // Only the root coclass is registered as a class.
    EXPECT_FALSE(com::FindServerLibrary(CLSID_tvkelemento).has_value());

    const std::string text = fixtures::ReadFile(com::RegistrationFile());
    EXPECT_NE(text.find("[TypeLib\\{C1C9471D-BCA5-4774-98B6-3698C1BBA1DA}]"), std::string::npos);
    // One interface, the last in the library's table, stands for the entries of the others.
    EXPECT_NE(text.find("[Interface\\" + com::GuidToString(IID_ivkdatetestata) + "]"), std::string::npos);

    ASSERT_EQ(automation::UnregisterServer(), S_OK);
    EXPECT_FALSE(com::FindServerLibrary(CLSID_tvkkelo).has_value());
    EXPECT_FALSE(std::filesystem::exists(com::RegistrationFile()));
}

} // namespace
