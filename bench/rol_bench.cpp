// Reading a large rolling-stock file of our maker, against reading its bytes.
//
//   rol_bench   (Google Benchmark options apply)
//
// The files hold three models of parts with 16000 points, 10000 triangles, 5000 quads,
// 100 polygons and 500 format records each; 5, 10 and 20 MB show that reading grows
// linearly with the size. Both contenders read the file from disk: ReadRolFile parses
// and checks everything, ReadWholeFile only fetches the bytes. Every benchmark checks what
// it read before it reports a time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "bench_main.h"
#include "format/rol_file.h"
#include "support/file_io.h"
#include "support/messages.h"
#include "testkit/rol_builder.h"
#include "testkit/temp_dir.h"

namespace {

using namespace nahtstein;

test::RolPartSpec BigPart(uint32_t seed) {
  constexpr int32_t kPoints = 16000;
  test::RolFaces faces;
  for (int32_t i = 0; i < 10000; ++i) faces.triangles.push_back({i, i + 1, i + 2});
  for (int32_t i = 0; i < 5000; ++i) faces.quads.push_back({i, i + 1, i + 2, i + 3});
  for (int32_t i = 0; i < 100; ++i) {
    std::vector<int32_t> polygon;
    for (int32_t j = 0; j < 20; ++j) polygon.push_back((i * 20 + j) % kPoints);
    faces.polygons.push_back(std::move(polygon));
  }
  return test::MakePart(kPoints, faces, 500, seed);
}

// A file of at least megabytes MB: whole parts spread over the three models, in turn.
std::vector<uint8_t> BigRol(int megabytes, size_t& parts) {
  test::RolSpec spec;
  const test::RolPartSpec part = BigPart(7);
  const size_t partBytes = test::BuildRol([&] {
                             test::RolSpec one;
                             one.models[0].parts = {part};
                             return one;
                           }())
                               .bytes.size();
  parts = std::max<size_t>(3, (size_t(megabytes) * 1000000 + partBytes - 1) / partBytes);
  for (size_t i = 0; i < parts; ++i) spec.models[i % 3].parts.push_back(part);
  spec.data.name = "Gross";
  spec.data.mass = 100;
  return test::BuildRol(spec).bytes;
}

struct Files {
  struct File {
    std::filesystem::path path;
    size_t parts = 0;
  };
  test::TempDir dir;
  std::map<int, File> bySize;

  const File& Of(int megabytes) {
    auto [it, added] = bySize.try_emplace(megabytes, File{dir / ("gross" + std::to_string(megabytes) + ".rol")});
    if (added) test::WriteBytes(it->second.path, BigRol(megabytes, it->second.parts));
    return it->second;
  }
};

Files& Shared() {
  static Files files;
  return files;
}

// Every part that was written, in its model, with all its points.
bool ReadInFull(const RolFile& rol, size_t parts) {
  if (!rol.complete() || rol.data.mass != 100) return false;
  for (size_t m = 0; m < 3; ++m) {
    if (rol.models[m].parts.size() != (parts + 2 - m) / 3) return false;
    for (const MeshPart& part : rol.models[m].parts)
      if (part.points.size() != 16000) return false;
  }
  return true;
}

void BM_ReadRolFile(benchmark::State& state) {
  const auto& [path, parts] = Shared().Of(static_cast<int>(state.range(0)));
  SilentMessages quiet;
  for (auto _ : state) {
    const RolFile rol = ReadRolFile(path, quiet);
    if (!ReadInFull(rol, parts)) {
      state.SkipWithError("the file was not read completely");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
  state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

void BM_ReadBytes(benchmark::State& state) {
  const auto& path = Shared().Of(static_cast<int>(state.range(0))).path;
  const auto size = std::filesystem::file_size(path);
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, bytes) != FileError::kNone || bytes.size() != size) {
      state.SkipWithError("the file was not read");
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  state.counters["MB"] = double(size) / 1e6;
}

BENCHMARK(BM_ReadRolFile)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return nahtstein::bench::RunBenchmarks(argc, argv); }
