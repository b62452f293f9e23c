#pragma once
// Runs the registered benchmarks and then prints, for each pair (ours, bare), the ratio of
// their real times per iteration: the median of the repetitions when the benchmark was
// repeated (Repetitions(5) and --benchmark_repetitions), else its single run. A pair whose
// two sides did not both run (filtered out, failed) prints nothing.
//
//   int main(int argc, char** argv) {
//       return bench::RunWithRatios(argc, argv, {{"BM_Ours", "BM_BareLua"}});
//   }
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            const double nanoseconds =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = nanoseconds;
            } else {
                singles_[name] = nanoseconds;
            }
        }
    }

    // Real time per iteration in nanoseconds; false when the benchmark did not run.
    bool Time(const std::string& name, double& nanoseconds) const {
        auto median = medians_.find(name);
        if (median != medians_.end()) {
            nanoseconds = median->second;
            return true;
        }
        auto single = singles_.find(name);
        if (single == singles_.end()) return false;
        nanoseconds = single->second;
        return true;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

inline int RunWithRatios(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool header = false;
    for (const auto& [ours, bare] : pairs) {
        double oursTime = 0.0;
        double bareTime = 0.0;
        if (!reporter.Time(ours, oursTime) || !reporter.Time(bare, bareTime) || bareTime <= 0.0) continue;
        if (!header) std::printf("\nratios (real time per iteration, medians when repeated):\n");
        header = true;
        std::printf("  %-40s %10.1f ns / %-32s %10.1f ns = %.2f\n", ours.c_str(), oursTime, bare.c_str(),
                    bareTime, oursTime / bareTime);
    }
    return 0;
}

} // namespace bench
