// The Konvertieren operations on full layouts, next to loading the same layout.
//
//   convert_bench   (Google Benchmark options apply)
//
// Each layout holds n model-carrying elements, every one carrying the buffer-stop model
// \Bruecken\Prellbock1.mod, in one chain or unconnected; or n unconnected end tracks.
// Every operation converts every element. The times must grow with n like loading
// does: linearly. Every benchmark checks its result before it reports a time.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <vector>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "operations/convert.h"
#include "operations/strand.h"
#include "pages/convert_page.h"
#include "support/messages.h"
#include "support/string_set.h"
#include "testkit/layout_builder.h"

namespace {

using namespace nahtstein;

enum Kind { kChain, kLooseImmos, kEndTracks };

std::vector<uint8_t> Build(int64_t n, Kind kind) {
  const bool endTracks = kind == kEndTracks;
  test::LayoutSpec s;
  s.tracks.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const int32_t x = static_cast<int32_t>(i % 256) * 1000, y = static_cast<int32_t>(i / 256) * 1000;
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), endTracks ? 2 : 6, {x, y, 0}, {x + 1000, y + 137, 10},
                                 {0.8f, 0.6f, 0}, endTracks ? "Abstellgleis" : "Bruecke");
    if (!endTracks) {
      t.SetModel("\\Bruecken\\Prellbock1.mod");
      if (i > 0 && kind == kChain) test::Connect(s.tracks.back(), 2, t, 1);
    }
    s.tracks.push_back(std::move(t));
  }
  return test::BuildLayout(s);
}

const std::vector<uint8_t>& Bytes(int64_t n, Kind kind) {
  static std::map<std::pair<int64_t, Kind>, std::vector<uint8_t>> cache;
  auto& bytes = cache[{n, kind}];
  if (bytes.empty()) bytes = Build(n, kind);
  return bytes;
}

// The layout loaded; none when it does not load.
std::optional<AnlageDoc> Loaded(int64_t n, Kind kind) {
  AnlageDoc doc;
  SilentMessages quiet;
  if (!doc.LoadBytes(Bytes(n, kind), quiet)) return std::nullopt;
  return doc;
}

void BM_Load(benchmark::State& state) {
  const auto& bytes = Bytes(state.range(0), kChain);
  SilentMessages quiet;
  for (auto _ : state) {
    AnlageDoc doc;
    if (!doc.LoadBytes(bytes, quiet) || doc.tracks.size() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("the layout did not load");
      return;
    }
  }
}

// Times op on a fresh copy of the loaded layout and checks what it produced.
template <class Op, class Check>
void TimeConversion(benchmark::State& state, Kind kind, Op op, Check check) {
  const std::optional<AnlageDoc> loaded = Loaded(state.range(0), kind);
  if (!loaded || loaded->tracks.size() != static_cast<size_t>(state.range(0))) {
    state.SkipWithError("the layout did not load");
    return;
  }
  SilentMessages quiet;
  AnlageDoc doc;  // replaced and released outside the timed part
  for (auto _ : state) {
    state.PauseTiming();
    doc = *loaded;
    state.ResumeTiming();
    const bool ok = op(doc, quiet);
    state.PauseTiming();
    if (!ok || !check(doc)) {
      state.SkipWithError("the conversion did not give the expected layout");
      return;
    }
    state.ResumeTiming();
  }
}

bool AllOfType(const AnlageDoc& doc, int32_t type) {
  for (const GleisRec& t : doc.tracks)
    if (t.type != type) return false;
  return true;
}

void BM_ToImmos(benchmark::State& state) {
  TimeConversion(
      state, kChain, [](AnlageDoc& doc, Messages& m) { return ConvertModelsToImmos(doc, kConvertLayout, "", {}, m); },
      [](const AnlageDoc& doc) {
        return AllOfType(doc, kGleisGleis) && doc.immos.size() == doc.tracks.size() &&
               doc.immos.back().id == doc.immos.size();
      });
}

void BM_ToTrack(benchmark::State& state) {
  TimeConversion(
      state, kChain, [](AnlageDoc& doc, Messages& m) { return ConvertModelsToTrack(doc, kConvertLayout, "", {}, m); },
      [](const AnlageDoc& doc) { return AllOfType(doc, kGleisGleis) && doc.immos.empty(); });
}

void BM_BufferStopModels(benchmark::State& state) {
  StringSet set;
  set.Add("Prellbock1");
  TimeConversion(
      state, kLooseImmos,
      [&](AnlageDoc& doc, Messages& m) { return ConvertBufferStopModels(doc, kConvertLayout, "", set, {}, m); },
      [](const AnlageDoc& doc) { return AllOfType(doc, kGleisAbstell) && doc.immos.size() == doc.tracks.size(); });
}

void BM_AddBufferStops(benchmark::State& state) {
  TimeConversion(
      state, kEndTracks,
      [](AnlageDoc& doc, Messages& m) { return AddBufferStops(doc, kConvertLayout, "Prellbock1", {}, m); },
      [](const AnlageDoc& doc) { return AllOfType(doc, kGleisAbstell) && doc.immos.size() == doc.tracks.size(); });
}

// The page's whole change in memory: load, convert to placed models with buffer stops, serialize.
void BM_PageInMemory(benchmark::State& state) {
  const auto& bytes = Bytes(state.range(0), kChain);
  BufferStopCatalog stops;
  SilentMessages quiet;
  const KonvParams p{kKonvToImmo, false, "", ""};
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    AnlageDoc doc;
    const bool ok = doc.LoadBytes(bytes, quiet) && ApplyKonv(p, stops, {}, doc, quiet);
    out = doc.Serialize();
    if (!ok || doc.immos.size() != n || out.size() <= bytes.size()) {
      state.SkipWithError("the page change failed");
      return;
    }
  }
  // Every run writes the same bytes: the last ones load as the converted layout.
  AnlageDoc written;
  if (!written.LoadBytes(out, quiet) || written.tracks.size() != n || written.immos.size() != n ||
      !AllOfType(written, kGleisGleis))
    state.SkipWithError("the written layout is not the converted one");
}

BENCHMARK(BM_Load)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToImmos)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToTrack)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferStopModels)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddBufferStops)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageInMemory)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
