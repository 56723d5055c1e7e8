// Camera block (32 bytes) and properties block (32 bytes) of a layout.
#pragma once

#include <array>
#include <cstdint>

#include "format/punkt.h"
#include "format/record_failure.h"

namespace nahtstein {

class ByteReader;
class ByteWriter;

struct KameraRec {
  Punkt3 dir;
  Pos3 pos;
  int32_t setting = 0;
  int32_t viewDistance = 0;  // horizontal distance to where the line of sight meets z 0
};

struct AnlageProps {
  std::array<uint8_t, 3> tripleA{};
  std::array<uint8_t, 3> tripleB{};
  std::array<uint8_t, 20> data20{};
  uint32_t value = 0;
};

void ReadKamera(KameraRec& c, ByteReader& r);
void WriteKamera(const KameraRec& c, ByteWriter& w);
// Recomputes viewDistance from dir and pos z; unchanged when dir is nearly horizontal or
// the distance is below 1.
void UpdateViewDistance(KameraRec& c);

// Fails with kCheck on a non-zero separator byte (which its diagnostic line shows) and with
// kShortBlock when the 20 data bytes are not all there.
RecordRead ReadProps(AnlageProps& p, ByteReader& r);
void WriteProps(const AnlageProps& p, ByteWriter& w);

}  // namespace nahtstein
