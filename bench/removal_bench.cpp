// Removals on a full layout: 65535 elements in one chain, each carrying a placed model
// and a vehicle, the vehicles one train (test::FullLayout).
//
//   removal_bench   (Google Benchmark options apply)
//
// The single removals scan the lists once each; the batch removes every element (with its
// vehicle and model) and must stay linear.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "document/record_remover.h"  // RemoveTracks
#include "document/removal.h"
#include "operations/strand_fixtures.h"

namespace {

using namespace nahtstein;

const AnlageDoc& Full() {
  static const AnlageDoc doc = test::FullLayout();
  return doc;
}

// Removes one record per iteration, walking the ids through the layout (a fresh copy once
// they are used up), and checks that the record and what hangs on it went.
template <class Remove, class Gone>
void RemoveOneByOne(benchmark::State& state, Remove remove, Gone gone) {
  AnlageDoc doc = Full();
  uint32_t next = 1;
  for (auto _ : state) {
    if (next > 65535) {
      state.PauseTiming();
      doc = Full();
      next = 1;
      state.ResumeTiming();
    }
    const auto id = static_cast<uint16_t>(next);
    // Every 97th id, so that the removals spread over the layout.
    next += 97;
    remove(doc, id);
    if (!gone(doc, static_cast<size_t>(id) - 1)) {
      state.SkipWithError("the record was not removed");
      break;
    }
  }
}

void BM_RemoveTrackSingle(benchmark::State& state) {
  RemoveOneByOne(
      state, [](AnlageDoc& doc, uint16_t id) { RemoveTrack(doc, id); },
      [](const AnlageDoc& doc, size_t i) {
        return doc.tracks[i].id == 0 && doc.immos[i].id == 0 && doc.rolls[i].id == 0 &&
               (i + 1 == doc.tracks.size() || doc.tracks[i + 1].links[0].otherId == 0);
      });
}
BENCHMARK(BM_RemoveTrackSingle)->Unit(benchmark::kMicrosecond);

void BM_RemoveRollSingle(benchmark::State& state) {
  RemoveOneByOne(
      state, [](AnlageDoc& doc, uint16_t id) { RemoveRoll(doc, id); },
      [](const AnlageDoc& doc, size_t i) {
        // The vehicle behind is coupled to the one before.
        return doc.rolls[i].id == 0 && (i + 1 == doc.rolls.size() || doc.rolls[i + 1].frontId == i);
      });
}
BENCHMARK(BM_RemoveRollSingle)->Unit(benchmark::kMicrosecond);

void BM_RemoveImmoSingle(benchmark::State& state) {
  RemoveOneByOne(
      state, [](AnlageDoc& doc, uint16_t id) { RemoveImmo(doc, id); },
      [](const AnlageDoc& doc, size_t i) { return doc.immos[i].id == 0 && doc.tracks[i].attachedImmo == kNoIndex; });
}
BENCHMARK(BM_RemoveImmoSingle)->Unit(benchmark::kMicrosecond);

// Every element of the full layout, with its vehicle and model, as one batch.
void BM_RemoveTracksBatchFull(benchmark::State& state) {
  std::vector<uint16_t> ids;
  for (const GleisRec& t : Full().tracks) ids.push_back(t.id);
  // Copied into one document, so that neither the copy nor freeing it is timed.
  AnlageDoc doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc = Full();
    state.ResumeTiming();
    RemoveTracks(doc, ids);
    state.PauseTiming();
    const bool ok = doc.CountLiveTracks() == 0 && doc.CountLiveImmos() == 0 && doc.CountLiveRolls() == 0;
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("not everything was removed");
      break;
    }
  }
}
BENCHMARK(BM_RemoveTracksBatchFull)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
