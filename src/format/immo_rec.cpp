#include "format/immo_rec.h"

#include "format/archive.h"
#include "support/text.h"

namespace nahtstein {

bool IsBridgeModel(const ImmoRec& m) { return StartsWithIgnoreAsciiCase(m.name, kBridgePrefix); }
bool IsBufferStopModel(const ImmoRec& m) { return StartsWithIgnoreAsciiCase(m.name, kBufferStopPrefix); }

namespace {

// Rec is ImmoRec when reading and const ImmoRec when writing.
template <class Ar, class Rec>
bool Transfer(Ar& ar, Rec& m) {
  // The file stores the y component of the direction with the opposite sign.
  float fileDirY = -m.dir.y;
  const bool ok =
      ar.U16(m.id) && ar.Str8(m.name) && ar.Pos(m.pos) && ar.F32(m.dir.x) && ar.F32(fileDirY) && ar.F32(m.dir.z);
  if constexpr (Ar::kReading) m.dir.y = -fileDirY;
  return ok && ar.ExpectStr8(m.name) && ar.I32(m.length) && ar.I32(m.width);
}

}  // namespace

RecordRead ReadImmo(ImmoRec& m, ByteReader& r) {
  ReadArchive ar(r);
  if (!Transfer(ar, m)) return RecordCheckFailed();
  return {};
}

void WriteImmo(const ImmoRec& m, ByteWriter& w) {
  if (m.id == 0) return;
  WriteArchive ar(w);
  Transfer(ar, m);
}

bool SameImmo(const ImmoRec& a, const ImmoRec& b) {
  return a.pos == b.pos && SameDir(a.dir, b.dir) && EqualsIgnoreAsciiCase(a.name, b.name);
}

}  // namespace nahtstein
