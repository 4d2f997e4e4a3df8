// Benchmarks that come in pairs, ours and a peer's doing the same work in the
// same run: "BM_<case>/ours" (or a variant, "BM_<case>/ours_<how>") and
// "BM_<case>/<peer>". After the run, a table of median times and their ratio
// (ours / peer) is printed.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace tovrel::bench {

// Passes each report on to the normal console output and also files its time under two keys, the
// case before the first slash of the name and the side after it. The pairing waits until Finalize,
// so the two sides may be registered in any order.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library reports the single runs first and the aggregates after
            // them, so the median overwrites the earlier value. Without repetitions the one plain
            // run stands in for it.
            bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") {
                continue;
            }
            // The function name leaves out arguments, so runs of one name that differ only in an
            // argument share an entry and the last one stays.
            std::string name = run.run_name.function_name;
            size_t slash = name.find('/');
            if (slash == std::string::npos) {
                continue;
            }
            // The adjusted time is per iteration in the benchmark's own unit. Scaling to
            // nanoseconds lets sides with different units be compared: 2.5 ms becomes 2,500,000.
            double ns = run.GetAdjustedRealTime() * scale(run.time_unit);
            medians_[name.substr(0, slash)][name.substr(slash + 1)] = ns;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s %14s %14s %8s\n", "case", "ours", "peer", "peer name", "ratio");
        for (const auto& [name, sides] : medians_) {
            // "ours" and its variants ("ours_budgeted") against every peer; the
            // plain form also against its variants.
            for (const auto& [mine, mine_ns] : sides) {
                if (!is_ours(mine)) {
                    continue;
                }
                for (const auto& [peer, ns] : sides) {
                    // Sides memcpy, ours and ours_budgeted give three rows: ours against memcpy,
                    // ours against ours_budgeted, and ours_budgeted against memcpy.
                    if (is_ours(peer) && (mine != "ours" || peer == "ours")) {
                        continue;
                    }
                    // A ratio below 1 means ours is faster: 2 ms against 4 ms prints 0.50.
                    std::printf("%-28s %11.3f ms %11.3f ms %14s %8.2f\n",
                                (name + (mine == "ours" ? "" : "/" + mine)).c_str(), mine_ns / 1e6,
                                ns / 1e6, peer.c_str(), mine_ns / ns);
                }
            }
        }
    }

  private:
    // A prefix test, so a peer's name must not begin with "ours".
    static bool is_ours(const std::string& side) { return side.rfind("ours", 0) == 0; }
    static double scale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }
    std::map<std::string, std::map<std::string, double>> medians_;
};

} // namespace tovrel::bench

// Defines main, so use it once per program, outside any namespace.
#define TOVREL_BENCHMARK_MAIN_WITH_RATIOS()                                                        \
    int main(int argc, char** argv) {                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        tovrel::bench::RatioReporter reporter;                                                     \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                              \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
