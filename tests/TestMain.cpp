// The main of every test program. Run as usual it runs the tests GoogleTest selects, all in this
// one process.
//
// With KELO_TEST_ISOLATED=<jobs> in its environment it runs every test in a process of its own
// instead, as ctest does, without paying the program's start-up (the sanitizers registering the
// program's data, the static registrations) once per test: the program starts once, and each test
// runs in a child forked from it before any test ran, so each starts from the state a fresh process
// of the program would start from; up to <jobs> children run at a time. Each test is listed with
// its outcome, the output of a failed one follows it, and the closing line counts the passed and
// failed tests. Disabled tests are not run, as ctest does not run them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kIsolated = "KELO_TEST_ISOLATED";

// GoogleTest's rule for a disabled test, applied to the suite's and the test's name.
bool Disabled(const std::string& name) {
    return name.rfind("DISABLED_", 0) == 0 || name.find("/DISABLED_") != std::string::npos;
}

std::vector<std::string> EnabledTests() {
    std::vector<std::string> names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string test = suite.GetTestInfo(j)->name();
            if (!Disabled(suite.name()) && !Disabled(test))
                names.push_back(std::string(suite.name()) + "." + test);
        }
    }
    return names;
}

struct Child {
    std::string test;
    std::string log;
    std::chrono::steady_clock::time_point started;
};

// Runs one test in the child just forked; never returns.
[[noreturn]] void RunInChild(const std::string& test, const std::string& log) {
    unsetenv(kIsolated); // programs the test starts from this program run as usual
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(125);
    close(fd);
    GTEST_FLAG_SET(filter, test);
    GTEST_FLAG_SET(also_run_disabled_tests, true);
    // exit, not _exit: the leak check and the other exit handlers run as at a test's own end.
    std::exit(RUN_ALL_TESTS());
}

// User and system time of a process (or of the waited-for children).
double ProcessorSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Outcome(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

int RunIsolated(int jobs) {
    if (GTEST_FLAG_GET(filter) != "*") {
        std::cerr << kIsolated << " runs every test: it takes no --gtest_filter\n";
        return 2;
    }
    const std::vector<std::string> tests = EnabledTests();
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "kelo-isolated-XXXXXX").string();
    if (!mkdtemp(folderTemplate.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path logs = folderTemplate;
    const char* program = program_invocation_short_name;

    std::map<pid_t, Child> running;
    std::vector<std::string> failed;
    double testsCpu = 0;
    size_t next = 0;
    while (next < tests.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs && next < tests.size()) {
            const std::string& test = tests[next];
            const std::string log = (logs / (std::to_string(next) + ".log")).string();
            ++next;
            std::fflush(nullptr);
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                failed.push_back(test);
                continue;
            }
            if (pid == 0) RunInChild(test, log);
            running[pid] = Child{test, log, std::chrono::steady_clock::now()};
        }
        int status = 0;
        rusage usage{};
        const pid_t pid = wait4(-1, &status, 0, &usage);
        if (pid < 0) {
            if (errno == EINTR) continue;
            std::perror("wait4");
            for (const auto& [_, child] : running)
                failed.push_back(child.test);
            break;
        }
        const auto found = running.find(pid);
        if (found == running.end()) continue;
        const Child child = found->second;
        running.erase(found);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - child.started).count();
        // The processor time tells a test's own cost from the machine's load, which stretches the
        // wall-clock time.
        const double cpu = ProcessorSeconds(usage);
        testsCpu += cpu;
        char took[64];
        std::snprintf(took, sizeof took, "%.2f s, %.2f s CPU", seconds, cpu);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::cout << "passed  " << program << " " << child.test << " (" << took << ")\n";
        } else {
            failed.push_back(child.test);
            std::ifstream in(child.log);
            const std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::cout << "FAILED  " << program << " " << child.test << " (" << took << ", " << Outcome(status)
                      << "); its output:\n"
                      << output << "\n";
        }
        std::cout.flush();
    }
    std::error_code ec;
    std::filesystem::remove_all(logs, ec);

    for (const std::string& test : failed)
        std::cout << "FAILED  " << program << " " << test << "\n";
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    char cost[96];
    std::snprintf(cost, sizeof cost, " (%.1f s CPU in the tests, %.1f s in the program that forked them)",
                  testsCpu, ProcessorSeconds(own));
    std::cout << program << ": " << tests.size() - failed.size() << " passed, " << failed.size() << " failed"
              << cost << std::endl;
    return failed.empty() && !tests.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (const char* jobs = std::getenv(kIsolated); jobs && *jobs) {
        const int count = std::atoi(jobs);
        if (count < 1) {
            std::cerr << kIsolated << " must be a number of parallel tests, not \"" << jobs << "\"\n";
            return 2;
        }
        return RunIsolated(count);
    }
    return RUN_ALL_TESTS();
}
