// libFuzzer target: load, one operation, save, load again. The first input byte picks the
// operation and the next eight give its parameters; the rest is the layout.
//   0  nothing          1  move tracks, models and cameras by (dx, dy, dz)
//   2  delete by box    3  join the layout with itself directly, with duplicate removal
// Properties: whatever loads, the operation leaves a document that saves to bytes that
// load again; and a layout this program wrote saves to its own bytes, however often.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DNAHTSTEIN_FUZZ=ON -DNAHTSTEIN_SANITIZE=ON
//   cmake --build build-fuzz --target roundtrip_fuzz
//   mkdir -p corpus && for op in 0 1 2 3; do
//     { printf "\\$op\\5\\0\\3\\0\\1\\0\\7\\1"; cat examples/demo.anl; } > corpus/demo-$op; done
//   build-fuzz/fuzz/roundtrip_fuzz -max_total_time=60 -max_len=65536 corpus
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "document/anlage_doc.h"
#include "document/duplicates.h"
#include "operations/delete.h"
#include "operations/join.h"
#include "operations/move.h"
#include "operations/strand.h"
#include "support/messages.h"

namespace {

using namespace nahtstein;

class FixedSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string& rolFile) override { return HasDllModel(rolFile) ? 12 : 0; }
};

constexpr size_t kHeader = 9;

int32_t Param(const uint8_t* header, size_t at) {
  int16_t v;
  std::memcpy(&v, header + 1 + at, sizeof v);
  return int32_t{v} * 37;  // spreads small values over the layout's range
}

bool Load(AnlageDoc& doc, std::span<const uint8_t> bytes) {
  SilentMessages quiet;
  FixedSheets sheets;
  return doc.LoadBytes(bytes, quiet, &sheets).has_value();
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const uint8_t* header = data;
  const std::span<const uint8_t> layout(data + kHeader, size - kHeader);
  AnlageDoc doc;
  if (!Load(doc, layout)) return 0;

  SilentMessages quiet;
  switch (header[0] % 4) {
    case 0:
      break;
    case 1: {
      MoveParams p;
      p.moveTracks = header[7] & 1, p.moveImmos = header[7] & 2, p.moveCameras = header[7] & 4;
      p.dx = Param(header, 0), p.dy = Param(header, 2), p.dz = Param(header, 4);
      if (header[8] & 1) p.zSet = Param(header, 6);
      MoveLayout(doc, p);
      break;
    }
    case 2: {
      DeleteParams p;
      p.deleteImmos = header[7] & 1, p.deleteTracks = header[7] & 2, p.deleteRolls = header[7] & 4;
      p.inside = !(header[7] & 8);
      p.box.min = {Param(header, 0), Param(header, 2), -1000000};
      p.box.max = {p.box.min.x + Param(header, 4) * 10, p.box.min.y + Param(header, 6) * 10, 1000000};
      if (!DeleteArea(doc, p, MarkerSpec{}, quiet)) return 0;
      break;
    }
    default: {
      AnlageDoc copy;
      Check(Load(copy, layout));
      const size_t before = doc.immos.size();
      if (!JoinLayouts(doc, copy, JoinMode::kDirect, quiet)) return 0;  // too many records, names used up
      if (header[7] & 1) RemoveDuplicateImmosAfter(doc, before);
      break;
    }
  }

  // The saved layout loads. Saving settles the attached models onto their elements; a
  // layout written by this program then saves to its own bytes.
  const std::vector<uint8_t> first = doc.Serialize();
  AnlageDoc again;
  Check(Load(again, first));
  const std::vector<uint8_t> second = again.Serialize();
  AnlageDoc third;
  Check(Load(third, second));
  Check(third.Serialize() == second);
  return 0;
}
