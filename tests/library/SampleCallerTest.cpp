// End to end: the database tool builds a fresh demo database, and the sample caller loads the
// library, connects to it and prints the versions and a pass-through result, as the main job does.
#include "fixtures/AnotherProgram.h"
#include "fixtures/FolderListing.h"
#include "fixtures/OtherUser.h"
#include "fixtures/TextFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (const char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class SampleCaller : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("kelo-caller-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const std::string source = KELO_SOURCE_DIR;
        const Outcome made =
            Run(Bin("kelo-makedb"), {source + "/schema", Database(), source + "/schema/demo"});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static std::string Bin(const std::string& name) { return std::string(KELO_BUILD_DIR) + "/bin/" + name; }
    std::string Database() const { return (folder_ / "kelo-demo.db").string(); }

    // Runs a program and waits for it: as this process's user, or as the user given (in a child
    // process that takes that user's ids).
    Outcome Run(const std::string& program, const std::vector<std::string>& args,
                std::optional<uid_t> user = std::nullopt) {
        std::string command = Quote(program);
        for (const auto& a : args)
            command += " " + Quote(a);
        const fs::path out = folder_ / "stdout.txt", err = folder_ / "stderr.txt";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        Outcome o;
        int raw = -1;
        if (!user) {
            raw = std::system(command.c_str());
        } else {
            for (const fs::path& output : {out, err}) {
                std::ofstream(output).flush();
                fixtures::GiveToUser(output.string(), *user, 0644);
            }
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                try {
                    fixtures::BecomeUser(*user);
                } catch (...) {
                    _exit(127);
                }
                ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            if (child > 0) ::waitpid(child, &raw, 0);
        }
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = fixtures::ReadFile(out);
        o.err = fixtures::ReadFile(err);
        return o;
    }

    // The tool and the schema where every user reaches them (the build and source folders may lie
    // where only their owner does): the tool's path; the schema is beside it, in "schema".
    std::string ToolForEveryUser() {
        const fs::path tool = folder_ / "strumento", schema = tool / "schema";
        if (!fs::exists(tool / "kelo-makedb")) {
            fs::create_directories(schema);
            fs::copy_file(Bin("kelo-makedb"), tool / "kelo-makedb");
            for (const auto& entry : fs::directory_iterator(std::string(KELO_SOURCE_DIR) + "/schema"))
                if (entry.path().extension() == ".sql")
                    fs::copy_file(entry.path(), schema / entry.path().filename());
            for (const fs::path& reached : {folder_, tool, schema})
                fs::permissions(reached, fs::perms(0755));
        }
        return (tool / "kelo-makedb").string();
    }

    // A data folder whose statement never ends, where every user reaches it: a make given it is at
    // work whenever a signal comes.
    std::string EndlessData() {
        const fs::path endless = folder_ / "senza-fine";
        if (!fs::exists(endless)) {
            fs::create_directories(endless);
            std::ofstream(endless / "010_senza_fine.sql")
                << "WITH c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c\nGO\n";
            fs::permissions(endless, fs::perms(0755));
            fs::permissions(endless / "010_senza_fine.sql", fs::perms(0644));
        }
        return endless.string();
    }

    // Starts a make (the program and its arguments, the database second) in a child process, its
    // stderr written to err, as the user given, with the signals given ignored as it starts and
    // these variables added to its environment; its process id. Whatever this program inherited
    // (a script's background job starts with SIGINT ignored, nohup with SIGHUP ignored), the make
    // starts with every other signal at its default action and none blocked.
    static pid_t StartMake(const std::string& program, const std::vector<std::string>& args,
                           const std::string& err, std::optional<uid_t> user, const std::vector<int>& ignored,
                           const std::vector<std::string>& environment = {}) {
        std::vector<const char*> argv{program.c_str()};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        // This process's environment but for the variables given, which take their place.
        const auto given = [&](const char* variable) {
            for (const std::string& added : environment)
                if (std::strncmp(variable, added.c_str(), added.find('=') + 1) == 0) return true;
            return false;
        };
        std::vector<const char*> envp;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!given(*variable)) envp.push_back(*variable);
        for (const std::string& variable : environment)
            envp.push_back(variable.c_str());
        envp.push_back(nullptr);
        if (user) {
            std::ofstream(err).flush();
            fixtures::GiveToUser(err, *user, 0644);
        }
        std::fflush(nullptr);
        const pid_t make = ::fork();
        if (make == 0) {
            std::freopen(err.c_str(), "w", stderr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction action {};
            sigemptyset(&action.sa_mask);
            for (int signal = 1; signal < NSIG; ++signal) {
                const bool ignore = std::find(ignored.begin(), ignored.end(), signal) != ignored.end();
                action.sa_handler = ignore ? SIG_IGN : SIG_DFL;
                ::sigaction(signal, &action, nullptr); // refused, harmlessly, for SIGKILL and SIGSTOP
            }
            try {
                if (user) fixtures::BecomeUser(*user);
            } catch (...) {
                _exit(127);
            }
            ::execve(program.c_str(), const_cast<char* const*>(argv.data()),
                     const_cast<char* const*>(envp.data()));
            _exit(127);
        }
        return make;
    }

    // Starts a make as StartMake does; returns once its working files are there beside the
    // database: the make is at work.
    pid_t StartMakeAtWork(const std::string& program, const std::vector<std::string>& args,
                          const std::string& err, std::optional<uid_t> user = std::nullopt,
                          const std::vector<int>& ignored = {}) {
        const fs::path where = fs::path(args[1]).parent_path();
        const pid_t make = StartMake(program, args, err, user, ignored);
        const auto atWork = [&] {
            for (const auto& entry : fs::directory_iterator(where))
                if (entry.path().filename().string().find(".making-") != std::string::npos) return true;
            return false;
        };
        int status = 0;
        for (int waited = 0; make > 0 && !atWork() && waited < 6000 && ::waitpid(make, &status, WNOHANG) == 0;
             ++waited)
            ::usleep(10000);
        EXPECT_TRUE(atWork()) << "the make did not start";
        return make;
    }

    // Starts a make as StartMake does, with kelo_test_stop_at_creation preloaded: it stops itself
    // (SIGSTOP) once it has opened, to make it, the first file whose path ends with `made`.
    // Returns once it has stopped there; -1, reported as a failure, when it did not.
    static pid_t StartMakeStoppedAt(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& err, std::optional<uid_t> user,
                                    const std::string& made) {
        const std::string preload =
            std::string(KELO_BUILD_DIR) + "/tests/preload/kelo_test_stop_at_creation.so";
        const char* before = std::getenv("LD_PRELOAD");
        const pid_t make =
            StartMake(program, args, err, user, {},
                      {"LD_PRELOAD=" + preload + (before != nullptr ? std::string(":") + before : ""),
                       "KELO_TEST_STOP_AT_CREATION=" + made});
        int status = 0;
        pid_t changed = 0;
        for (int waited = 0;
             make > 0 && (changed = ::waitpid(make, &status, WNOHANG | WUNTRACED)) == 0 && waited < 6000;
             ++waited)
            ::usleep(10000);
        if (changed == make && WIFSTOPPED(status)) return make;
        ADD_FAILURE() << "the make did not stop once it made " << made << " (status " << status << ")";
        if (changed == 0 && make > 0) {
            ::kill(make, SIGKILL);
            ::waitpid(make, &status, 0);
        }
        return -1;
    }

    // Whether one of the lines of a process's status that list signals as a mask ("SigIgn:" the
    // ignored ones, "SigBlk:" the blocked ones, "SigCgt:" those it catches) holds a signal.
    static bool SignalIn(pid_t process, const std::string& line, int signal) {
        std::ifstream status("/proc/" + std::to_string(process) + "/status");
        std::string text;
        while (std::getline(status, text))
            if (text.rfind(line, 0) == 0)
                return (std::stoull(text.substr(line.size()), nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }

    // Waits for a make to end by itself, as it must once signalled; were it to go on, it is ended
    // here rather than left running. Its status.
    static int WaitForTheEnd(pid_t make) {
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; (ended = ::waitpid(make, &status, WNOHANG)) == 0 && waited < 6000; ++waited)
            ::usleep(10000);
        if (ended == 0) {
            ADD_FAILURE() << "the make went on after the signal";
            ::kill(make, SIGKILL);
            ::waitpid(make, &status, 0);
        }
        return status;
    }

    fs::path folder_;
};

TEST_F(SampleCaller, PrintsBothVersionsAndAPassThroughResultOfTheDemoDatabase) {
    const Outcome o = Run(Bin("kelo-caller"), {"--local-db", Database(), "versions", "sql",
                                               "SELECT c_ditta, ds_ditta FROM ditte ORDER BY c_ditta", "sql",
                                               "SELECT c_articolo, c_griglia_varianti FROM art_generali "
                                               "WHERE c_articolo LIKE 'BASE%' ORDER BY c_articolo"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.rfind("versione_dll: 9.01.01.01\nversione_db: 9.1.1.1\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find(R"(<FIELD attrname="c_ditta" fieldtype="i4"/>)"), std::string::npos) << o.out;
    EXPECT_NE(
        o.out.find(R"(<ROW c_ditta="1" ds_ditta="Mobilificio Dimostrativo S.r.l."/>)"
                   R"(<ROW c_ditta="2" ds_ditta="Cucine Dimostrative S.p.A."/></ROWDATA></DATAPACKET>)"),
        std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(R"(<ROWDATA><ROW c_articolo="BASE60" c_griglia_varianti="BASI"/>)"
                         R"(<ROW c_articolo="BASE90" c_griglia_varianti="BASI"/></ROWDATA>)"),
              std::string::npos)
        << o.out;
}

TEST_F(SampleCaller, FailuresPrintTheErrorDescriptionAndExitNonZero) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err; // expected to be contained in the error output
    };
    const std::vector<Case> cases = {
        {"query the database rejects",
         {"--local-db", Database(), "versions", "sql", "SELECT * FROM nessuna_tabella"},
         1,
         "kelo-caller: GetSQLResult: Invalid object name 'nessuna_tabella'.\n"},
        {"no connection", {"versions"}, 1, "kelo-caller: versione_db: Sessione non aperta"},
        {"missing database folder",
         {"--local-db", (folder_ / "manca" / "x.db").string(), "versions"},
         1,
         "kelo-caller: ConnettiLocalDB: "},
        {"unknown login",
         {"--login", "sconosciuto", "--local-db", Database(), "versions"},
         1,
         "ConnettiLocalDB: "},
        {"library not found", {"--library", (folder_ / "nessuna.so").string(), "versions"}, 1, "cannot load"},
        {"a choice the rules exclude",
         {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "choose", "FIN_ANTA", "NOCE",
          "choose", "MANIGLIA", "GOLA"},
         1,
         "kelo-caller: c_valore_impostato: VALORE GOLA-Apertura a gola, senza maniglia ASSENTE O ESCLUSO DA "
         "REGOLE PER LA CATEGORIA MANIGLIA-Maniglia\n"},
        {"a category the element lacks",
         {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "choose", "COLORE", "ROSSO"},
         1,
         "kelo-caller: choose: the element has no category COLORE\n"},
        {"an element before connecting", {"element", "BASE60", "CUCINA", "ALBA"}, 1, "NuovoElemento: "},
        {"no command", {"--local-db", Database()}, 2, "no command given"},
        {"an element command before any element",
         {"--local-db", Database(), "dressing"},
         2,
         "dressing needs an element: give an element command before it"},
        {"too few arguments",
         {"--local-db", Database(), "element", "BASE60", "CUCINA"},
         2,
         "element needs 3 arguments"},
        {"a dimension that is no number",
         {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "dimensions", "600", "58O", "720"},
         2,
         "dimensions needs three numbers of 0 or more: 58O"},
        {"unknown argument", {"--boh"}, 2, "unknown argument: --boh"},
        {"a customer that is no number",
         {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "price", "PUB2026", "EUR", "X1",
          "CD"},
         2,
         "price needs a customer number: X1"},
        {"a price list that does not exist",
         {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "price", "NESSUNO", "EUR", "0",
          "*"},
         1,
         "kelo-caller: CalcolaPrezzo: LISTINO <NESSUNO> INESISTENTE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Run(Bin("kelo-caller"), c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
    // The versions printed before the failing query stay printed.
    const Outcome o = Run(Bin("kelo-caller"), cases[0].args);
    EXPECT_EQ(o.out, "versione_dll: 9.01.01.01\nversione_db: 9.1.1.1\n");
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = fixtures::ReadFile(entry.path());
    return files;
}

// A make that fails (a schema whose last file ends in a broken statement, a data folder with a
// statement the database rejects, a schema folder that is not there) says so, exits with 1 and
// leaves no file of its own: where no database was, no file is made; a database that was there
// keeps its files' bytes and still opens.
TEST_F(SampleCaller, AMakeThatFailsSaysSoAndLeavesNoFileOfItsOwn) {
    const std::string source = KELO_SOURCE_DIR;
    // The schema with a last file that breaks off in a statement.
    const fs::path broken = folder_ / "schema-rotto";
    fs::create_directories(broken);
    for (const auto& entry : fs::directory_iterator(source + "/schema"))
        if (entry.path().extension() == ".sql") fs::copy_file(entry.path(), broken / entry.path().filename());
    std::ofstream(broken / "999_rotto.sql") << "CREATE TABLE oops (\n";
    const fs::path badData = folder_ / "dati-rotti";
    fs::create_directories(badData);
    std::ofstream(badData / "010_righe.sql") << "INSERT INTO nessuna_tabella (a) VALUES (1)\nGO\n";
    const fs::path empty = folder_ / "vuota";
    fs::create_directories(empty);
    struct Case {
        const char* what;
        std::vector<std::string> args; // the database file comes second
        std::string error;             // the make's own error, in its first line
    };
    const std::string fresh = (empty / "kelo-nuovo.db").string();
    const std::vector<Case> cases = {
        {"a broken last schema file, no database there", {broken.string(), fresh}, "incomplete input"},
        {"a broken last schema file over a database", {broken.string(), Database()}, "incomplete input"},
        {"a broken data folder, no database there",
         {source + "/schema", fresh, source + "/schema/demo", badData.string()},
         "nessuna_tabella"},
        {"a broken data folder over a database",
         {source + "/schema", Database(), source + "/schema/demo", badData.string()},
         "nessuna_tabella"},
        {"a schema folder that is not there, over a database",
         {(folder_ / "manca").string(), Database()},
         "manca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path where = fs::path(c.args[1]).parent_path();
        std::map<std::string, std::string> before = FilesOf(where);
        const Outcome o = Run(Bin("kelo-makedb"), c.args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(o.err.rfind("kelo-makedb: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.substr(0, o.err.find('\n')).find(c.error), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("kelo-makedb: no database was made at " + c.args[1] +
                             "; the make left none of its files behind\n"),
                  std::string::npos)
            << o.err;
        // The output files of the runs lie in the test's folder: left out.
        std::map<std::string, std::string> after = FilesOf(where);
        for (auto* files : {&before, &after})
            for (const char* output : {"stdout.txt", "stderr.txt"})
                files->erase(output);
        EXPECT_TRUE(after == before) << "the files of " << where << " changed";
    }
    EXPECT_TRUE(fs::is_empty(empty));
    // The database the failed makes found still opens.
    const Outcome o = Run(Bin("kelo-caller"), {"--local-db", Database(), "versions"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "versione_dll: 9.01.01.01\nversione_db: 9.1.1.1\n");
}

// A table of its own with a row, committed in the "-wal" file of a database and not written back
// into the file, as a program that ended without a checkpoint leaves it.
void RowsInItsWalFile(const std::string& database) {
    fixtures::WriteAsAnotherProgram(
        database,
        "PRAGMA wal_autocheckpoint=0; CREATE TABLE aggiunta (n INTEGER); INSERT INTO aggiunta VALUES (42)",
        true);
    ASSERT_GT(fs::file_size(database + "-wal"), 0u);
}

// The row RowsInItsWalFile committed, as a reader of the database finds it ("" when it finds none).
std::string RowInItsWalFile(const std::string& database) {
    return fixtures::ReadAsAnotherProgram(database, "SELECT n FROM aggiunta");
}

// A make run by a user who may not rename the files of the database it would replace (another
// user's, in a folder with the sticky bit, as /tmp is) fails after building and leaves every file
// of that name as it was, the "-wal" and "-shm" files beside the main file included: the old
// database keeps the committed rows of its "-wal" file, and nothing of the make is left. Whichever
// file is another user's: the auxiliary file (the main file's own files were moved aside first,
// and go back), or the main file. A make that may replace them (root's) then does, and leaves
// nothing of the database it replaced.
TEST_F(SampleCaller, AMakeThatCannotReplaceAnotherUsersFilesLeavesTheDatabaseAsItWas) {
    if (!fixtures::CanActAsOtherUsers()) GTEST_SKIP() << "only root can give files to other users";
    constexpr uid_t one = fixtures::kOneUser, another = fixtures::kAnotherUser;
    const fs::path tool = fs::path(ToolForEveryUser()).parent_path(), schema = tool / "schema";
    struct Case {
        const char* name;
        uid_t mainOwner, auxiliaryOwner;
    };
    const Case cases[] = {
        {"the auxiliary file another user's", one, another},
        {"the main file another user's", another, one},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path where = folder_ / ("appiccicosa" + std::to_string(++n));
        fs::create_directory(where);
        fs::permissions(where, fs::perms::all | fs::perms::sticky_bit);
        const std::string database = (where / "kelo.db").string();
        const Outcome made = Run((tool / "kelo-makedb").string(), {schema.string(), database});
        ASSERT_EQ(made.status, 0) << made.err;
        RowsInItsWalFile(database);
        for (const char* suffix : {"", "-wal", "-shm"})
            fixtures::GiveToUser(database + suffix, c.mainOwner, 0644);
        fixtures::GiveToUser(database + "-aux", c.auxiliaryOwner, 0644);
        const auto before = fixtures::FolderListing(where);
        const Outcome o = Run((tool / "kelo-makedb").string(), {schema.string(), database}, one);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("Operation not permitted"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("kelo-makedb: no database was made at " + database +
                             "; the make left none of its files behind\n"),
                  std::string::npos)
            << o.err;
        const auto after = fixtures::FolderListing(where);
        EXPECT_TRUE(after == before) << "before:\n"
                                     << fixtures::Describe(before) << "after:\n"
                                     << fixtures::Describe(after);
        EXPECT_EQ(RowInItsWalFile(database), "42");
        // Root may replace them: the new database takes their place, and nothing of the old is left.
        const Outcome replaced = Run((tool / "kelo-makedb").string(), {schema.string(), database});
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        std::vector<std::string> names;
        for (const auto& [name, entry] : fixtures::FolderListing(where))
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"kelo.db", "kelo.db-aux"}));
        EXPECT_EQ(RowInItsWalFile(database), "");
    }
}

// A make interrupted by SIGINT, SIGTERM or SIGHUP (its statements are broken off where they stand)
// removes its working files, leaves the database of that name as it was, the committed rows of its
// "-wal" file included, says so and ends by the signal. Its last data folder runs a statement that
// never ends, so that the signal finds the make at work whenever it comes.
TEST_F(SampleCaller, AMakeInterruptedByASignalLeavesNoFileAndTheDatabaseAsItWas) {
    const std::string source = KELO_SOURCE_DIR;
    int n = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path where = folder_ / ("interrotta" + std::to_string(++n));
        fs::create_directory(where);
        const std::string database = (where / "kelo.db").string();
        const Outcome made = Run(Bin("kelo-makedb"), {source + "/schema", database});
        ASSERT_EQ(made.status, 0) << made.err;
        RowsInItsWalFile(database);
        const auto before = fixtures::FolderListing(where);
        const std::string err = (folder_ / "interrotta-stderr.txt").string();
        const pid_t make = StartMakeAtWork(
            Bin("kelo-makedb"), {source + "/schema", database, source + "/schema/demo", EndlessData()}, err);
        ASSERT_GT(make, 0);
        // The make is in the state this test is about: it catches the signal, which is neither
        // ignored nor blocked.
        const bool catches = SignalIn(make, "SigCgt:", signal) && !SignalIn(make, "SigIgn:", signal) &&
                             !SignalIn(make, "SigBlk:", signal);
        EXPECT_TRUE(catches) << "the make does not catch the signal";
        if (!catches) {
            ::kill(make, SIGKILL);
            ::waitpid(make, nullptr, 0);
            continue;
        }
        ::kill(make, signal);
        const int status = WaitForTheEnd(make);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        const std::string said = fixtures::ReadFile(err);
        EXPECT_NE(said.find(std::string("kelo-makedb: stopped by a signal (") + strsignal(signal) + ")\n"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("kelo-makedb: no database was made at " + database +
                            "; the make left none of its files behind\n"),
                  std::string::npos)
            << said;
        const auto after = fixtures::FolderListing(where);
        EXPECT_TRUE(after == before) << "before:\n"
                                     << fixtures::Describe(before) << "after:\n"
                                     << fixtures::Describe(after);
        EXPECT_EQ(RowInItsWalFile(database), "42");
    }
}

// A make started with SIGHUP ignored (under nohup, as one starts a long make before logging out)
// keeps it ignored: the hang-up does not stop it, and a later SIGTERM does, as it would any make.
TEST_F(SampleCaller, AMakeStartedWithTheHangUpIgnoredKeepsItIgnored) {
    const std::string source = KELO_SOURCE_DIR;
    const fs::path where = folder_ / "nohup";
    fs::create_directory(where);
    const std::string database = (where / "kelo.db").string(), err = (folder_ / "nohup-stderr.txt").string();
    const pid_t make = StartMakeAtWork(Bin("kelo-makedb"), {source + "/schema", database, EndlessData()}, err,
                                       std::nullopt, {SIGHUP});
    ASSERT_GT(make, 0);
    // What the system holds of the make's signals: an ignored signal sent to it is dropped as it is
    // sent.
    EXPECT_TRUE(SignalIn(make, "SigIgn:", SIGHUP)) << "the make took the hang-up over";
    ::kill(make, SIGHUP);
    EXPECT_EQ(::waitpid(make, nullptr, WNOHANG), 0) << "the hang-up ended the make";
    ::kill(make, SIGTERM);
    const int status = WaitForTheEnd(make);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    const std::string said = fixtures::ReadFile(err);
    EXPECT_NE(said.find("kelo-makedb: stopped by a signal (Terminated)\n"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(where)) << said;
}

// A make stopped in a folder that was made read-only while it worked (by another user: root could
// write it still) cannot remove its working files: its last line names every one of them, and says
// that the database of that name is as it was. The next make there puts them right. Whatever step
// it is at: between the two working files it reserves (the main one can then not be made, and the
// auxiliary one, made, not removed), once both are made, or as its schema's first statement
// writes. The make stops itself once it made the file that marks the step, and the folder is made
// read-only and the make signalled while it waits.
TEST_F(SampleCaller, AStoppedMakeNamesEveryFileItLeaves) {
    if (!fixtures::CanActAsOtherUsers()) GTEST_SKIP() << "only root can give files to other users";
    const std::string tool = ToolForEveryUser(), schema = (fs::path(tool).parent_path() / "schema").string();
    const struct {
        const char* step;
        const char* made; // how the path of the file that marks it ends
    } steps[] = {
        {"between the two working files it reserves", "-0-aux"},
        {"once both working files are made", "-0"},
        {"as its schema's first statement writes", "-0-wal"},
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const fs::path where = folder_ / ("sola-lettura" + std::to_string(++n));
        fs::create_directory(where);
        fixtures::GiveToUser(where.string(), fixtures::kOneUser, 0755);
        const std::string database = (where / "kelo.db").string();
        const Outcome made = Run(tool, {schema, database}, fixtures::kOneUser);
        ASSERT_EQ(made.status, 0) << made.err;
        const auto before = fixtures::FolderListing(where);
        const std::string err = (folder_ / "sola-lettura-stderr.txt").string();
        const pid_t make =
            StartMakeStoppedAt(tool, {schema, database, EndlessData()}, err, fixtures::kOneUser, step.made);
        ASSERT_GT(make, 0);
        fs::permissions(where, fs::perms(0555));
        ::kill(make, SIGTERM);
        ::kill(make, SIGCONT);
        const int status = WaitForTheEnd(make);
        fs::permissions(where, fs::perms(0755));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        const std::string said = fixtures::ReadFile(err);
        const size_t lastStart = said.size() < 2 ? 0 : said.rfind('\n', said.size() - 2);
        const std::string last = lastStart == std::string::npos ? said : said.substr(lastStart + 1);
        EXPECT_EQ(last.rfind("kelo-makedb: no database was made at " + database +
                                 "; the make left its working files ",
                             0),
                  0u)
            << said;
        EXPECT_NE(last.find("; the files of the database of that name are as they were\n"), std::string::npos)
            << said;
        auto after = fixtures::FolderListing(where);
        int left = 0;
        for (auto it = after.begin(); it != after.end();)
            if (it->first.find(".making-") != std::string::npos) {
                ++left;
                EXPECT_NE(last.find((where / it->first).string()), std::string::npos)
                    << it->first << " is not named in: " << last;
                it = after.erase(it);
            } else {
                ++it;
            }
        EXPECT_GT(left, 0);
        EXPECT_NE(last.find(database + ".making-" + std::to_string(make) + step.made), std::string::npos)
            << last;
        EXPECT_TRUE(after == before) << "before:\n"
                                     << fixtures::Describe(before) << "after:\n"
                                     << fixtures::Describe(after);
        const Outcome next = Run(tool, {schema, database}, fixtures::kOneUser);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_NE(next.err.find("kelo-makedb: found the files of a make of " + database +
                                " that is no longer running"),
                  std::string::npos)
            << next.err;
        std::vector<std::string> names;
        for (const auto& [name, entry] : fixtures::FolderListing(where))
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"kelo.db", "kelo.db-aux"}));
    }
}

// Codes outside ASCII are compared by ICU's collator, which the library makes once in the process
// and clones for each thread. Where ICU cannot make it (memory ran out: kelo_test_collator_fails
// preloaded into the sample caller), the connect is refused, saying that the code comparison could
// not be made, and no file of the database is touched; where ICU cannot clone it for a thread, that
// thread compares with the process's, in the same order. Either way no code is compared in another
// order: with the collator back, the warehouses EBANO, ÉBANO and ECRU are whole in their index
// (ÉBANO found by its code, ébano refused as the same code, the order kept).
TEST_F(SampleCaller, NoCodeIsComparedInAnotherOrderWhenICUCannotMakeTheCollator) {
    const fs::path where = folder_ / "collatore";
    fs::create_directory(where);
    const std::string database = (where / "kelo.db").string();
    fs::copy_file(Database(), database);
    fs::copy_file(Database() + "-aux", database + "-aux");
    const auto caller = [&](const char* failing, const std::string& sql) {
        std::vector<std::string> args{Bin("kelo-caller"), "--local-db", database, "sql", sql};
        if (failing == nullptr) return Run(args[0], {args.begin() + 1, args.end()});
        args.insert(args.begin(), {"LD_PRELOAD=" + std::string(KELO_BUILD_DIR) +
                                       "/tests/preload/kelo_test_collator_fails.so",
                                   std::string("KELO_TEST_COLLATOR_FAILS=") + failing});
        return Run("/usr/bin/env", args);
    };
    const std::string find = "SELECT c_magazzino FROM tab_magazzini WHERE c_magazzino = N'ÉBANO'",
                      add = "INSERT INTO tab_magazzini (c_magazzino, ds_magazzino, c_stabilimento) VALUES "
                            "(N'ébano', 'Ebano', 'ST01')";
    const Outcome added =
        caller(nullptr, "INSERT INTO tab_magazzini (c_magazzino, ds_magazzino, c_stabilimento) "
                        "VALUES ('EBANO', 'Ebano', 'ST01'), (N'ÉBANO', 'Ebano', 'ST01'), "
                        "('ECRU', 'Ecru', 'ST01')");
    ASSERT_EQ(added.status, 0) << added.err;
    // The index whole, ÉBANO found by its code and the three in the collator's order.
    const auto expectWhole = [&] {
        const Outcome check = caller(nullptr, "PRAGMA integrity_check");
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.out.find(R"(<ROW integrity_check="ok"/></ROWDATA>)"), std::string::npos) << check.out;
        const Outcome found = caller(nullptr, find);
        EXPECT_NE(found.out.find(R"(<ROWDATA><ROW c_magazzino="ÉBANO"/></ROWDATA>)"), std::string::npos)
            << found.out << found.err;
        const Outcome sorted = caller(nullptr, "SELECT c_magazzino FROM tab_magazzini WHERE c_magazzino "
                                               "NOT IN ('MP01', 'MC01') ORDER BY c_magazzino");
        EXPECT_NE(sorted.out.find(R"(<ROWDATA><ROW c_magazzino="EBANO"/><ROW c_magazzino="ÉBANO"/>)"
                                  R"(<ROW c_magazzino="ECRU"/></ROWDATA>)"),
                  std::string::npos)
            << sorted.out << sorted.err;
    };
    expectWhole();
    {
        SCOPED_TRACE("the collator cannot be made");
        const auto before = fixtures::FolderListing(where);
        for (const std::string& sql : {find, add}) {
            const Outcome o = caller("make", sql);
            EXPECT_EQ(o.status, 1) << o.out;
            EXPECT_NE(o.err.find("The code comparison could not be made: ICU could not make the collator of "
                                 "codes (U_MEMORY_ALLOCATION_ERROR)"),
                      std::string::npos)
                << o.err;
            EXPECT_EQ(o.out.find("<ROW"), std::string::npos) << o.out;
        }
        EXPECT_TRUE(fixtures::FolderListing(where) == before) << "a refused connect touched the database";
        expectWhole();
    }
    {
        SCOPED_TRACE("the collator cannot be cloned for the thread");
        const Outcome found = caller("clone", find);
        EXPECT_EQ(found.status, 0) << found.err;
        EXPECT_NE(found.out.find(R"(<ROWDATA><ROW c_magazzino="ÉBANO"/></ROWDATA>)"), std::string::npos)
            << found.out;
        const Outcome o = caller("clone", add);
        EXPECT_EQ(o.status, 1) << o.out;
        expectWhole();
    }
}

// A make over a database that another program holds open (SQLite's own connection, in WAL mode),
// by its name or through a link, is refused at once, naming the database and saying that it is in
// use; every file stays as it was, and that program's later commits land in the database.
TEST_F(SampleCaller, AMakeOverADatabaseInUseIsRefused) {
    const std::string source = KELO_SOURCE_DIR;
    const fs::path real = folder_ / "B", linked = folder_ / "A";
    fs::create_directories(real);
    fs::create_directories(linked);
    const std::string realDb = (real / "real.db").string(), linkDb = (linked / "x.db").string();
    ASSERT_EQ(Run(Bin("kelo-makedb"), {source + "/schema", realDb}).status, 0);
    fs::create_symlink("../B/real.db", linkDb);
    fs::create_symlink("../B/real.db-aux", linkDb + "-aux");
    for (const std::string& name : {realDb, linkDb}) {
        SCOPED_TRACE(name);
        fixtures::AnotherProgramHoldingOpen user(
            name, "CREATE TABLE IF NOT EXISTS altrui (n INTEGER); INSERT INTO altrui VALUES (1)");
        const auto before = fixtures::FolderListing(real), beforeLinks = fixtures::FolderListing(linked);
        const Outcome o = Run(Bin("kelo-makedb"), {source + "/schema", name});
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("kelo-makedb: Cannot create " + name + ": the database is in use"),
                  std::string::npos)
            << o.err;
        EXPECT_NE(o.err.find("kelo-makedb: no database was made at " + name +
                             "; the make left none of its files behind\n"),
                  std::string::npos)
            << o.err;
        EXPECT_TRUE(fixtures::FolderListing(real) == before);
        EXPECT_TRUE(fixtures::FolderListing(linked) == beforeLinks);
        EXPECT_TRUE(user.Finish("INSERT INTO altrui VALUES (2)"));
    }
    EXPECT_EQ(fixtures::ReadAsAnotherProgram(realDb, "SELECT count(*) FROM altrui"), "4");
}

TEST_F(SampleCaller, DressesTheDemoBaseCabinetAsTheMainJobDoes) {
    const Outcome o =
        Run(Bin("kelo-caller"), {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "dressing",
                                 "choose", "FIN_ANTA", "NOCE", "dressing", "sheet"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "element 1: BASE60 CUCINA/ALBA 600 x 580 x 720, Base 1 anta L 60 P 58 H 72\n"
                     "  category   chosen  admissible values\n"
                     "  FIN_ANTA   BIANCO  BIANCO GRAFITE NOCE ROVERE\n"
                     "  FIN_CASSA  BIANCO  BIANCO GRAFITE\n"
                     "  MANIGLIA   B128    B128 B160 GOLA\n"
                     "FIN_ANTA: NOCE chosen\n"
                     "  category   chosen  admissible values\n"
                     "  FIN_ANTA   NOCE    BIANCO GRAFITE NOCE ROVERE\n"
                     "  FIN_CASSA  BIANCO  BIANCO GRAFITE\n"
                     "  MANIGLIA   B128    B128\n"
                     "c_scheda: 00000007\n");
}

// The main job's prices: before and after the walnut door, for the demo's customer, with the
// groups that make them (worked by hand in the demo's price data, schema/demo/190_prezzi.sql).
TEST_F(SampleCaller, PricesTheDemoBaseCabinetAsTheMainJobDoes) {
    const Outcome o =
        Run(Bin("kelo-caller"), {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA",     "price",
                                 "PUB2026",    "EUR",      "1001",    "CD",     "choose", "FIN_ANTA", "NOCE",
                                 "price",      "PUB2026",  "EUR",     "1001",   "CD",     "sheet"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "element 1: BASE60 CUCINA/ALBA 600 x 580 x 720, Base 1 anta L 60 P 58 H 72\n"
                     "price in PUB2026: 466 EUR, surcharge 0 (customer 1001 of brand CD; time slot 1, "
                     "coefficient 1.13, exchange 1)\n"
                     "  group  kind  price  surcharge  values\n"
                     "  1      1     452    0\n"
                     "  2      2     13.6   0          MANIGLIA=B128\n"
                     "FIN_ANTA: NOCE chosen\n"
                     "price in PUB2026: 536 EUR, surcharge 0 (customer 1001 of brand CD; time slot 1, "
                     "coefficient 1.13, exchange 1)\n"
                     "  group  kind  price  surcharge  values\n"
                     "  1      1     452    0\n"
                     "  2      2     13.6   0          MANIGLIA=B128\n"
                     "  3      2%    70.1   0          FIN_ANTA=NOCE\n"
                     "c_scheda: 00000008\n");
}

// The main job's explosion: the demo base cabinet's bill of materials as a tree of child elements,
// the panels' sizes following the cabinet's width (schema/demo/200_distinta_base.sql).
TEST_F(SampleCaller, ExplodesTheDemoBaseCabinetBeforeAndAfterItsWidthChanges) {
    const Outcome o =
        Run(Bin("kelo-caller"), {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "explode",
                                 "dimensions", "800", "580", "720", "explode"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // The tree at a width W, its ids from `id`: bottom W - 36, back W - 2, shelf W - 38, door W - 4.
    const auto tree = [](int width, int id) {
        const std::string w = std::to_string(width);
        const auto panel = [&](int less) { return std::to_string(width - less); };
        const auto n = [&](int i) {
            std::string text = std::to_string(id + i);
            return text + std::string(4 - text.size(), ' ');
        };
        return "element 1: BASE60 CUCINA/ALBA " + w + " x 580 x 720, Base 1 anta L 60 P 58 H 72\n" +
               "exploded BASE60 " + w + " x 580 x 720: 9 elements\n" +
               "  id  article   qty  dimensions      description\n" + "  " + n(0) +
               "FIANCO    2    580 x 720 x 18  Fianco nobilitato sp. 18\n" + "  " + n(1) + "FONDO     1    " +
               panel(36) + " x 580 x 18  Fondo nobilitato sp. 18\n" + "  " + n(2) + "SCHIENA   1    " +
               panel(2) + " x 702 x 4   Schiena HDF sp. 4\n" + "  " + n(3) + "RIPIANO   1    " + panel(38) +
               " x 560 x 18  Ripiano nobilitato sp. 18\n" + "  " + n(4) + "ANTA      1    " + panel(4) +
               " x 716 x 20  Anta sp. 20\n" + "  " + n(5) +
               "CERNIERA  2    0 x 0 x 0       Cerniera a scatto 110 gradi\n" + "  " + n(6) +
               "MAN128    1    0 x 0 x 0       Maniglia a barra interasse 128 mm\n" + "  " + n(7) +
               "VITE      16   0 x 0 x 0       Vite 4 x 30\n" + "  " + n(8) +
               "REGGIRIP  4    0 x 0 x 0       Reggiripiano\n";
    };
    EXPECT_EQ(o.out, tree(600, 2) + tree(800, 11));
}

// The explosion stored: its tree under a new alias each time; no cycle when no completion asked.
TEST_F(SampleCaller, StoresTheExplodedTreeUnderANewAliasEachTime) {
    const Outcome o = Run(Bin("kelo-caller"), {"--local-db", Database(), "element", "BASE60", "CUCINA",
                                               "ALBA", "explode", "save", "save"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string atteso = "stored BASE60 600 x 580 x 720: tree alias 1, no cycle\n"
                               "stored BASE60 600 x 580 x 720: tree alias 2, no cycle\n";
    ASSERT_GE(o.out.size(), atteso.size()) << o.out;
    EXPECT_EQ(o.out.substr(o.out.size() - atteso.size()), atteso) << o.out;
}

// The main job's cycle: the cabinet's tree completed and stored with its cycle, whose cutting and
// edging times follow the metres of the front's edge and whose assembly time the width's range
// (schema/demo/210_ciclo.sql), before and after the width changes.
TEST_F(SampleCaller, StoresTheCompletedCabinetWithItsCycleWhoseTimesFollowTheWidth) {
    const Outcome o =
        Run(Bin("kelo-caller"), {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "complete",
                                 "save", "dimensions", "800", "580", "720", "complete", "save"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const auto cycle = [](int width, int alias, const char* cutting, const char* edging,
                          const char* assembly) {
        const std::string w = std::to_string(width), a = std::to_string(alias);
        return "completed BASE60 " + w + " x 580 x 720: 9 elements\n" + "stored BASE60 " + w +
               " x 580 x 720: tree alias " + a + ", cycle alias " + a + "\n" +
               "  phase      op  operation  centre  workers  tooling  machine  man\n" + cutting + edging +
               "  FORATURA   10  FORATURA   FOR     1        0        120      60\n" + assembly;
    };
    EXPECT_EQ(o.out,
              "element 1: BASE60 CUCINA/ALBA 600 x 580 x 720, Base 1 anta L 60 P 58 H 72\n" +
                  cycle(600, 1, "  TAGLIO     10  TAGLIO     SEZ     1        300      158.4    79.2\n",
                        "  BORDATURA  10  BORDATURA  BORD    1        0        105.6    105.6\n",
                        "  MONTAGGIO  10  MONTAGGIO  BANCO   2        0        0        900\n") +
                  "element 1: BASE60 CUCINA/ALBA 800 x 580 x 720, Base 1 anta L 60 P 58 H 72\n" +
                  cycle(800, 2, "  TAGLIO     10  TAGLIO     SEZ     1        300      182.4    91.2\n",
                        "  BORDATURA  10  BORDATURA  BORD    1        0        121.6    121.6\n",
                        "  MONTAGGIO  10  MONTAGGIO  BANCO   2        0        0        1200\n"));
}

// The dimensions given reach the sheet (only those that differ from the article's are recorded);
// a choice made before them stays.
TEST_F(SampleCaller, TheElementsDimensionsReachItsSheet) {
    const Outcome o =
        Run(Bin("kelo-caller"),
            {"--local-db", Database(), "element", "BASE60", "CUCINA", "ALBA", "choose", "FIN_ANTA", "ROVERE",
             "dimensions", "600", "580", "2160.5", "sheet", "sql",
             "SELECT n_dim_1, n_dim_2, n_dim_3 FROM schede_tecniche WHERE c_scheda = '00000007'"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("element 1: BASE60 CUCINA/ALBA 600 x 580 x 720, Base 1 anta L 60 P 58 H 72\n"
                          "FIN_ANTA: ROVERE chosen\n"
                          "element 1: BASE60 CUCINA/ALBA 600 x 580 x 2160.5, Base 1 anta L 60 P 58 H 72\n"
                          "c_scheda: 00000007\n",
                          0),
              0u)
        << o.out;
    EXPECT_NE(o.out.find(R"(<ROW n_dim_1="0" n_dim_2="0" n_dim_3="2160.5"/>)"), std::string::npos) << o.out;
}

// What the demo kitchen prints on its order confirmation, and the data of its handle, sink and
// cooktop that a drawing program reads.
TEST_F(SampleCaller, PrintsTheOrderConfirmationAndTheAccessoriesData) {
    const Outcome o = Run(Bin("kelo-caller"), {"--local-db",
                                               Database(),
                                               "element",
                                               "BASE60",
                                               "CUCINA",
                                               "ALBA",
                                               "choose",
                                               "FIN_ANTA",
                                               "NOCE",
                                               "print",
                                               "conferma_ordine.rpt",
                                               "handle",
                                               "MANIGLIA",
                                               "B128",
                                               "handle",
                                               "MANIGLIA",
                                               "GOLA",
                                               "sink",
                                               "ACCESSORI",
                                               "LAV86",
                                               "50",
                                               "cooktop",
                                               "ACCESSORI",
                                               "IND60"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string atteso =
        "print descriptions on conferma_ordine.rpt:\n"
        "  FIN_ANTA printed; NOCE printed, bold, 11 pt\n"
        "  FIN_CASSA not printed; BIANCO not printed, 9 pt\n"
        "  MANIGLIA printed; B128 printed, 9 pt\n"
        "handle B128: 148 x 12 x 30, model barra_128.sat, material ACCIAIO\n"
        "  position on CUCINA/ALBA: 40, 60 from the edges\n"
        "handle GOLA: no shape\n"
        "  no position on CUCINA/ALBA\n"
        "sink LAV86: 1 recess(es) for a 50 mm worktop\n"
        "  Inox Demo Lavello 86 x 50, 860 x 500 x 180, cut-out SC86\n"
        "  recess STD60 (rule TOP60): basin set back 55\n"
        "cooktop IND60: 590 x 520, cut-out 560 x 490, CAM CAM-IND60, hood: Cappa aspirante a "
        "parete\n";
    ASSERT_GE(o.out.size(), atteso.size()) << o.out;
    EXPECT_EQ(o.out.substr(o.out.size() - atteso.size()), atteso) << o.out;
}

TEST_F(SampleCaller, LibraryGivenExplicitly) {
    const Outcome o = Run(Bin("kelo-caller"), {"--library", std::string(KELO_BUILD_DIR) + "/lib/libkelo.so",
                                               "--local-db", Database(), "versions"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "versione_dll: 9.01.01.01\nversione_db: 9.1.1.1\n");
}

} // namespace
