// Crafted layouts that used to take quadratic time, each against a normal input of the
// same size. Every pair must stay within a factor of 2: the program prints the ratios and
// exits with 1 when one is 2 or more, or when a run failed.
//
//   hostile_bench   (Google Benchmark options apply)
//
// - 65535 track elements sharing one midpoint with as many bridge models whose direction
//   matches none of them, against 65535 elements each carrying its bridge;
// - 65535 dead-end tracks with their buffer-stop models at one point, directions not
//   matching, against 65535 dead ends each with its buffer stop;
// - a vehicle whose data sheet is one line of 32 MB, against a normal 32 MB layout;
// - a direct join of 32767 + 32767 placed models at one place with NaN directions, with
//   duplicate removal, against the same join of models with ordinary directions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "document/anlage_doc.h"
#include "document/duplicates.h"
#include "geometry/track_shape.h"
#include "operations/join.h"
#include "support/host_dir.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"
#include "testkit/temp_dir.h"

namespace {

using namespace nahtstein;

constexpr uint32_t kMany = 65535;
constexpr uint32_t kHalf = 32767;
constexpr size_t kSheetBytes = 32u << 20;

// Elements from (x, y) to (x + 1000, y); all at one place when spread is false.
std::vector<uint8_t> AttachLayout(bool bufferStops, bool spread) {
  test::LayoutSpec s;
  s.tracks.reserve(kMany);
  s.immos.reserve(kMany);
  for (uint32_t i = 0; i < kMany; ++i) {
    const int32_t x = spread ? static_cast<int32_t>(i % 256) * 2000 : 0;
    const int32_t y = spread ? static_cast<int32_t>(i / 256) * 2000 : 0;
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), bufferStops ? 2 : 1, {x, y, 0}, {x + 1000, y, 0});
    const Pos3 at = bufferStops ? BufferStopPoint(t) : TrackMidpoint(t);
    Punkt3 dir = bufferStops ? EndDirection(t) : t.startDir;
    if (!spread) dir = {0, 1, 0};  // matches none of the elements
    s.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1),
                                     bufferStops ? "..\\Prellbock\\Prellbock1" : "..\\Bruecken\\Bruecke1", at, dir));
    s.tracks.push_back(std::move(t));
  }
  return test::BuildLayout(s);
}

// A normal layout of about kSheetBytes: elements with long names.
std::vector<uint8_t> BigNormalLayout() {
  test::LayoutSpec s;
  const std::string name(200, 'G');
  for (uint32_t i = 0; i < kMany; ++i) {
    const int32_t x = static_cast<int32_t>(i % 256) * 1000, y = static_cast<int32_t>(i / 256) * 1000;
    s.tracks.push_back(test::MakeTrack(static_cast<uint16_t>(i + 1), 1, {x, y, 0}, {x + 1000, y, 0}, {1, 0, 0}, name));
  }
  return test::BuildLayout(s);
}

// A host folder whose data sheet for "Lok.dll" is one line of kSheetBytes followed by its
// "[Ubek]" section with ZusLen=12, and a layout with that vehicle and its 12-byte block. A
// load that gives the vehicle its 12 bytes has read past the whole line.
struct LongSheet {
  LongSheet() {
    const auto sheets = dir.path() / "Rollmaterial" / std::filesystem::path(u8"Datenblätter");
    std::filesystem::create_directories(sheets);
    std::ofstream(sheets / "Lok.txt", std::ios::binary) << std::string(kSheetBytes, 'x') << "\n[Ubek]\nZusLen=12\n";
    test::LayoutSpec s;
    test::RawRoll lok;
    lok.rolFile = "Lok.dll";
    lok.extra.assign(12, 0);
    s.rolls.push_back(lok);
    layout = test::BuildLayout(s);
  }
  test::TempDir dir;
  std::vector<uint8_t> layout;
};

// Two layouts of kHalf placed models each at one place and name. With nan, the first
// layout's directions are (NaN, 0, 0), the second's (NaN, 0.5, 0) and (0.6, 0.5, 0): no
// pair matches. Without, ordinary directions where every other model repeats one of the
// first layout's.
std::vector<uint8_t> JoinLayout(bool nan, bool second) {
  const float n = std::numeric_limits<float>::quiet_NaN();
  test::LayoutSpec s;
  for (uint32_t i = 0; i < kHalf; ++i) {
    Punkt3 dir;
    Pos3 pos{100, 100, 0};
    if (nan)
      dir = !second ? Punkt3{n, 0, 0} : i % 2 ? Punkt3{n, 0.5f, 0} : Punkt3{0.6f, 0.5f, 0};
    else
      dir = {0.6f, 0.8f, 0}, pos = {static_cast<int32_t>(second && i % 2 ? i + kHalf : i) * 10, 5, -100};
    s.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1), "Natur\\Baum", pos, dir));
  }
  return test::BuildLayout(s);
}

class FixedSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string&) override { return 0; }
};

// Loads the layout from a file, as every command does, and checks the elements with an
// attached model and, where given, the first vehicle's data-sheet block.
void Load(benchmark::State& state, const std::vector<uint8_t>& bytes, size_t expectAttached, bool hostSheets,
          int16_t expectExtraLength = 0) {
  test::TempDir dir;
  const auto path = dir / "anlage.anl";
  test::WriteBytes(path, bytes);
  for (auto _ : state) {
    SilentMessages quiet;
    FixedSheets none;
    AnlageDoc doc;
    const bool loaded = doc.Load(path, quiet, hostSheets ? nullptr : &none).has_value();
    size_t attached = 0;
    for (const auto& t : doc.tracks) attached += t.attachedImmo != kNoIndex;
    const bool extraOk = doc.rolls.empty() ? expectExtraLength == 0 : doc.rolls[0].extraLength == expectExtraLength;
    if (!loaded || attached != expectAttached || !extraOk) {
      state.SkipWithError("the layout did not load as expected");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_BridgesAtOnePoint(benchmark::State& state) {
  static const auto bytes = AttachLayout(false, false);
  Load(state, bytes, 0, false);
}
void BM_BridgesNormal(benchmark::State& state) {
  static const auto bytes = AttachLayout(false, true);
  Load(state, bytes, kMany, false);
}
void BM_BufferStopsAtOnePoint(benchmark::State& state) {
  static const auto bytes = AttachLayout(true, false);
  Load(state, bytes, 0, false);
}
void BM_BufferStopsNormal(benchmark::State& state) {
  static const auto bytes = AttachLayout(true, true);
  Load(state, bytes, kMany, false);
}
void BM_OneLineDataSheet32MB(benchmark::State& state) {
  static LongSheet sheet;
  SetHostInstallDirOption(sheet.dir.path().string());
  Load(state, sheet.layout, 0, true, 12);
  SetHostInstallDirOption(std::nullopt);
}
void BM_NormalLayout32MB(benchmark::State& state) {
  static const auto bytes = BigNormalLayout();
  Load(state, bytes, 0, false);
}

void Join(benchmark::State& state, bool nan) {
  static const auto firstNaN = JoinLayout(true, false), secondNaN = JoinLayout(true, true);
  static const auto first = JoinLayout(false, false), second = JoinLayout(false, true);
  const size_t expected = nan ? 2 * kHalf : kHalf + kHalf / 2;
  for (auto _ : state) {
    SilentMessages quiet;
    FixedSheets none;
    AnlageDoc a, b;
    const bool loaded =
        a.LoadBytes(nan ? firstNaN : first, quiet, &none) && b.LoadBytes(nan ? secondNaN : second, quiet, &none);
    const size_t before = a.immos.size();
    if (!loaded || !JoinLayouts(a, b, JoinMode::kDirect, quiet)) {
      state.SkipWithError("the join failed");
      return;
    }
    RemoveDuplicateImmosAfter(a, before);
    if (a.CountLiveImmos() != expected) {
      state.SkipWithError("duplicate removal gave an unexpected count");
      return;
    }
  }
}
void BM_JoinNaNDirections(benchmark::State& state) { Join(state, true); }
void BM_JoinNormal(benchmark::State& state) { Join(state, false); }

// Pairs alternate so that a drifting machine speed affects both alike.
BENCHMARK(BM_BridgesAtOnePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgesNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferStopsAtOnePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferStopsNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLineDataSheet32MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalLayout32MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinNaNDirections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinNormal)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each crafted input's time as a multiple of its normal one.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      else
        failed_ = true;
    ConsoleReporter::ReportRuns(runs);
  }

  // False when a run failed or a crafted input took 2 times its normal one or more.
  bool PrintRatios() const {
    static constexpr std::pair<const char*, const char*> kPairs[] = {
        {"BM_BridgesAtOnePoint", "BM_BridgesNormal"},
        {"BM_BufferStopsAtOnePoint", "BM_BufferStopsNormal"},
        {"BM_OneLineDataSheet32MB", "BM_NormalLayout32MB"},
        {"BM_JoinNaNDirections", "BM_JoinNormal"},
    };
    bool ok = !failed_;
    for (const auto& [crafted, normal] : kPairs) {
      const auto c = times_.find(crafted), n = times_.find(normal);
      if (c == times_.end() || n == times_.end()) continue;  // filtered out
      const double ratio = c->second / n->second;
      std::printf("%-26s %.2f x %s\n", crafted, ratio, normal);
      ok = ok && ratio < 2.0;
    }
    return ok;
  }

 private:
  std::map<std::string, double> times_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.PrintRatios() ? 0 : 1;
}
