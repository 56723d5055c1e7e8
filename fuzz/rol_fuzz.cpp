// libFuzzer target: any bytes are read as a rolling-stock file or refused, never crash or
// read past the end, and whatever the reader keeps of a model it read is consistent.
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DNAHTSTEIN_FUZZ=ON -DNAHTSTEIN_SANITIZE=ON
//   mkdir -p build-fuzz/rol-corpus
//   build-fuzz/fuzz/rol_fuzz -max_total_time=20 build-fuzz/rol-corpus examples/ubek/Rollmaterial
#include <cstdint>
#include <cstdlib>
#include <span>

#include "format/rol_file.h"
#include "support/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nahtstein::SilentMessages quiet;
  const nahtstein::RolFile rol = nahtstein::ReadRolBytes(std::span(data, size), "Fuzz", "fuzz.rol", quiet);
  bool allLoaded = true;
  for (const auto& model : rol.models) {
    allLoaded = allLoaded && model.loaded;
    if (!model.loaded) continue;
    if (model.parts.size() > 65535) std::abort();
    for (const auto& part : model.parts) {
      if (part.points.size() > nahtstein::kMaxPointsPerPart) std::abort();
      if (part.faces.faces.size() > nahtstein::kMaxFacesPerPart) std::abort();
      for (const auto& face : part.faces.faces)
        for (const int16_t v : part.faces.VerticesOf(face))
          if (v < 0 || static_cast<size_t>(v) >= part.points.size()) std::abort();
    }
  }
  if (rol.complete() && !allLoaded) std::abort();
  return 0;
}
