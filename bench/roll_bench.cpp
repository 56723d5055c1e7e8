// The Rollmaterial operations on a large layout, next to loading it: a chain of n track
// elements with v vehicles, all of one model file and one name.
//
//   roll_bench   (Google Benchmark options apply)
//
// "Alle ändern" touches every vehicle; "Rollmat. drehen" tries every vehicle of the name
// in turn, and all but the last stand at the chain's open end, so the turn succeeds only
// after v - 1 failed walks. Both must grow linearly with the layout, as loading does.
// Every benchmark checks its result before it reports a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "operations/roll_edit.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"

namespace {

using namespace nahtstein;

class NoSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string&) override { return 0; }
};

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "roll_bench: %s\n", what);
    std::exit(1);
  }
}

// n elements in one chain (end 1 of the first and end 2 of the last open); v vehicles
// "Zug": the first v - 1 face the open end 2 of the last element right at its end point,
// the last stands in the middle of element 1.
std::vector<uint8_t> Layout(int32_t n, int32_t v) {
  test::LayoutSpec s;
  s.tracks.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    s.tracks.push_back(test::MakeTrack(static_cast<uint16_t>(i + 1), 1, {i * 1000, 0, 0}, {(i + 1) * 1000, 0, 0}));
    if (i > 0) test::Connect(s.tracks[static_cast<size_t>(i) - 1], 2, s.tracks.back(), 1);
  }
  for (int32_t k = 0; k < v; ++k) {
    test::RawRoll r;
    r.id = static_cast<uint16_t>(k + 1);
    r.name = "Zug";
    r.rolFile = "Wagen.rol";
    r.wheelbase = 100;
    const bool last = k == v - 1;
    r.trackId = static_cast<uint16_t>(last ? 1 : n);
    r.trackPos = last ? 500 : 1000;
    r.placeFlag = 0;  // turned, it faces end 2
    s.rolls.push_back(r);
  }
  return test::BuildLayout(s);
}

AnlageDoc Loaded(const std::vector<uint8_t>& bytes) {
  AnlageDoc doc;
  SilentMessages quiet;
  NoSheets sheets;
  Require(doc.LoadBytes(bytes, quiet, &sheets).has_value(), "layout does not load");
  return doc;
}

void BM_Load(benchmark::State& state) {
  const auto bytes = Layout(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  Require(Loaded(bytes).rolls.size() == static_cast<size_t>(state.range(1)), "vehicles missing after loading");
  for (auto _ : state) {
    AnlageDoc doc;
    SilentMessages quiet;
    NoSheets sheets;
    if (!doc.LoadBytes(bytes, quiet, &sheets) || doc.rolls.size() != static_cast<size_t>(state.range(1))) {
      state.SkipWithError("the layout did not load");
      break;
    }
  }
}

void BM_ChangeAll(benchmark::State& state) {
  AnlageDoc doc = Loaded(Layout(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))));
  RollParams p;
  p.mode = RollMode::kChangeAll;
  p.oldRolFile = "WAGEN.rol";
  p.newRolFile = "Wagen2.rol";
  p.mass = 40;
  p.wheelbase = 1200;
  SilentMessages quiet;
  NoSheets sheets;
  Require(ApplyRollOperation(doc, p, sheets, quiet), "change all failed");
  for (const RollRec& r : doc.rolls) Require(r.mass == 40 && r.rolFile == "Wagen2.rol", "a vehicle was not changed");
  // Every timed run changes every vehicle again: back and forth between the two files.
  RollParams back = p;
  back.oldRolFile = "Wagen2.rol";
  back.newRolFile = "Wagen.rol";
  bool forth = false;
  for (auto _ : state) {
    if (!ApplyRollOperation(doc, forth ? p : back, sheets, quiet)) {
      state.SkipWithError("change all failed");
      break;
    }
    forth = !forth;
  }
  // The last run changed every vehicle to the file it chose.
  const std::string file = forth ? back.newRolFile : p.newRolFile;
  bool changed = true;
  for (const RollRec& r : doc.rolls) changed = changed && r.mass == 40 && r.rolFile == file;
  if (!state.error_occurred() && !changed) state.SkipWithError("a vehicle was not changed");
}

void BM_TurnAfterFailedWalks(benchmark::State& state) {
  AnlageDoc doc = Loaded(Layout(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))));
  RollParams p;
  p.mode = RollMode::kTurn;
  p.oldName = "zug";
  SilentMessages quiet;
  NoSheets sheets;
  Require(ApplyRollOperation(doc, p, sheets, quiet), "turn failed");
  const RollRec& turned = doc.rolls.back();
  Require(turned.placeFlag == 1 && turned.trackPos == 600 && doc.rolls.front().placeFlag == 0,
          "the wrong vehicle was turned");
  // Each run turns the last vehicle again, back and forth.
  bool turnedBack = false;
  for (auto _ : state) {
    if (!ApplyRollOperation(doc, p, sheets, quiet)) {
      state.SkipWithError("turn failed");
      break;
    }
    turnedBack = !turnedBack;
  }
  const bool expected = turned.placeFlag == (turnedBack ? 0 : 1) && turned.trackPos == (turnedBack ? 500 : 600);
  bool othersKept = true;
  for (size_t i = 0; i + 1 < doc.rolls.size(); ++i) othersKept = othersKept && doc.rolls[i].placeFlag == 0;
  if (!state.error_occurred() && !(expected && othersKept)) state.SkipWithError("the wrong vehicle was turned");
}

// (elements, vehicles): a tenth of the full size and the full size.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({6553, 1000})->Args({65535, 10000})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_ChangeAll)->Apply(Sizes);
BENCHMARK(BM_TurnAfterFailedWalks)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
