/*
 * Turns a LayoutSpec into the bytes of a layout file and makes the records that go into it.
 * Records come from the Make functions, Connect ties tracks together by id, and BuildLayout then
 * runs the Append functions in file order over one Bytes buffer, low byte first. Values go out
 * unchecked, so a test can build a faulty file: a track of type 10 simply gets the same blocks as
 * plain track.
 */
#include "testkit/layout_builder.h"

#include <cstring>
#include <map>

namespace nahtstein::test {

// Copies the bit pattern, so that u32 fixes the byte order and no value is rounded.
Bytes& Bytes::f32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u32(u);
}

namespace {

// Written twice per track, before and after the geometry. With the name "Gleis" it takes 2 + 6 + 4
// = 12 bytes, so the first track's second id lies at offset 2 + 12 + 36 = 50 of the file.
void Head(Bytes& o, const GleisRec& t) { o.u16(t.id).str8(t.name).u32(static_cast<uint32_t>(t.type)); }
void Geometry(Bytes& o, const GleisRec& t) { o.dir(t.startDir).pos(t.startPos).pos(t.endPos); }
void Triple(Bytes& o, const GleisLink& l) { o.u16(l.otherId).u16(l.otherEnd).u16(0); }
// geometry, check, end-1 and end-2 triples: the repeated part of K8, K9 and K11
void Copy(Bytes& o, const GleisRec& t) {
  Geometry(o, t);
  Head(o, t);
  Triple(o, t.links[0]);
  Triple(o, t.links[1]);
}

}  // namespace

void AppendTrack(Bytes& o, const GleisRec& t) {
  const int type = t.type;
  Head(o, t);                                                                                               // H
  if (type == 6 || type == 7) o.i32(t.style);                                                               // S
  // End 4 precedes end 3 here; links is indexed by end number minus one.
  if (type == 4 || type == 9) o.u16(t.links[3].otherId).u16(t.links[3].otherEnd).u16(0).u16(t.switchPos2);  // E3
  if (type == 3 || type == 4 || type == 8 || type == 9)
    o.u16(t.links[2].otherId).u16(t.links[2].otherEnd).u16(0).u16(t.switchPos);  // E2
  if (type == 11) o.u32(0).u16(0).u16(t.switchPos);                              // X
  Geometry(o, t);                                                                // G
  Head(o, t);                                                                    // C
  Triple(o, t.links[0]);                                                         // L0
  if (type != 2) Triple(o, t.links[1]);                                          // L1
  // Type 9 also runs through the K8 branch below, so its geometry appears three times in all.
  if (type == 9) {                                                               // K9
    o.u16(t.links[2].otherId).u16(t.links[2].otherEnd).u16(0).u16(t.switchPos);
    Copy(o, t);
  }
  if (type == 8 || type == 9) {  // K8
    o.i32(t.style);
    Copy(o, t);
  }
  if (type == 6) o.str8(t.model().value_or(""));  // M
  if (type == 11) {                               // K11
    o.u32(0);
    Copy(o, t);
    o.u16(static_cast<uint32_t>(t.endCount - 2));
    // One flag for each end from 3 on, then triples for the linked ones only: with endCount 5 and
    // end 4 free, the count is 3, the flags are 1, 0, 1 and two triples follow.
    for (int k = 3; k <= t.endCount; ++k) o.u32(t.links[k - 1].otherId != 0 ? 1 : 0);
    o.dir(t.ext().dirA).pos(t.ext().point).dir(t.ext().dirB).pos(t.ext().point);
    for (int k = 3; k <= t.endCount; ++k)
      if (t.links[k - 1].otherId != 0) Triple(o, t.links[k - 1]);
    o.f32(t.ext().value).f32(t.ext().value).u16(t.switchPos2);
  }
}

void AppendImmo(Bytes& o, const ImmoRec& m) {
  // The file holds y with the opposite sign: 0.8 goes out as -0.8, and 0 as negative zero, whose
  // sign bit is set.
  o.u16(m.id).str8(m.name).pos(m.pos).f32(m.dir.x).f32(-m.dir.y).f32(m.dir.z).str8(m.name).i32(m.length).i32(m.width);
}

void AppendRoll(Bytes& o, const RawRoll& r) {
  o.u16(r.id).str8(r.rolFile).raw(r.extra).u16(r.id).str8(r.name);
  o.f32(r.stateValue).f32(r.wheelbase).f32(r.overhangFront).f32(r.totalLength);
  o.f32(r.frictionPerMass).f32(r.drivePerMass).f32(r.brakePerMass).i32(r.mass);
  // The widened float 0.0001f differs from the double 0.0001, so changing the constant can alter
  // the last bit stored.
  o.f32(r.massScaled.value_or(static_cast<float>(r.mass * static_cast<double>(0.0001f))));
  o.f32(r.auxAPerMass).f32(r.auxBPerMass).u8(r.stateFlag).u8(r.coupled).u8(0).str8(r.rolFile).u8(r.coupled);
  o.u16(r.frontId).u8(r.frontSide).u16(r.rearId).u8(r.rearSide);
}

void AppendPlacement(Bytes& o, const RawRoll& r) { o.f32(r.trackPos).u8(r.placeFlag).u16(r.trackId); }

void AppendCamera(Bytes& o, const KameraRec& c) { o.dir(c.dir).pos(c.pos).i32(c.setting).i32(c.viewDistance); }

void AppendProps(Bytes& o, const AnlageProps& p) {
  for (uint8_t b : p.tripleA) o.u8(b);
  o.u8(0);
  for (uint8_t b : p.tripleB) o.u8(b);
  o.u8(0);
  for (uint8_t b : p.data20) o.u8(b);
  o.u32(p.value);
}

std::vector<uint8_t> BuildLayout(const LayoutSpec& s) {
  Bytes o;
  o.u16(static_cast<uint32_t>(s.tracks.size()));
  for (const auto& t : s.tracks) AppendTrack(o, t);
  o.u16(static_cast<uint32_t>(s.immos.size()));
  for (const auto& m : s.immos) AppendImmo(o, m);
  o.u16(static_cast<uint32_t>(s.rolls.size()));
  for (const auto& r : s.rolls) AppendRoll(o, r);
  // Cameras have no count in front; there are always five.
  for (const auto& c : s.cameras) AppendCamera(o, c);
  AppendProps(o, s.props);
  // Sorts by id: vehicles 5, 3, 5 give entries for 3 and the first 5. Ids 0 and 65535 stay in the
  // vehicle block but get no entry.
  std::map<uint16_t, const RawRoll*> byId;
  for (const auto& r : s.rolls)
    if (r.id >= 1 && r.id < 65535) byId.emplace(r.id, &r);  // emplace keeps the first
  for (const auto& [id, r] : byId) AppendPlacement(o, *r);
  return o.b;
}

GleisRec MakeTrack(uint16_t id, int32_t type, Pos3 start, Pos3 end, Punkt3 dir, std::string name) {
  GleisRec t;
  t.id = id;
  t.type = type;
  t.name = std::move(name);
  t.startPos = start;
  t.endPos = end;
  t.startDir = dir;
  EndCountForType(t);
  if (type == 7 || type == 8 || type == 9) t.style = 1;
  if (type == 6) t.SetModel("\\Bruecken\\Bruecke1.mod");
  return t;
}

ImmoRec MakeImmo(uint16_t id, std::string name, Pos3 pos, Punkt3 dir) {
  ImmoRec m;
  m.id = id;
  m.name = std::move(name);
  m.pos = pos;
  m.dir = dir;
  m.length = 500;
  m.width = 300;
  return m;
}

GleisRec MakeMarker(uint16_t id, int which, Pos3 start, Pos3 end) {
  const std::string stem = which == 1 ? "\\Bruecken\\_Marker01" : "\\Bruecken\\_Marker02";
  GleisRec t = MakeTrack(id, 6, start, end, {1, 0, 0}, stem);
  // Replaces the bridge model that MakeTrack gives each type 6 element.
  t.SetModel(stem + ".mod");
  return t;
}

// Ends count from 1, and ids are copied, so set them before connecting. Relinking an end leaves
// its former partner's entry as it was.
void Connect(GleisRec& a, int ea, GleisRec& b, int eb) {
  a.links[ea - 1].otherId = b.id;
  a.links[ea - 1].otherEnd = static_cast<uint16_t>(eb);
  b.links[eb - 1].otherId = a.id;
  b.links[eb - 1].otherEnd = static_cast<uint16_t>(ea);
}

}  // namespace nahtstein::test
