// Exporting and importing the Immobilienliste of a layout with n placed models, next to
// loading the same layout.
//
//   immo_bench   (Google Benchmark options apply)
//
// Each run of the list functions loads the layout itself: export writes the whole list
// beside its target and renames it, import reads the list, replaces every model and saves
// the layout the same way. Three sizes show how the time grows with n. Every benchmark
// checks its result before it reports a time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "pages/immo_page.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"
#include "testkit/temp_dir.h"

namespace {

using namespace nahtstein;

std::vector<uint8_t> MakeLayout(uint32_t n) {
  test::LayoutSpec s;
  const char* names[] = {"Natur\\Baum", "Geb\xE4ude\\Haus", "Natur\\Busch;gro\xDF", "Technik\\Mast \"alt\""};
  s.immos.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t x = static_cast<int32_t>(i % 256) * 1000 - 50, y = static_cast<int32_t>(i / 256) * 1000 + 7;
    ImmoRec m = test::MakeImmo(static_cast<uint16_t>(i + 1), names[i % 4], {x, y, -100}, {0.6f, 0.8f, 0});
    m.length = 1234;
    m.width = 250 + static_cast<int32_t>(i % 100);
    s.immos.push_back(std::move(m));
  }
  return test::BuildLayout(s);
}

struct Files {
  explicit Files(uint32_t n) : bytes(MakeLayout(n)) { test::WriteBytes(layout, bytes); }
  test::TempDir dir;
  std::filesystem::path layout = dir / "anlage.anl";
  std::filesystem::path list = dir / "liste.csv";
  std::vector<uint8_t> bytes;
  ListFileChoice Choose() const {
    return [p = list.string()](const std::string&) { return std::optional<std::string>(p); };
  }
};

void BM_LoadLayout(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  Files files(n);
  SilentMessages quiet;
  for (auto _ : state) {
    AnlageDoc doc;
    if (!doc.Load(files.layout, quiet) || doc.immos.size() != n) {
      state.SkipWithError("layout did not load");
      break;
    }
  }
}

void BM_ExportList(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  Files files(n);
  SilentMessages quiet;
  for (auto _ : state) {
    if (!ExportImmoListPage(files.layout.string(), files.Choose(), quiet)) {
      state.SkipWithError("export failed");
      return;
    }
  }
  // Every run writes the same list: header plus one line per model.
  const auto text = test::ReadBytes(files.list);
  size_t lines = 0;
  for (uint8_t c : text) lines += c == '\n';
  if (lines != n + 1) state.SkipWithError("the list does not hold every model");
}

void BM_ImportList(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  Files files(n);
  SilentMessages quiet;
  if (!ExportImmoListPage(files.layout.string(), files.Choose(), quiet)) {
    state.SkipWithError("export failed");
    return;
  }
  for (auto _ : state) {
    if (!ImportImmoListPage(files.layout.string(), files.Choose(), quiet)) {
      state.SkipWithError("import failed");
      return;
    }
  }
  // An unchanged list gives the layout back byte for byte, run after run.
  if (test::ReadBytes(files.layout) != files.bytes) state.SkipWithError("the round trip changed the layout");
}

BENCHMARK(BM_LoadLayout)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportList)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportList)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
