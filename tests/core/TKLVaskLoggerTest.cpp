/*
 * Checks the shared logger by writing real files into a temporary folder, reading them back and
 * comparing whole lines. A test obtains the instance, activates it, calls Init to open a file and
 * then logs; without activation or after a failed Init nothing is written. Threshold, pattern,
 * user names and owners are state of that shared instance, so the fixture frees the instances
 * before and after each test. A fixed clock makes dates in names and lines predictable.
 */
#include "core/TKLVaskLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fixtures/TextFiles.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/System.h"

namespace fs = std::filesystem;

namespace {

// Splits a file at CR LF and returns the lines without it. An empty file gives no lines; text
// after the last CR LF is not returned but fails the check on the final position, so an unfinished
// line cannot pass unnoticed.
std::vector<std::string> Righe(const std::string& file) {
    std::vector<std::string> righe;
    std::string testo = fixtures::ReadFile(file);
    std::size_t inizio = 0, fine;
    while ((fine = testo.find("\r\n", inizio)) != std::string::npos) {
        righe.push_back(testo.substr(inizio, fine - inizio));
        inizio = fine + 2;
    }
    EXPECT_EQ(inizio, testo.size()) << "every line ends with CR LF";
    return righe;
}

class TKLVaskLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TKLVaskLogger::FreeInstances();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        cartella_ = fs::temp_directory_path() / ("kelo-logger-" + std::to_string(::getpid()));
        fs::remove_all(cartella_);
    }
    void TearDown() override {
        // The loggers are freed before the folder holding their files is removed.
        TKLVaskLogger::FreeInstances();
        fs::remove_all(cartella_);
    }
    fs::path cartella_;
    // Every expected date and time below comes from this instant, 2024-05-17 14:03:09.042.
    rtl::ScopedClock orologio_{rtl::EncodeDate(2024, 5, 17) + rtl::EncodeTime(14, 3, 9, 42)};
};

TEST_F(TKLVaskLoggerTest, InactiveLoggerOpensAndWritesNothing) {
    auto& logger = TKLVaskLogger::GetInstance();
    EXPECT_FALSE(logger.Active());
    logger.Init();
    logger.Trace("a", "b");
    EXPECT_TRUE(logger.FileName().empty());
}

TEST_F(TKLVaskLoggerTest, DefaultFileNameInTheLogFolder) {
    const char* radice = std::getenv("KELO_LOG_DIR");
    ASSERT_NE(radice, nullptr) << "the test environment sets KELO_LOG_DIR";
    auto& logger = TKLVaskLogger::GetInstance();
    logger.SetActive(true);
    logger.Init();
    std::string utente = rtl::UserName();
    // A user name of * is logged as _, so the expected name goes through the same replacement.
    if (utente == "*") utente = "_";
    const std::string cartella = (fs::path(radice) / TKLVaskLogger::PulisciNomeFile(utente)).string() + "/";
    ASSERT_EQ(logger.FileName().rfind(cartella, 0), 0u) << logger.FileName();
    const std::string nome = logger.FileName().substr(cartella.size());
    // The user name is escaped before it joins the expression, because a dot in it would otherwise
    // match any character. The program part and the GUID vary, so only their form is checked.
    const std::regex forma(
        "[^/]+\\." +
        std::regex_replace(TKLVaskLogger::PulisciNomeFile(utente), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                           R"(\$&)") +
        R"(\.2024-05-17\.\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}\.log)");
    EXPECT_TRUE(std::regex_match(nome, forma)) << nome;
    EXPECT_TRUE(fs::exists(logger.FileName()));
}

TEST_F(TKLVaskLoggerTest, OneLinePerEventInThePattern) {
    auto& logger = TKLVaskLogger::GetInstance();
    logger.SetActive(true);
    logger.SetUserName("mario");
    logger.Init("pre-", cartella_.string(), "%u.%c.log");
    EXPECT_EQ(fs::path(logger.FileName()).parent_path(), cartella_);

    // Placeholders are expanded in the message text as well: %u here must come out as mario.
    logger.Log(TKLLoggerLevel::Warn, "Classe.topic", "testo con %u");
    logger.Debug("lbl", "secondo");
    const auto righe = Righe(logger.FileName());
    ASSERT_EQ(righe.size(), 2u);
    // The line shows at most the first 15 characters of the computer name, trimmed after the cut.
    std::string pc = rtl::Trim(rtl::ComputerName().substr(0, 15));
    std::string utente = rtl::UserName();
    if (utente == "*") utente = "_";
    const std::string comuni = " | " + pc + " | " + utente + " | mario | ";
    const std::regex prima("2024-05-17 14:03:09\\.042 \\| WARN \\| [0-9]+ \\| .*");
    EXPECT_TRUE(std::regex_match(righe[0], prima)) << righe[0];
    EXPECT_NE(righe[0].find(comuni + "Classe.topic | testo con mario"), std::string::npos) << righe[0];
    EXPECT_NE(righe[1].find(" | DEBUG | "), std::string::npos);
    EXPECT_NE(righe[1].find(comuni + "lbl | secondo"), std::string::npos) << righe[1];
}

TEST_F(TKLVaskLoggerTest, ThresholdAndLevels) {
    auto& logger = TKLVaskLogger::GetInstance();
    logger.SetActive(true);
    logger.Init("", cartella_.string(), "soglia.log");
    // The threshold includes its own level: Info is written, Trace and Debug are dropped. The
    // pattern %l reduces each line to the level name, so the whole file can be compared.
    logger.SetThreshold(TKLLoggerLevel::Info);
    logger.SetPattern("%l");
    logger.Trace("", "");
    logger.Debug("", "");
    for (auto livello :
         {TKLLoggerLevel::Info, TKLLoggerLevel::Warn, TKLLoggerLevel::Error, TKLLoggerLevel::Fatal})
        logger.Log(livello, "", "");
    EXPECT_EQ(Righe(logger.FileName()), (std::vector<std::string>{"INFO", "WARN", "ERROR", "FATAL"}));
}

TEST_F(TKLVaskLoggerTest, SecondInitAppendsToTheSameFile) {
    auto& logger = TKLVaskLogger::GetInstance();
    logger.SetActive(true);
    logger.SetPattern("%m");
    logger.Init("", cartella_.string(), "%d.%g.log");
    logger.Trace("", "uno");
    const std::string primo = logger.FileName();
    // The same pattern must expand to the same name again, and the file must be continued and not
    // emptied, or the line uno would be lost.
    logger.Init("", cartella_.string(), "%d.%g.log");
    logger.Trace("", "due");
    EXPECT_EQ(logger.FileName(), primo);
    EXPECT_EQ(Righe(primo), (std::vector<std::string>{"uno", "due"}));
}

TEST_F(TKLVaskLoggerTest, UnwritableFolderRaisesAFileError) {
    fs::create_directories(cartella_);
    // A plain file stands where a parent folder is needed, so creating the folder fails even for a
    // user whom permissions would not stop.
    std::ofstream(cartella_ / "file") << "x";
    auto& logger = TKLVaskLogger::GetInstance();
    logger.SetActive(true);
    EXPECT_THROW(logger.Init("", (cartella_ / "file" / "sotto").string(), "x.log"), rtl::EInOutError);
    EXPECT_NO_THROW(logger.Trace("a", "nothing is open, nothing is written"));
}

TEST_F(TKLVaskLoggerTest, ConnectStringPasswordsAreMasked) {
    auto& logger = TKLVaskLogger::GetInstance();
    logger.SetActive(true);
    logger.SetPattern("%m");
    logger.Init("", cartella_.string(), "segreti.log");
    logger.Trace("", "DRIVER=FreeTDS;SERVER=db;UID=sa;PWD=Segreto1;DATABASE=erp");
    const auto righe = Righe(logger.FileName());
    ASSERT_EQ(righe.size(), 1u);
    // Only the password has to disappear; the rest, such as the user id, stays readable in the
    // log.
    EXPECT_EQ(righe[0].find("Segreto1"), std::string::npos) << righe[0];
    EXPECT_NE(righe[0].find("UID=sa"), std::string::npos) << righe[0];
}

TEST_F(TKLVaskLoggerTest, ActiveWhileAnyOwnerWantsIt) {
    auto& logger = TKLVaskLogger::GetInstance();
    int a = 0, b = 0;
    // The addresses serve as owner keys and the integers are never read. When b withdraws, the
    // wish of a still keeps the logger active.
    logger.SetActiveFor(&a, true);
    logger.SetActiveFor(&b, true);
    logger.SetActiveFor(&b, false);
    EXPECT_TRUE(logger.Active());
    logger.SetActiveFor(&a, false);
    EXPECT_FALSE(logger.Active());
}

TEST_F(TKLVaskLoggerTest, EachOwnerWritesItsOwnUserFromItsOwnThread) {
    auto& logger = TKLVaskLogger::GetInstance();
    int anna = 0, bruno = 0;
    logger.SetActiveFor(&anna, true);
    logger.SetActiveFor(&bruno, true);
    logger.SetPattern("%u %m");
    logger.Init("", cartella_.string(), "fili.log", &anna);
    // Each thread sets its own user and logs under its own owner key, 200 times, into one shared
    // file. The order of lines is open, but a line such as "anna di bruno" would mean that one
    // owner's name had leaked into the other's.
    const auto scrivi = [&logger](const void* owner, const std::string& utente) {
        for (int i = 0; i < 200; ++i) {
            logger.SetUserNameFor(owner, utente);
            logger.Trace("", "di " + utente, owner);
        }
    };
    std::thread a(scrivi, &anna, "anna");
    std::thread b(scrivi, &bruno, "bruno");
    a.join();
    b.join();
    const auto righe = Righe(logger.FileName());
    ASSERT_EQ(righe.size(), 400u);
    for (const auto& riga : righe)
        EXPECT_TRUE(riga == "anna di anna" || riga == "bruno di bruno") << riga;
    EXPECT_EQ(logger.UserNameOf(&anna), "anna");
    EXPECT_EQ(logger.UserName(), "") << "lines without an owner have no user";
    // Forgetting an owner drops both its user name and its wish for an active logger; bruno still
    // keeps it active until he is forgotten too.
    TKLVaskLogger::ForgetOwner(&anna);
    EXPECT_EQ(logger.UserNameOf(&anna), "");
    EXPECT_TRUE(logger.Active());
    TKLVaskLogger::ForgetOwner(&bruno);
    EXPECT_FALSE(logger.Active());
}

TEST(TKLVaskLoggerNome, PulisciNomeFile) {
    // Each of the nine characters not allowed in Windows file names becomes one underscore; the
    // dot before the extension stays.
    EXPECT_EQ(TKLVaskLogger::PulisciNomeFile(R"(a\b/c:d*e?f"g<h>i|j.log)"), "a_b_c_d_e_f_g_h_i_j.log");
}

} // namespace
