// Builds layout files field by field from the format's block tables, independently of the
// library's writer, so that a reader and writer sharing one mistake are caught.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/gleis_rec.h"
#include "format/immo_rec.h"
#include "format/kamera_rec.h"
#include "format/punkt.h"

namespace nahtstein::test {

class Bytes {
 public:
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Bytes& f32(float v);
  Bytes& str8(std::string_view s) {
    u8(s.size());
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Bytes& pos(const Pos3& p) { return i32(p.x).i32(p.y).i32(p.z); }
  Bytes& dir(const Punkt3& d) { return f32(d.x).f32(d.y).f32(d.z); }
  std::vector<uint8_t> b;
};

// A vehicle as its file stores it: the per-mass and derived values are given as stored.
struct RawRoll {
  uint16_t id = 1;
  std::string rolFile = "Wagen.rol";
  std::vector<uint8_t> extra;  // the data-sheet block, when the model has one
  std::string name = "Wagen";
  float stateValue = 0, wheelbase = 10, overhangFront = 2, totalLength = 15;
  float frictionPerMass = 0, drivePerMass = 0, brakePerMass = 0;
  int32_t mass = 20;
  // the scaled mass (mass x 0.0001, ignored when read); unset: the value the host writes
  std::optional<float> massScaled;
  float auxAPerMass = 0, auxBPerMass = 0;
  uint8_t stateFlag = 0, coupled = 0;
  uint16_t frontId = 0;
  uint8_t frontSide = 0;
  uint16_t rearId = 0;
  uint8_t rearSide = 0;
  // placement entry
  float trackPos = 0;
  uint8_t placeFlag = 0;
  uint16_t trackId = 0;
};

// The track element's blocks for its type, from the record's fields. For type 11 the
// extension carries the ends 3..endCount of t.
void AppendTrack(Bytes& out, const GleisRec& t);
void AppendImmo(Bytes& out, const ImmoRec& m);
void AppendRoll(Bytes& out, const RawRoll& r);
void AppendPlacement(Bytes& out, const RawRoll& r);
void AppendCamera(Bytes& out, const KameraRec& c);
void AppendProps(Bytes& out, const AnlageProps& p);

struct LayoutSpec {
  std::vector<GleisRec> tracks;
  std::vector<ImmoRec> immos;
  std::vector<RawRoll> rolls;
  std::array<KameraRec, 5> cameras{};
  AnlageProps props;
};
// The whole file; placement entries in ascending id order (first of equal ids, ids 1..65534).
std::vector<uint8_t> BuildLayout(const LayoutSpec& spec);

// Small record makers.
GleisRec MakeTrack(uint16_t id, int32_t type, Pos3 start, Pos3 end, Punkt3 dir = {1, 0, 0}, std::string name = "Gleis");
ImmoRec MakeImmo(uint16_t id, std::string name, Pos3 pos, Punkt3 dir = {1, 0, 0});
// A start marker element "\\Bruecken\\_Marker01" or "..._Marker02" (which = 1 or 2) carrying
// its model; a walk leaves marker 1 by its end 2 and marker 2 by its end 1.
GleisRec MakeMarker(uint16_t id, int which, Pos3 start, Pos3 end);
// Connects end ea of a with end eb of b (both directions).
void Connect(GleisRec& a, int ea, GleisRec& b, int eb);

}  // namespace nahtstein::test
