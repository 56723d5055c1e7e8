// Placed model record ("Immobilie"). On disk: u16 id, short string name, i32 pos x y z,
// f32 dir x, -dir y, dir z (the file's y has the opposite sign), the name again
// (checked), i32 length, i32 width: 36 + 2n bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/punkt.h"
#include "format/record_failure.h"
#include "support/shared_text.h"

namespace nahtstein {

class ByteReader;
class ByteWriter;

struct ImmoRec {
  uint16_t id = 0;  // 0 marks a deleted record
  SharedText name;  // model path below the host's "Modelle" folder, without extension
  Pos3 pos;         // stored z lies 100 below the height the pages show
  Punkt3 dir;       // x = cos, y = sin of the heading; z normally 0
  int32_t length = 0;
  int32_t width = 0;
};

// The pages show a placed model's height 100 units (1 m) above the stored z.
inline constexpr int32_t kImmoShownHeightOffset = 100;
// The stored z of a placed model shown at height shownZ (32-bit wrapping).
constexpr int32_t StoredImmoZ(int32_t shownZ) {
  return static_cast<int32_t>(static_cast<uint32_t>(shownZ) - static_cast<uint32_t>(kImmoShownHeightOffset));
}

// The placed models that belong to a track element: a bridge deck or a buffer stop, by the
// start of their name, compared ignoring case as every model name is ("..\\bruecken\\stahl"
// rides on its element as "..\\Bruecken\\Stahl" does).
inline constexpr std::string_view kBridgePrefix = "..\\Bruecken";
inline constexpr std::string_view kBufferStopPrefix = "..\\Prellbock";
bool IsBridgeModel(const ImmoRec& m);
bool IsBufferStopModel(const ImmoRec& m);

// Fails only on the name check.
RecordRead ReadImmo(ImmoRec& m, ByteReader& r);
void WriteImmo(const ImmoRec& m, ByteWriter& w);
// Same position, same direction as floats (unordered counts as equal, +0 == -0), names
// equal ignoring ASCII case; id, length and width are not compared.
bool SameImmo(const ImmoRec& a, const ImmoRec& b);
inline void CopyImmo(ImmoRec& dst, const ImmoRec& src) { dst = src; }

}  // namespace nahtstein
