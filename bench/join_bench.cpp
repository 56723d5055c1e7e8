// Joining two layouts directly with duplicate removal, against loading the two files, and
// the indexed document operations against the plain rules (a rescan for every free id,
// all pairs for duplicates and names) on smaller layouts.
//
//   join_bench   (Google Benchmark options apply)
//
// Each layout holds n track elements in a linked chain, n placed models (half of the
// second layout's models repeat one of the first) and n/6 vehicles in trains of up to 100
// ("Zug7_0" ... "Zug7_99"), every other one coupled to the one before. The second layout
// repeats the first one's names, so the join renames each of its vehicles ("Zug7_100" and
// on). Every benchmark checks the joined layout before it reports a time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench_main.h"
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
    r.name = "Zug" + std::to_string(i / 100) + "_" + std::to_string(i % 100);
    r.trackId = static_cast<uint16_t>(i % n + 1);
    if (i % 2 == 1) r.frontId = static_cast<uint16_t>(i), r.frontSide = 2, r.coupled = 1;
    s.rolls.push_back(r);
  }
  return test::BuildLayout(s);
}

struct Layouts {
  explicit Layouts(uint32_t n) : n(n), vehicles(n / 6) {
    test::WriteBytes(path1, MakeLayout(n, vehicles, false));
    test::WriteBytes(path2, MakeLayout(n, vehicles, true));
    SilentMessages quiet;
    loaded = a.Load(path1, quiet) && b.Load(path2, quiet);
  }
  // The counts of a layout as loaded from one of the files.
  bool Loaded(const AnlageDoc& doc) const {
    return doc.tracks.size() == n && doc.immos.size() == n && doc.rolls.size() == vehicles;
  }
  // The counts after the join and duplicate removal: the second layout's tracks and
  // vehicles appended, its repeated models (every other one) gone.
  bool JoinedCounts(const AnlageDoc& doc) const {
    return doc.tracks.size() == 2 * n && doc.rolls.size() == 2 * vehicles && doc.CountLiveImmos() == n + n / 2;
  }
  // The whole result: the counts, the appended chain linked under its new ids, every
  // appended vehicle on its element's new id, coupled to its train's new ids, and all
  // vehicle names distinct ignoring case.
  bool Joined(const AnlageDoc& doc) const {
    if (!JoinedCounts(doc)) return false;
    for (uint32_t i = 1; i < n; ++i)
      if (doc.tracks[n + i].links[0].otherId != n + i || doc.tracks[n + i - 1].links[1].otherId != n + i + 1)
        return false;
    std::unordered_set<std::string> names;
    for (uint32_t i = 0; i < 2 * vehicles; ++i) {
      const RollRec& r = doc.rolls[i];
      const uint32_t k = i % vehicles, trackBase = i < vehicles ? 0 : n, rollBase = i < vehicles ? 0 : vehicles;
      if (r.trackId != trackBase + k % n + 1 || (k % 2 == 1 && r.frontId != rollBase + k)) return false;
      if (!names.insert(AsciiLowerCopy(r.name)).second) return false;
    }
    return true;
  }
  test::TempDir dir;
  std::filesystem::path path1 = dir / "eins.anl", path2 = dir / "zwei.anl";
  uint32_t n, vehicles;
  AnlageDoc a, b;
  bool loaded = false;  // a and b loaded from their files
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
void PlainAppend(RecordList<Rec>& to, const RecordList<Rec>& from, PlainIdMap& map) {
  for (const Rec& r : from) {
    if (r.id == 0) continue;
    const uint16_t id = *PlainNextFree(to);
    to.push_back(r);
    to.back().id = id;
    map.pairs.emplace_back(r.id, id);
  }
}

bool PlainJoinDirectRemovingDuplicates(AnlageDoc& a, const AnlageDoc& b) {
  const size_t n = a.immos.size(), firstTrack = a.tracks.size(), firstRoll = a.rolls.size();
  PlainIdMap tracks, immos, rolls;
  PlainAppend(a.tracks, b.tracks, tracks);
  PlainAppend(a.immos, b.immos, immos);
  PlainAppend(a.rolls, b.rolls, rolls);
  SilentMessages quiet;
  if (!PlainMakeRollNamesUnique(a, quiet)) return false;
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
  return true;
}

// ---------------------------------------------------------------------------------------

void BM_LoadBothFiles(benchmark::State& state) {
  Layouts files(static_cast<uint32_t>(state.range(0)));
  SilentMessages quiet;
  for (auto _ : state) {
    AnlageDoc a, b;
    if (!a.Load(files.path1, quiet) || !b.Load(files.path2, quiet) || !files.Loaded(a) || !files.Loaded(b)) {
      state.SkipWithError("the layouts did not load");
      break;
    }
  }
}

void BM_JoinDirectRemovingDuplicates(benchmark::State& state) {
  Layouts files(static_cast<uint32_t>(state.range(0)));
  if (!files.loaded || !files.Loaded(files.a) || !files.Loaded(files.b)) {
    state.SkipWithError("the layouts did not load");
    return;
  }
  SilentMessages quiet;
  AnlageDoc a, b;
  for (auto _ : state) {
    // Copying the inputs and releasing the last results is not part of the join.
    state.PauseTiming();
    a = files.a;
    b = files.b;
    state.ResumeTiming();
    const size_t n = a.immos.size();
    if (!JoinLayouts(a, b, JoinMode::kDirect, quiet)) {
      state.SkipWithError("the join failed");
      break;
    }
    RemoveDuplicateImmosAfter(a, n);
    benchmark::DoNotOptimize(a.immos.data());
  }
  // Every run joins the same copies: the last result stands for all.
  if (!state.error_occurred() && !files.Joined(a)) state.SkipWithError("the join gave an unexpected layout");
}

void BM_PlainJoinDirectRemovingDuplicates(benchmark::State& state) {
  Layouts files(static_cast<uint32_t>(state.range(0)));
  {
    // Both ways must give the expected layout, and the same one, or the comparison means
    // nothing.
    AnlageDoc fast = files.a, plain = files.a, b = files.b;
    SilentMessages quiet;
    const bool joined = files.loaded && files.Loaded(files.a) && files.Loaded(files.b) &&
                        JoinLayouts(fast, b, JoinMode::kDirect, quiet);
    RemoveDuplicateImmosAfter(fast, files.a.immos.size());
    if (!joined || !files.Joined(fast) || !PlainJoinDirectRemovingDuplicates(plain, files.b) ||
        fast.Serialize() != plain.Serialize()) {
      state.SkipWithError("plain and indexed join differ or fail");
      return;
    }
  }
  AnlageDoc a;
  for (auto _ : state) {
    state.PauseTiming();
    a = files.a;
    state.ResumeTiming();
    if (!PlainJoinDirectRemovingDuplicates(a, files.b)) {
      state.SkipWithError("the plain join failed");
      break;
    }
    benchmark::DoNotOptimize(a.immos.data());
  }
  if (!state.error_occurred() && !files.JoinedCounts(a)) state.SkipWithError("the plain join gave unexpected counts");
}

BENCHMARK(BM_LoadBothFiles)->Arg(30000)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinDirectRemovingDuplicates)->Arg(30000)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJoinDirectRemovingDuplicates)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
