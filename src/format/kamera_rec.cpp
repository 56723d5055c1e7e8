/*
 * Reads and writes the camera and properties blocks field by field in file order, and derives the
 * camera's view distance from its direction and height.
 */
#include "format/kamera_rec.h"

#include <cmath>

#include "format/archive.h"
#include "support/numbers.h"

namespace nahtstein {

void ReadKamera(KameraRec& c, ByteReader& r) {
  ReadArchive ar(r);
  (void)(ar.Dir(c.dir) && ar.Pos(c.pos) && ar.I32(c.setting) && ar.I32(c.viewDistance));
}

void WriteKamera(const KameraRec& c, ByteWriter& w) {
  WriteArchive ar(w);
  (void)(ar.Dir(c.dir) && ar.Pos(c.pos) && ar.I32(c.setting) && ar.I32(c.viewDistance));
}

void UpdateViewDistance(KameraRec& c) {
  if (std::fabs(c.dir.z) < 1e-10) return;
  // With dir (0.6, 0, -0.8) and pos.z 400 the line of sight falls 400 over 500 units of its
  // length, so v is 0.6 * 500 = 300.
  const double v =
      std::sqrt(double{c.dir.x} * c.dir.x + double{c.dir.y} * c.dir.y) * (-static_cast<double>(c.pos.z) / c.dir.z);
  // Looking away from z 0 makes v negative and a NaN fails the comparison, so both keep the old
  // distance.
  if (v >= 1) c.viewDistance = SaturatingTruncToInt32(v + 0.5);
}

RecordRead ReadProps(AnlageProps& p, ByteReader& r) {
  r.Bytes(p.tripleA.data(), 3);
  if (!r.ExpectU8(0)) return RecordCheckFailed();
  r.Bytes(p.tripleB.data(), 3);
  if (!r.ExpectU8(0)) return RecordCheckFailed();
  const bool shortBlock = r.remaining() < p.data20.size();
  r.Bytes(p.data20.data(), p.data20.size());
  if (shortBlock) return Unexpected(RecordFailure{RecordFailure::Kind::kShortBlock});
  p.value = r.U32();
  return {};
}

void WriteProps(const AnlageProps& p, ByteWriter& w) {
  w.Bytes(p.tripleA.data(), 3);
  w.U8(0);
  w.Bytes(p.tripleB.data(), 3);
  w.U8(0);
  w.Bytes(p.data20.data(), p.data20.size());
  w.U32(p.value);
}

}  // namespace nahtstein
