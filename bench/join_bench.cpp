// Joining two layouts directly with duplicate removal, against loading the two files, and
// the indexed document operations against the plain rules (a rescan for every free id,
// all pairs for duplicates and names) on smaller layouts.
//
//   join_bench   (Google Benchmark options apply)
//
// Each layout holds n track elements in a linked chain, n placed models (half of the
// second layout's models repeat one of the first) and n/6 vehicles whose names repeat
// across the two layouts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "document/anlage_doc.h"
#include "document/duplicates.h"
#include "operations/join.h"
#include "support/messages.h"
#include "support/text.h"
#include "testkit/layout_builder.h"
#include "testkit/plain_doc_ops.h"
#include "testkit/temp_dir.h"

namespace {

using namespace nahtstein;
using test::PlainMakeRollNamesUnique;
using test::PlainNextFree;
using test::PlainRemoveDuplicateImmosAfter;

std::vector<uint8_t> MakeLayout(uint32_t n, uint32_t vehicles, bool second) {
  test::LayoutSpec s;
  s.tracks.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t x = static_cast<int32_t>(i % 200) * 1000, y = static_cast<int32_t>(i / 200) * 1000;
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), 1, {x, y, 0}, {x + 1000, y, 0});
    if (i > 0) t.links[0] = {static_cast<uint16_t>(i), 2};
    if (i + 1 < n) t.links[1] = {static_cast<uint16_t>(i + 2), 1};
    s.tracks.push_back(std::move(t));
  }
  const char* names[] = {"Natur\\Baum", "Geb\xE4ude\\Haus", "Natur\\Busch", "Technik\\Mast"};
  for (uint32_t i = 0; i < n; ++i) {
    // The second layout repeats every other model of the first one, in other letter case.
    const bool repeat = second && i % 2 == 0;
    std::string name = names[i % 4];
    if (repeat) name = AsciiLowerCopy(name);
    const int32_t x = static_cast<int32_t>(i) * 10 + (second && !repeat ? 5 : 0);
    s.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1), name, {x, 5, -100}, {0.6f, 0.8f, 0}));
  }
  for (uint32_t i = 0; i < vehicles; ++i) {
    test::RawRoll r;
    r.id = static_cast<uint16_t>(i + 1);
    r.name = "Wagen_" + std::to_string(i);
    r.trackId = static_cast<uint16_t>(i % n + 1);
    if (i % 2 == 1) r.frontId = static_cast<uint16_t>(i), r.frontSide = 2, r.coupled = 1;
    s.rolls.push_back(r);
  }
  return test::BuildLayout(s);
}

struct Layouts {
  explicit Layouts(uint32_t n) {
    test::WriteBytes(path1, MakeLayout(n, n / 6, false));
    test::WriteBytes(path2, MakeLayout(n, n / 6, true));
    SilentMessages quiet;
    a.Load(path1, quiet);
    b.Load(path2, quiet);
  }
  test::TempDir dir;
  std::filesystem::path path1 = dir / "eins.anl", path2 = dir / "zwei.anl";
  AnlageDoc a, b;
};

// ---------------------------------------------------------------------------------------
// The plain rules, as straight loops.

struct PlainIdMap {
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  uint16_t Map(uint16_t id) const {
    if (id == 0) return 0;
    for (const auto& [from, to] : pairs)
      if (from == id) return to;
    return id;
  }
};

template <class Rec>
void PlainAppend(std::vector<Rec>& to, const std::vector<Rec>& from, PlainIdMap& map) {
  for (const Rec& r : from) {
    if (r.id == 0) continue;
    const uint16_t id = *PlainNextFree(to);
    to.push_back(r);
    to.back().id = id;
    map.pairs.emplace_back(r.id, id);
  }
}

void PlainJoinDirectRemovingDuplicates(AnlageDoc& a, const AnlageDoc& b) {
  const size_t n = a.immos.size(), firstTrack = a.tracks.size(), firstRoll = a.rolls.size();
  PlainIdMap tracks, immos, rolls;
  PlainAppend(a.tracks, b.tracks, tracks);
  PlainAppend(a.immos, b.immos, immos);
  PlainAppend(a.rolls, b.rolls, rolls);
  SilentMessages quiet;
  PlainMakeRollNamesUnique(a, quiet);
  for (size_t i = firstRoll; i < a.rolls.size(); ++i) {
    RollRec& r = a.rolls[i];
    r.frontId = rolls.Map(r.frontId);
    r.rearId = rolls.Map(r.rearId);
    r.trackId = tracks.Map(r.trackId);
  }
  for (size_t i = firstTrack; i < a.tracks.size(); ++i)
    for (int k = 0; k < a.tracks[i].endCount; ++k)
      a.tracks[i].links[k].otherId = tracks.Map(a.tracks[i].links[k].otherId);
  PlainRemoveDuplicateImmosAfter(a, n);
}

// ---------------------------------------------------------------------------------------

void BM_LoadBothFiles(benchmark::State& state) {
  Layouts files(static_cast<uint32_t>(state.range(0)));
  SilentMessages quiet;
  for (auto _ : state) {
    AnlageDoc a, b;
    a.Load(files.path1, quiet);
    b.Load(files.path2, quiet);
    benchmark::DoNotOptimize(a.loadedOk && b.loadedOk);
  }
}

void BM_JoinDirectRemovingDuplicates(benchmark::State& state) {
  Layouts files(static_cast<uint32_t>(state.range(0)));
  SilentMessages quiet;
  AnlageDoc a, b;
  for (auto _ : state) {
    // Copying the inputs and releasing the last results is not part of the join.
    state.PauseTiming();
    a = files.a;
    b = files.b;
    state.ResumeTiming();
    const size_t n = a.immos.size();
    JoinLayouts(a, b, JoinMode::kDirect, quiet);
    RemoveDuplicateImmosAfter(a, n);
    benchmark::DoNotOptimize(a.immos.data());
  }
}

void BM_PlainJoinDirectRemovingDuplicates(benchmark::State& state) {
  Layouts files(static_cast<uint32_t>(state.range(0)));
  {
    // Both ways must give the same layout, or the comparison means nothing.
    AnlageDoc fast = files.a, plain = files.a, b = files.b;
    SilentMessages quiet;
    JoinLayouts(fast, b, JoinMode::kDirect, quiet);
    RemoveDuplicateImmosAfter(fast, files.a.immos.size());
    PlainJoinDirectRemovingDuplicates(plain, files.b);
    if (fast.Serialize() != plain.Serialize()) state.SkipWithError("plain and indexed join differ");
  }
  AnlageDoc a;
  for (auto _ : state) {
    state.PauseTiming();
    a = files.a;
    state.ResumeTiming();
    PlainJoinDirectRemovingDuplicates(a, files.b);
    benchmark::DoNotOptimize(a.immos.data());
  }
}

BENCHMARK(BM_LoadBothFiles)->Arg(30000)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinDirectRemovingDuplicates)->Arg(30000)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJoinDirectRemovingDuplicates)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
