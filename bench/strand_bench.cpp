// Strand walks and deletions on a full layout: 65535 elements in one chain behind a start
// marker, each carrying a placed model and a vehicle.
//
//   strand_bench   (Google Benchmark options apply)
//
// A walk visits at most 5001 elements, so the cost that grows with the layout is resolving
// the links and indexing the records; each step of the walk must stay constant. Every
// benchmark checks its result before it reports a time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "document/record_remover.h"
#include "document/removal.h"
#include "operations/delete.h"
#include "operations/strand.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"

namespace {

using namespace nahtstein;

AnlageDoc FullChain() {
  AnlageDoc doc;
  doc.tracks.reserve(65535);
  for (int32_t i = 0; i < 65535; ++i) {
    doc.tracks.push_back(test::MakeTrack(static_cast<uint16_t>(i + 1), 1, {i * 1000, 0, 0}, {(i + 1) * 1000, 0, 0}));
    if (i > 0) test::Connect(doc.tracks[static_cast<size_t>(i) - 1], 2, doc.tracks.back(), 1);
    ImmoRec m = test::MakeImmo(static_cast<uint16_t>(i + 1), "..\\Haus", {i * 1000 + 500, 0, -100});
    doc.immos.push_back(m);
    RollRec r;
    r.id = static_cast<uint16_t>(i + 1);
    r.trackId = r.id;
    r.frontId = static_cast<uint16_t>(i);
    r.frontSide = 2;
    r.rearId = static_cast<uint16_t>(i == 65534 ? 0 : i + 2);
    r.rearSide = 1;
    doc.rolls.push_back(r);
  }
  doc.tracks[0].type = 6;
  doc.tracks[0].SetModel(std::string(kMarker01Model));
  doc.tracks[0].name = "\\Bruecken\\_Marker01";
  return doc;
}

const AnlageDoc& Chain() {
  static const AnlageDoc doc = FullChain();
  return doc;
}

// The longest strand a walk takes: from the start marker to element 5002.
void BM_WalkToTheLimit(benchmark::State& state) {
  AnlageDoc doc = Chain();
  SilentMessages quiet;
  const MarkerSpec spec{0, kStrandFromMarkers, kMaxStrandSteps + 2};
  for (auto _ : state) {
    size_t visits = 0;
    const bool ok = WalkStrand(doc, spec, quiet, [&](StrandCursor) {
      ++visits;
      return StrandVerdict::Continue();
    });
    if (!ok || visits != kMaxStrandSteps + 1) {
      state.SkipWithError("the walk did not reach the strand's last element");
      break;
    }
  }
}
BENCHMARK(BM_WalkToTheLimit)->Unit(benchmark::kMillisecond);

// Each run deletes from a fresh copy; copying it and releasing the last one are not timed.
// Every run gives the same layout, so the last one is checked.
void BM_DeleteMarkedStrand(benchmark::State& state) {
  SilentMessages quiet;
  const auto length = static_cast<size_t>(state.range(0));
  const MarkerSpec spec{2, 1, 2 + static_cast<int32_t>(length) - 1};
  AnlageDoc doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc = Chain();
    state.ResumeTiming();
    if (!DeleteMarkedStrand(doc, spec, quiet)) {
      state.SkipWithError("the strand deletion failed");
      break;
    }
  }
  // Elements 2 .. length + 1 went, each with the vehicle on it; the others kept their ids.
  bool ok = doc.CountLiveRolls() == Chain().rolls.size() - length;
  for (size_t i = 0; ok && i < doc.tracks.size(); ++i) ok = doc.tracks[i].id == (i >= 1 && i <= length ? 0 : i + 1);
  if (!state.error_occurred() && !ok) state.SkipWithError("the strand deletion removed the wrong elements");
}
BENCHMARK(BM_DeleteMarkedStrand)->Arg(1)->Arg(1000)->Arg(5001)->Unit(benchmark::kMillisecond);

void BM_DeleteEverythingByBox(benchmark::State& state) {
  SilentMessages quiet;
  DeleteParams p;
  p.deleteImmos = p.deleteTracks = true;
  AnlageDoc doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc = Chain();
    state.ResumeTiming();
    if (!DeleteArea(doc, p, {}, quiet)) {
      state.SkipWithError("the deletion failed");
      break;
    }
  }
  if (!state.error_occurred() && (doc.CountLiveTracks() != 0 || doc.CountLiveImmos() != 0 || doc.CountLiveRolls() != 0))
    state.SkipWithError("the deletion left records in the box");
}
BENCHMARK(BM_DeleteEverythingByBox)->Unit(benchmark::kMillisecond);

// The same removals through the plain RemoveTrack (a full scan each) and as a batch.
void BM_RemoveTrackOneByOne(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    AnlageDoc doc = Chain();
    state.ResumeTiming();
    for (int64_t id = 1; id <= state.range(0); ++id) RemoveTrack(doc, static_cast<uint16_t>(id));
    state.PauseTiming();
    const bool removed = doc.CountLiveTracks() == Chain().tracks.size() - static_cast<size_t>(state.range(0));
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("the elements were not removed");
      break;
    }
  }
}
BENCHMARK(BM_RemoveTrackOneByOne)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RemoveTracksBatch(benchmark::State& state) {
  std::vector<uint16_t> ids;
  for (int64_t id = 1; id <= state.range(0); ++id) ids.push_back(static_cast<uint16_t>(id));
  for (auto _ : state) {
    state.PauseTiming();
    AnlageDoc doc = Chain();
    state.ResumeTiming();
    RemoveTracks(doc, ids);
    state.PauseTiming();
    const bool removed = doc.CountLiveTracks() == Chain().tracks.size() - ids.size();
    state.ResumeTiming();
    if (!removed) {
      state.SkipWithError("the elements were not removed");
      break;
    }
  }
}
BENCHMARK(BM_RemoveTracksBatch)->Arg(500)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
