#include "format/gleis_rec.h"

#include <algorithm>

#include "format/archive.h"

// File form of a track element. Blocks, in file order, and the types that carry them:
//
//   H   u16 id, str8 name, u32 type                                        all
//   S   u32 style                                                          6, 7
//   E3  u16 end-4 otherId, otherEnd, expect 0, u16 switchPos2              4, 9
//   E2  u16 end-3 otherId, otherEnd, expect 0, u16 switchPos               3, 4, 8, 9
//   X   u32 expect 0 (reported, not rejected), u16 expect 0, u16 switchPos 11
//   G   f32 startDir x3, i32 startPos x3, i32 endPos x3                    all
//   C   expect u16 id, str8 name, u32 type                                 all
//   L0  u16 end-1 otherId, otherEnd, expect 0                              all
//   L1  u16 end-2 otherId, otherEnd, expect 0                              all but 2
//   K9  expect end-3 triple + switchPos, expect G, C, expect end-1/2       9
//   K8  u32 style, expect G, C, expect end-1/2 triples                     8, 9
//   M   str8 model                                                         6
//   K11 expect 0, expect G, C, expect end-1/2 triples, u16 e = ends - 2,
//       e u32 present flags, f32 ext dirA x3, i32 ext point x3, f32 ext dirB x3,
//       expect ext point, the triples of the present ends 3.., f32 ext value,
//       expect ext value, u16 switchPos2                                    11

namespace nahtstein {

const SharedText& PlainTrackLabel() {
  static const SharedText label("Gleis");
  return label;
}

const SharedText& SwitchTrackLabel() {
  static const SharedText label("Weiche");
  return label;
}

bool IsValidTrackType(int32_t type) {
  switch (type) {
    case kGleisGleis:
    case kGleisAbstell:
    case kGleisWeiche:
    case kGleisDreier:
    case kGleisModell:
    case kGleisStil:
    case kGleisStilWeiche:
    case kGleisStilDreier:
    case kGleisMehrfach:
      return true;
    default:
      return false;
  }
}

void EndCountForType(GleisRec& t) {
  switch (t.type) {
    case kGleisGleis:
    case kGleisModell:
    case kGleisStil:
      t.endCount = 2;
      break;
    case kGleisAbstell:
      t.endCount = 1;
      break;
    case kGleisWeiche:
    case kGleisStilWeiche:
      t.endCount = 3;
      break;
    case kGleisDreier:
    case kGleisStilDreier:
      t.endCount = 4;
      break;
    default:
      break;
  }
}

void NormalizeType(GleisRec& t) {
  if (t.type == kGleisModell || t.type == kGleisMehrfach) return;
  static constexpr int32_t kPlain[] = {kGleisAbstell, kGleisGleis, kGleisWeiche, kGleisDreier};
  static constexpr int32_t kStyled[] = {kGleisAbstell, kGleisStil, kGleisStilWeiche, kGleisStilDreier};
  if (t.endCount >= 1 && t.endCount <= 4) t.type = (t.style == 0 ? kPlain : kStyled)[t.endCount - 1];
}

void CopyTrack(GleisRec& dst, const GleisRec& src) { dst = src; }

const char* GleisTypeName(int32_t type) {
  switch (type) {
    case kGleisGleis:
      return "Gleis";
    case kGleisAbstell:
      return "Abstellgleis";
    case kGleisWeiche:
      return "Weiche";
    case kGleisDreier:
      return "Dreierweiche";
    case kGleisModell:
      return "Gleis mit Modell";
    case kGleisStil:
      return "Gleis mit Stil";
    case kGleisStilWeiche:
      return "Weiche mit Stil";
    case kGleisStilDreier:
      return "Dreierweiche mit Stil";
    case kGleisMehrfach:
      return "Mehrfachgleis";
    default:
      return "?";
  }
}

int LinkedEndCount(const GleisRec& t) { return std::clamp<int>(t.endCount, 0, kMaxEnds); }

namespace {

template <class Ar>
bool Link(Ar& ar, GleisLink& l) {
  return ar.U16(l.otherId) && ar.U16(l.otherEnd) && ar.ExpectU16(0);
}

template <class Ar>
bool ExpectLink(Ar& ar, const GleisLink& l) {
  return ar.ExpectU16(l.otherId) && ar.ExpectU16(l.otherEnd) && ar.ExpectU16(0);
}

template <class Ar>
bool Check(Ar& ar, const GleisRec& t) {
  return ar.ExpectU16(t.id) && ar.ExpectStr8(t.name) && ar.ExpectU32(static_cast<uint32_t>(t.type));
}

template <class Ar>
bool ExpectGeometry(Ar& ar, const GleisRec& t) {
  return ar.ExpectDir(t.startDir) && ar.ExpectPos(t.startPos) && ar.ExpectPos(t.endPos);
}

// The repeated core of the K8, K9 and K11 blocks: geometry, check, ends 1 and 2.
template <class Ar>
bool ExpectCopy(Ar& ar, const GleisRec& t) {
  return ExpectGeometry(ar, t) && Check(ar, t) && ExpectLink(ar, t.links[0]) && ExpectLink(ar, t.links[1]);
}

template <class Ar>
bool Extension(Ar& ar, GleisRec& t) {
  if (!ar.ExpectU32(0) || !ExpectCopy(ar, t)) return false;
  uint16_t e = 0;
  if constexpr (!Ar::kReading) e = static_cast<uint16_t>(t.endCount > 2 ? t.endCount - 2 : 0);
  ar.U16(e);
  if constexpr (Ar::kReading) {
    if (e + 2 > kMaxEnds) return false;
    t.endCount = static_cast<int16_t>(e + 2);
  }
  for (int k = 3; k <= t.endCount; ++k) {
    GleisLink& l = t.links[k - 1];
    uint32_t flag = l.otherId != 0 ? 1 : 0;
    ar.U32(flag);
    // Until its triple is read, the flag stands in the end's otherId.
    if constexpr (Ar::kReading) l.otherId = static_cast<uint16_t>(flag);
  }
  if (!(ar.Dir(t.ext().dirA) && ar.Pos(t.ext().point) && ar.Dir(t.ext().dirB) && ar.ExpectPos(t.ext().point)))
    return false;
  for (int k = 3; k <= t.endCount; ++k)
    if (t.links[k - 1].otherId != 0 && !Link(ar, t.links[k - 1])) return false;
  return ar.F32(t.ext().value) && ar.ExpectF32(t.ext().value) && ar.U16(t.switchPos2);
}

// Everything after block H, for a valid type.
template <class Ar>
bool Body(Ar& ar, GleisRec& t) {
  const int32_t type = t.type;
  if ((type == kGleisModell || type == kGleisStil) && !ar.I32(t.style)) return false;
  if ((type == kGleisDreier || type == kGleisStilDreier) &&
      !(ar.U16(t.links[3].otherId) && ar.U16(t.links[3].otherEnd) && ar.ExpectU16(0) && ar.U16(t.switchPos2)))
    return false;
  if ((type == kGleisWeiche || type == kGleisDreier || type == kGleisStilWeiche || type == kGleisStilDreier) &&
      !(ar.U16(t.links[2].otherId) && ar.U16(t.links[2].otherEnd) && ar.ExpectU16(0) && ar.U16(t.switchPos)))
    return false;
  if (type == kGleisMehrfach) {
    ar.ExpectU32(0);  // a non-zero value here is reported but does not reject the record
    if (!(ar.ExpectU16(0) && ar.U16(t.switchPos))) return false;
  }
  if (!(ar.Dir(t.startDir) && ar.Pos(t.startPos) && ar.Pos(t.endPos))) return false;
  if (!Check(ar, t) || !Link(ar, t.links[0])) return false;
  if (type != kGleisAbstell && !Link(ar, t.links[1])) return false;
  if (type == kGleisStilDreier && !(ar.ExpectU16(t.links[2].otherId) && ar.ExpectU16(t.links[2].otherEnd) &&
                                    ar.ExpectU16(0) && ar.ExpectU16(t.switchPos) && ExpectCopy(ar, t)))
    return false;
  if ((type == kGleisStilWeiche || type == kGleisStilDreier) && !(ar.I32(t.style) && ExpectCopy(ar, t))) return false;
  if (type == kGleisModell) {
    if constexpr (Ar::kReading) {
      std::string model;
      ar.Str8(model);
      t.SetModel(std::move(model));
    } else {
      // A type-6 element always carries a model string on disk, an empty one if it has none.
      static const std::string kNone;
      ar.Str8(t.model() ? *t.model() : kNone);
    }
  }
  if (type == kGleisMehrfach && !Extension(ar, t)) return false;
  return true;
}

}  // namespace

RecordRead ReadGleis(GleisRec& t, ByteReader& r) {
  ReadArchive ar(r);
  uint32_t type = 0;
  ar.U16(t.id);
  ar.Str8(t.name);
  ar.U32(type);
  t.type = static_cast<int32_t>(type);
  if (!IsValidTrackType(t.type)) return Unexpected(RecordFailure{RecordFailure::Kind::kUnknownType, t.type});
  EndCountForType(t);
  if (!Body(ar, t)) return RecordCheckFailed();
  return {};
}

void WriteGleis(GleisRec& t, ByteWriter& w) {
  if (t.id == 0) return;
  NormalizeType(t);
  WriteArchive ar(w);
  ar.U16(t.id);
  ar.Str8(t.name);
  ar.U32(static_cast<uint32_t>(t.type));
  Body(ar, t);
}

}  // namespace nahtstein
