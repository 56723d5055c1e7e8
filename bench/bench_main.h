// The main program of a benchmark: runs the benchmarks chosen by the options and prints
// their table in the chosen format, like BENCHMARK_MAIN, but exits with 1 when one of
// them reported an error (state.SkipWithError) instead of a time, so that a script that
// runs the benchmarks cannot take a failed run for a measurement.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace nahtstein::bench {

// Passes everything on to the reporter that the options chose and remembers failed runs.
class ErrorWatch final : public benchmark::BenchmarkReporter {
 public:
  // After benchmark::Initialize, which reads the options.
  ErrorWatch() : display_(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) failed_ = failed_ || run.error_occurred;
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }

  bool failed() const { return failed_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  bool failed_ = false;
};

// 0 when every benchmark that ran reported a time; 1 when one failed or an option is unknown.
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorWatch watch;
  benchmark::RunSpecifiedBenchmarks(&watch);
  benchmark::Shutdown();
  return watch.failed() ? 1 : 0;
}

}  // namespace nahtstein::bench
