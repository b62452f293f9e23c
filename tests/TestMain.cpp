// The main of every test program. Run as usual it runs the tests GoogleTest selects, all in this
// one process.
//
// With KELO_TEST_ISOLATED=<jobs> in its environment it runs the tests in processes of their own
// instead, without paying the program's start-up (the sanitizers registering the program's data,
// the static registrations) once per process: the program starts once, and each child is forked
// from it before any test ran, so each starts from the state a fresh process of the program would
// start from; up to <jobs> children run at a time. A child runs up to kTestsPerChild consecutive
// tests of one suite, one after another as GoogleTest runs a suite, and then the leak check and the
// other exit handlers: what a process costs to fork and to end (most of a short test's cost under
// the sanitizers) is paid once for them. Each test is listed with its outcome (passed, FAILED, or
// skipped with the reason the test gave), the output of a child with a failed test (or a failed
// end, such as a leak) follows, and the closing line counts the passed and failed tests, and the
// skipped ones when there are any. Only failures fail the program. Disabled tests are not run,
// as ctest does not run them.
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
#include <sstream>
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

// Consecutive tests of one suite a child runs: few enough that the children of a program spread
// over the processors, enough that forking and ending a process is paid seldom.
constexpr size_t kTestsPerChild = 8;

// The enabled tests in GoogleTest's order, in runs of up to kTestsPerChild tests of one suite.
std::vector<std::vector<std::string>> EnabledTestGroups() {
    std::vector<std::vector<std::string>> groups;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        if (Disabled(suite.name())) continue;
        bool fresh = true;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string test = suite.GetTestInfo(j)->name();
            if (Disabled(test)) continue;
            if (fresh || groups.back().size() == kTestsPerChild) groups.emplace_back();
            fresh = false;
            groups.back().push_back(std::string(suite.name()) + "." + test);
        }
    }
    return groups;
}

// User and system time of a process (or of the waited-for children).
double ProcessorSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double OwnProcessorSeconds() {
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    return ProcessorSeconds(own);
}

// Why a test skipped itself: the message of its skip, on one line.
std::string SkipReason(const testing::TestResult& result) {
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped()) reason = part.message();
    }
    for (char& c : reason)
        if (c == '\n' || c == '\r') c = ' ';
    return reason;
}

// In a child: writes a line per finished test to the results file, as soon as it ends (a crash
// later in the child keeps what finished): outcome, name, wall-clock and processor seconds, and
// for a skipped test the reason it gave.
class ResultsFile : public testing::EmptyTestEventListener {
public:
    explicit ResultsFile(int fd) : fd_(fd) {}
    void OnTestStart(const testing::TestInfo&) override {
        started_ = std::chrono::steady_clock::now();
        cpu_ = OwnProcessorSeconds();
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const testing::TestResult& result = *info.result();
        const char* outcome = result.Failed() ? "FAILED" : result.Skipped() ? "skipped" : "passed";
        std::string line = std::string(outcome) + " " + info.test_suite_name() + "." + info.name() + " " +
                           std::to_string(seconds) + " " + std::to_string(OwnProcessorSeconds() - cpu_);
        if (result.Skipped()) line += " " + SkipReason(result);
        line += "\n";
        if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(125);
    }

private:
    int fd_;
    std::chrono::steady_clock::time_point started_;
    double cpu_ = 0;
};

struct Child {
    std::vector<std::string> tests;
    std::string log;
    std::string results;
};

// Runs the tests in the child just forked; never returns.
[[noreturn]] void RunInChild(const Child& child) {
    unsetenv(kIsolated); // programs the test starts from this program run as usual
    const int fd = open(child.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(125);
    close(fd);
    const int results = open(child.results.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (results < 0) _exit(125);
    testing::UnitTest::GetInstance()->listeners().Append(new ResultsFile(results));
    std::string filter;
    for (const std::string& test : child.tests)
        filter += (filter.empty() ? "" : ":") + test;
    GTEST_FLAG_SET(filter, filter);
    // exit, not _exit: the leak check and the other exit handlers run as at a program's own end.
    std::exit(RUN_ALL_TESTS());
}

std::string Outcome(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the tests of a child that ended, each with its outcome, and returns the tests it did not
// reach, to be run in a child of their own. The first test the child did not report is the one it
// ended in (a crash, a sanitizer's report, a time-out's kill): it failed. A child that reported
// every test and ended badly without a failed test to explain it (the leak check, an exit handler)
// fails all its tests, the skipped ones too: their end is theirs together. Failed tests go into
// `failed`, skipped ones are counted in `skipped`, and the child's output follows when anything
// failed.
std::vector<std::string> Report(const char* program, const Child& child, int status, double childCpu,
                                std::vector<std::string>& failed, size_t& skipped) {
    struct Reported {
        std::string outcome; // "passed", "FAILED" or "skipped"
        std::string note;
    };
    std::map<std::string, Reported> reported;
    bool anyReportedFailed = false;
    std::istringstream lines(FileText(child.results));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string outcome, name, reason;
        double seconds = 0, cpu = 0;
        if (!(fields >> outcome >> name >> seconds >> cpu)) continue;
        std::getline(fields >> std::ws, reason);
        char took[64];
        std::snprintf(took, sizeof took, "(%.2f s, %.2f s CPU)", seconds, cpu);
        reported[name] = {outcome, reason.empty() ? std::string(took) : std::string(took) + ": " + reason};
        anyReportedFailed |= outcome == "FAILED";
    }
    const bool allReported = reported.size() == child.tests.size();
    const bool explained =
        (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
        (allReported && anyReportedFailed && WIFEXITED(status) && WEXITSTATUS(status) == 1);
    bool anyFailed = false;
    bool endedIn = false;
    std::vector<std::string> notReached;
    for (const std::string& test : child.tests) {
        const auto found = reported.find(test);
        std::string note;
        std::string outcome = "FAILED";
        if (found != reported.end()) {
            if (explained || !allReported) outcome = found->second.outcome;
            note = found->second.note;
        } else if (!endedIn) {
            endedIn = true;
            note = "(did not finish: its process ended with " + Outcome(status) + ")";
        } else {
            notReached.push_back(test);
            continue;
        }
        if (outcome == "FAILED") {
            anyFailed = true;
            failed.push_back(test);
        } else if (outcome == "skipped") {
            ++skipped;
        }
        outcome.resize(8, ' ');
        std::cout << outcome << program << " " << test << " " << note << "\n";
    }
    if (anyFailed) {
        char cost[48];
        std::snprintf(cost, sizeof cost, "%.2f s CPU", childCpu);
        std::cout << "--- the process of those tests ended with " << Outcome(status) << " (" << cost
                  << " in all); its output:\n"
                  << FileText(child.log) << "\n";
    }
    return notReached;
}

int RunIsolated(int jobs) {
    if (GTEST_FLAG_GET(filter) != "*") {
        std::cerr << kIsolated << " runs every test: it takes no --gtest_filter\n";
        return 2;
    }
    std::vector<std::vector<std::string>> groups = EnabledTestGroups();
    size_t total = 0;
    for (const auto& group : groups)
        total += group.size();
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "kelo-isolated-XXXXXX").string();
    if (!mkdtemp(folderTemplate.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path logs = folderTemplate;
    const char* program = program_invocation_short_name;

    std::map<pid_t, Child> running;
    std::vector<std::string> failed;
    size_t skipped = 0;
    double testsCpu = 0;
    size_t next = 0;
    while (next < groups.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs && next < groups.size()) {
            const std::string base = (logs / std::to_string(next)).string();
            Child child{groups[next], base + ".log", base + ".results"};
            ++next;
            std::fflush(nullptr);
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("fork");
                failed.insert(failed.end(), child.tests.begin(), child.tests.end());
                continue;
            }
            if (pid == 0) RunInChild(child);
            running[pid] = child;
        }
        int status = 0;
        rusage usage{};
        const pid_t pid = wait4(-1, &status, 0, &usage);
        if (pid < 0) {
            if (errno == EINTR) continue;
            std::perror("wait4");
            for (const auto& [_, child] : running)
                failed.insert(failed.end(), child.tests.begin(), child.tests.end());
            break;
        }
        const auto found = running.find(pid);
        if (found == running.end()) continue;
        const Child child = found->second;
        running.erase(found);
        // The processor time tells the tests' own cost from the machine's load, which stretches
        // the wall-clock time.
        const double cpu = ProcessorSeconds(usage);
        testsCpu += cpu;
        // The tests a child ended before run in a child of their own, after the others.
        std::vector<std::string> notReached = Report(program, child, status, cpu, failed, skipped);
        if (!notReached.empty()) groups.push_back(std::move(notReached));
        std::cout.flush();
    }
    std::error_code ec;
    std::filesystem::remove_all(logs, ec);

    for (const std::string& test : failed)
        std::cout << "FAILED  " << program << " " << test << "\n";
    char cost[128];
    std::snprintf(cost, sizeof cost, " (%.1f s CPU in %zu processes, %.1f s in the program that forked them)",
                  testsCpu, next, OwnProcessorSeconds());
    std::cout << program << ": " << total - failed.size() - skipped << " passed, " << failed.size()
              << " failed" << (skipped != 0 ? ", " + std::to_string(skipped) + " skipped" : std::string())
              << cost << std::endl;
    return failed.empty() && total != 0 ? 0 : 1;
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
