// Strand walks and deletions on a full layout: 65535 elements in one chain behind a start
// marker, each carrying a placed model and a vehicle.
//
//   strand_bench   (Google Benchmark options apply)
//
// The walk is limited to 5002 visits, so the cost that grows with the layout is resolving
// the links and indexing the records; each step of the walk must stay constant.
#include <benchmark/benchmark.h>

#include <vector>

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
  doc.tracks[0].model = std::string(kMarker01Model);
  doc.tracks[0].name = "\\Bruecken\\_Marker01";
  return doc;
}

const AnlageDoc& Chain() {
  static const AnlageDoc doc = FullChain();
  return doc;
}

void BM_WalkToTheLimit(benchmark::State& state) {
  AnlageDoc doc = Chain();
  SilentMessages quiet;
  for (auto _ : state) {
    size_t visits = 0;
    const bool ok = WalkStrand(doc, {}, quiet, [&](StrandCursor) {
      ++visits;
      return StrandVerdict::Continue();
    });
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(visits);
  }
}
BENCHMARK(BM_WalkToTheLimit)->Unit(benchmark::kMillisecond);

void BM_DeleteMarkedStrand(benchmark::State& state) {
  SilentMessages quiet;
  const MarkerSpec spec{2, 1, 2 + static_cast<int32_t>(state.range(0)) - 1};
  for (auto _ : state) {
    state.PauseTiming();
    AnlageDoc doc = Chain();
    state.ResumeTiming();
    benchmark::DoNotOptimize(DeleteMarkedStrand(doc, spec, quiet));
  }
}
BENCHMARK(BM_DeleteMarkedStrand)->Arg(1)->Arg(1000)->Arg(5001)->Unit(benchmark::kMillisecond);

void BM_DeleteEverythingByBox(benchmark::State& state) {
  SilentMessages quiet;
  DeleteParams p;
  p.deleteImmos = p.deleteTracks = true;
  for (auto _ : state) {
    state.PauseTiming();
    AnlageDoc doc = Chain();
    state.ResumeTiming();
    benchmark::DoNotOptimize(DeleteArea(doc, p, {}, quiet));
  }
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

BENCHMARK_MAIN();
