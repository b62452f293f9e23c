// Locating the configuration file in the user's, the common, the Windows and the
// host program's "Default" folders, and copying it into the user's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/KLFileIni.h"
#include "fixtures/TextFiles.h"
#include "platform/rtl/Folders.h"

namespace fs = std::filesystem;

namespace {

// Checks how KLTrovaFileIni looks for a configuration file in four folders and leaves a copy in
// the user's one. The fixture builds one path per place, the tests write files there, call the
// function and compare the returned path and the text of the user's copy. The four paths are
// cleared before and after a test, because a user copy left behind would win the next search. The
// test of the default name works on KELO.INI itself and removes its own files.
class KLFileIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A name of this process only: the host program's folder is shared with other runs.
        nome_ = "KELO-" + std::to_string(getpid()) + ".INI";
        utente_ = fs::path(rtl::UserAppDataFolder()) / "Ombrix" / "Kelo" / nome_;
        comune_ = fs::path(rtl::CommonAppDataFolder()) / "Ombrix" / "Kelo" / nome_;
        windows_ = fs::path(rtl::WindowsFolder()) / nome_;
        host_ = fs::path(rtl::HostProgramFolder()) / "Default" / nome_;
        Pulisci();
    }
    void TearDown() override {
        Pulisci();
        // With an error code the call does not throw when the folder still holds files of another
        // run or was never created.
        std::error_code ec;
        fs::remove(host_.parent_path(), ec); // only when empty
    }
    void Pulisci() {
        // Removing a file that does not exist is no error, so this also works before a test has
        // written anything.
        for (const auto& p : {utente_, comune_, windows_, host_})
            fs::remove(p);
    }
    static void Scrivi(const fs::path& p, const std::string& testo) {
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the function under test reads it.
        std::ofstream(p) << testo;
    }

    std::string nome_;
    fs::path utente_, comune_, windows_, host_;
};

TEST_F(KLFileIniTest, EachPlaceInOrderIsCopiedToTheUserFolder) {
    enum Luogo { Utente, Comune, Windows, Host };
    // Indexed by Luogo, so the order here must match the enumerators.
    const fs::path* luoghi[] = {&utente_, &comune_, &windows_, &host_};
    struct Caso {
        const char* descrizione;
        std::vector<Luogo> presenti; // where a copy exists; the first one wins
    };
    const Caso casi[] = {
        {"user only", {Utente}},       {"user before common", {Utente, Comune, Host}},
        {"common only", {Comune}},     {"common before windows", {Comune, Windows, Host}},
        {"windows only", {Windows}},   {"windows before host", {Windows, Host}},
        {"host Default only", {Host}},
    };
    for (const auto& c : casi) {
        Pulisci();
        // Each copy holds its own path as the user name, so the text found later tells which place
        // it came from.
        for (auto l : c.presenti)
            Scrivi(*luoghi[l], "[DB]\nUser=" + luoghi[l]->string() + "\n");
        std::string path;
        EXPECT_TRUE(KLTrovaFileIni(nome_, path)) << c.descrizione;
        EXPECT_EQ(path, utente_.string()) << c.descrizione;
        EXPECT_EQ(fixtures::ReadFile(utente_), "[DB]\nUser=" + luoghi[c.presenti.front()]->string() + "\n")
            << c.descrizione;
    }
}

TEST_F(KLFileIniTest, CopyIsMadeOnlyWhenTheUserCopyIsMissing) {
    Scrivi(comune_, "[DB]\nUser=first\n");
    std::string path;
    int copie = 0;
    auto conta = [&](int numero, const std::string&) { copie += numero == 100047 ? 1 : 0; };
    ASSERT_TRUE(KLTrovaFileIni(nome_, path, conta));
    EXPECT_EQ(copie, 1);
    ASSERT_EQ(fixtures::ReadFile(utente_), "[DB]\nUser=first\n");
    // The common file now differs from the user's copy; a second copy would show both in the
    // counter and in the text.
    Scrivi(comune_, "[DB]\nUser=second\n");
    ASSERT_TRUE(KLTrovaFileIni(nome_, path, conta));
    EXPECT_EQ(copie, 1);
    EXPECT_EQ(fixtures::ReadFile(utente_),
              "[DB]\nUser=first\n"); // a later change of the common copy is not seen
}

TEST_F(KLFileIniTest, NothingFoundGivesTheUserPathAndCreatesNothing) {
    // The old content shows that the path is assigned even when the result is false.
    std::string path = "stale";
    EXPECT_FALSE(KLTrovaFileIni(nome_, path));
    EXPECT_EQ(path, utente_.string());
    EXPECT_FALSE(fs::exists(utente_));
}

TEST_F(KLFileIniTest, NameWithAFolderIsNotLookedUpInTheWindowsFolder) {
    const std::string nome = "sub/" + nome_;
    const fs::path windows = fs::path(rtl::WindowsFolder()) / nome;
    Scrivi(windows, "[DB]\n");
    std::string path;
    EXPECT_FALSE(KLTrovaFileIni(nome, path));
    // Pulisci knows only the four fixture paths, so this folder has to be removed here.
    fs::remove_all(fs::path(rtl::WindowsFolder()) / "sub");
}

TEST_F(KLFileIniTest, DefaultNameIsKeloIni) {
    const fs::path utente = fs::path(rtl::UserAppDataFolder()) / "Ombrix" / "Kelo" / "KELO.INI";
    const fs::path comune = fs::path(rtl::CommonAppDataFolder()) / "Ombrix" / "Kelo" / "KELO.INI";
    // A user copy already present would be returned as it is, and nothing would be copied from the
    // common folder.
    fs::remove(utente);
    Scrivi(comune, "[APP]\n");
    EXPECT_EQ(KLTrovaFileIni(), utente.string());
    EXPECT_TRUE(fs::exists(utente));
    fs::remove(utente);
    fs::remove(comune);
}

} // namespace
