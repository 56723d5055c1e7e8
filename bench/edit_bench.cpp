// The Bearbeiten operations on a full layout: 65535 elements, a strand of 5000 of them
// between two markers (every tenth a switch with an open branch), next to loading the file.
//
//   edit_bench   (Google Benchmark options apply)
//
// The parallel track runs on a layout of 60535 elements, which it fills to 65535; on a
// full one it is refused. Every benchmark checks its result before it reports a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "operations/parallel.h"
#include "operations/ramp.h"
#include "operations/strand.h"
#include "operations/track_style.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"

namespace {

using namespace nahtstein;

constexpr int kStrand = 5000;

// Marker 1, strand elements 2..5001, marker 5002, then unlinked pairs up to `total`.
AnlageDoc Layout(int total) {
  AnlageDoc doc;
  doc.tracks.reserve(static_cast<size_t>(total));
  doc.tracks.push_back(test::MakeMarker(1, 1, {-1000, 0, 0}, {0, 0, 0}));
  for (int i = 0; i < kStrand; ++i) {
    const bool isSwitch = i % 10 == 5;
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 2), isSwitch ? kGleisWeiche : kGleisGleis, {i * 1000, 0, 0},
                                 {(i + 1) * 1000, 0, 0}, {1, 0, 0}, isSwitch ? "Weiche" : "Gleis");
    t.switchPos = 1;
    doc.tracks.push_back(t);
  }
  doc.tracks.push_back(test::MakeMarker(kStrand + 2, 2, {kStrand * 1000, 0, 0}, {kStrand * 1000 + 1000, 0, 0}));
  for (size_t i = 0; i + 1 < doc.tracks.size(); ++i) test::Connect(doc.tracks[i], 2, doc.tracks[i + 1], 1);
  for (int id = kStrand + 3; id <= total; ++id) {
    doc.tracks.push_back(test::MakeTrack(static_cast<uint16_t>(id), 1, {0, id * 10, 0}, {1000, id * 10, 0}));
    if (id % 2 == 0) test::Connect(doc.tracks[doc.tracks.size() - 2], 2, doc.tracks.back(), 1);
  }
  // Through the file, so that the document is what a page operation works on.
  const std::vector<uint8_t> bytes = doc.Serialize();
  AnlageDoc loaded;
  SilentMessages quiet;
  if (!loaded.LoadBytes(bytes, quiet) || loaded.tracks.size() != static_cast<size_t>(total)) {
    std::fprintf(stderr, "edit_bench: the layout of %d elements does not load\n", total);
    std::exit(1);
  }
  return loaded;
}

const AnlageDoc& Full() {
  static const AnlageDoc doc = Layout(65535);
  return doc;
}

const std::vector<uint8_t>& FullBytes() {
  static const std::vector<uint8_t> bytes = AnlageDoc(Full()).Serialize();
  return bytes;
}

// Runs op on a fresh copy of base each iteration (the copy is not timed) and checks it.
template <class Op, class Check>
void Run(benchmark::State& state, const AnlageDoc& base, Op op, Check check) {
  SilentMessages quiet;
  for (auto _ : state) {
    state.PauseTiming();
    AnlageDoc doc = base;
    state.ResumeTiming();
    const bool ok = op(doc, quiet);
    state.PauseTiming();
    if (!ok || !check(doc)) {
      state.SkipWithError("the operation did not give the expected result");
      break;
    }
    state.ResumeTiming();
  }
}

void BM_Load(benchmark::State& state) {
  SilentMessages quiet;
  const std::vector<uint8_t>& bytes = FullBytes();  // made before the timing starts
  for (auto _ : state) {
    AnlageDoc doc;
    if (!doc.LoadBytes(bytes, quiet) || doc.tracks.size() != 65535) {
      state.SkipWithError("the layout did not load");
      break;
    }
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Ramp(benchmark::State& state) {
  const RampSpec spec{0, 5000, true, true, 0.0, false};
  Run(
      state, Full(), [&](AnlageDoc& d, Messages& m) { return ApplyRamp(d, spec, {}, m); },
      [](const AnlageDoc& d) { return d.tracks[kStrand].endPos.z == 5000 && d.tracks[2500].endPos.z == 2500; });
}
BENCHMARK(BM_Ramp)->Unit(benchmark::kMillisecond);

void BM_ParallelTrack(benchmark::State& state) {
  static const AnlageDoc base = Layout(65535 - kStrand);
  Run(
      state, base, [](AnlageDoc& d, Messages& m) { return ParallelStrand(d, 450, true, true, {}, m); },
      [](const AnlageDoc& d) {
        return d.tracks.size() == 65535 && d.tracks.back().id == 65535 && d.tracks.back().endPos.y == 450 &&
               d.tracks[65535 - kStrand + 5].endCount == 2;
      });
}
BENCHMARK(BM_ParallelTrack)->Unit(benchmark::kMillisecond);

void BM_ReverseStrand(benchmark::State& state) {
  Run(
      state, Full(), [](AnlageDoc& d, Messages& m) { return ReverseStrand(d, {}, m); },
      [](const AnlageDoc& d) { return d.tracks[kStrand].startPos.x == kStrand * 1000 && d.tracks[6].endCount == 3; });
}
BENCHMARK(BM_ReverseStrand)->Unit(benchmark::kMillisecond);

void BM_ConvertStyle(benchmark::State& state) {
  StyleFilter filter;
  filter.flags[0] = true;
  const int mode = static_cast<int>(state.range(0));
  Run(
      state, Full(), [&](AnlageDoc& d, Messages& m) { return ConvertStyle(filter, 2, d, mode, {}, m); },
      [&](const AnlageDoc& d) { return d.tracks[kStrand].style == 2 && (d.tracks[65000].style == 2) == (mode == 1); });
}
BENCHMARK(BM_ConvertStyle)->Arg(kStyleMarkedStrand)->Arg(kStyleWholeLayout)->Unit(benchmark::kMillisecond);

void BM_RemoveUnneededSwitches(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  Run(
      state, Full(), [&](AnlageDoc& d, Messages& m) { return RemoveUnneededSwitches(d, mode, {}, m); },
      [](const AnlageDoc& d) { return d.tracks[6].endCount == 2 && d.tracks[4996].endCount == 2; });
}
BENCHMARK(BM_RemoveUnneededSwitches)->Arg(kStyleMarkedStrand)->Arg(kStyleWholeLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
