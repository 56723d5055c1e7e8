// Loading and saving a large layout, against copying the same file with cp.
//
//   load_save_bench [--keep FILE]   (Google Benchmark options apply)
//
// The layout holds 65535 track elements of every type, 65535 placed models and 10000
// vehicles. Both contenders run as whole processes: `nahtstein verschieben FILE` (load,
// check, save through a new file that is flushed to disk and renamed) and `cp FILE COPY`.
// Each must succeed every time and leave the layout's bytes, written anew, in its target.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_main.h"
#include "document/anlage_doc.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"
#include "testkit/run_cli.h"
#include "testkit/temp_dir.h"

namespace {

using namespace nahtstein;

std::vector<uint8_t> BigLayout() {
  test::LayoutSpec s;
  const int32_t types[] = {1, 2, 3, 4, 6, 7, 8, 9, 11};
  s.tracks.reserve(65535);
  for (uint32_t i = 0; i < 65535; ++i) {
    const int32_t type = types[i % 9];
    const int32_t x = static_cast<int32_t>(i % 256) * 1000, y = static_cast<int32_t>(i / 256) * 1000;
    GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), type, {x, y, 0}, {x + 1000, y + 137, 10},
                                 {0.8f, 0.6f, 0}, type == 3 || type == 8 ? "Weiche" : "Gleis");
    if (type == 11) {
      t.endCount = 4;
      t.links[2] = {static_cast<uint16_t>(i), 1};
    }
    if (i > 0) t.links[0] = {static_cast<uint16_t>(i), 2};
    s.tracks.push_back(std::move(t));
  }
  for (uint32_t i = 0; i < 65535; ++i)
    s.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1), i % 7 ? "Natur\\Baum" : "Geb\xE4ude\\Haus",
                                     {static_cast<int32_t>(i) * 10, 5, -100}, {0.6f, 0.8f, 0}));
  for (uint32_t i = 0; i < 10000; ++i) {
    test::RawRoll r;
    r.id = static_cast<uint16_t>(i + 1);
    r.name = "Wagen_" + std::to_string(i);
    r.trackId = static_cast<uint16_t>(i + 1);
    s.rolls.push_back(r);
  }
  return test::BuildLayout(s);
}

struct Files {
  Files() : bytes(BigLayout()) {
    test::WriteBytes(layout, bytes);
    AnlageDoc doc;
    SilentMessages quiet;
    loaded =
        doc.Load(layout, quiet) && doc.tracks.size() == 65535 && doc.immos.size() == 65535 && doc.rolls.size() == 10000;
  }
  std::vector<uint8_t> bytes;
  bool loaded = false;
  test::TempDir dir;
  std::filesystem::path layout = dir / "gross.anl";
  std::filesystem::path copy = dir / "kopie.anl";
};

Files& Shared() {
  static Files files;
  return files;
}

// Runs cmd once per iteration; it must exit with 0 and write target anew with the layout's
// bytes (checked after the last run).
void Run(benchmark::State& state, const std::string& cmd, const std::filesystem::path& target) {
  const Files& files = Shared();
  if (!files.loaded) {
    state.SkipWithError("the layout does not load");
    return;
  }
  std::error_code ec;
  const auto before = std::filesystem::last_write_time(target, ec);
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError(("failed: " + cmd).c_str());
      return;
    }
  const auto after = std::filesystem::last_write_time(target, ec);
  if (ec || after <= before || test::ReadBytes(target) != files.bytes) {
    state.SkipWithError(("not written as expected: " + target.string()).c_str());
    return;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.bytes.size()));
}

void BM_NahtsteinLoadSave(benchmark::State& state) {
  const auto& layout = Shared().layout;
  Run(state, test::ShellQuote(NAHTSTEIN_CLI) + " verschieben " + test::ShellQuote(layout.string()) + " >/dev/null",
      layout);
}

void BM_CopyWithCp(benchmark::State& state) {
  Run(state, "cp " + test::ShellQuote(Shared().layout.string()) + " " + test::ShellQuote(Shared().copy.string()),
      Shared().copy);
}

// Pairs alternate so that a drifting machine speed affects both alike.
BENCHMARK(BM_NahtsteinLoadSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--keep") {
      test::WriteBytes(argv[i + 1], BigLayout());
      return 0;
    }
  return nahtstein::bench::RunBenchmarks(argc, argv);
}
