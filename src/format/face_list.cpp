#include "format/face_list.h"

namespace nahtstein {

namespace {

class FaceScanner {
 public:
  explicit FaceScanner(std::span<const CObIndex> entries) : e_(entries) {}

  // True when the entry at the scan position is the group marker (code, 1); steps past it.
  bool TakeMarker(int32_t code) {
    if (p_ >= e_.size() || e_[p_].marker != 1 || e_[p_].value != code) return false;
    ++p_;
    return true;
  }
  // Steps over the run of vertex entries at the scan position and returns its length.
  size_t ScanRun() {
    const size_t start = p_;
    while (p_ < e_.size() && e_[p_].marker == 0) ++p_;
    return p_ - start;
  }
  bool AtVertex() const { return p_ < e_.size() && e_[p_].marker == 0; }
  size_t position() const { return p_; }

 private:
  std::span<const CObIndex> e_;
  size_t p_ = 0;
};

Unexpected<FaceFailure> Refuse(FaceList& out, FaceFailure::Kind kind, int32_t value = 0, int32_t pointCount = 0) {
  out.faces.clear();
  out.vertices.clear();
  return Unexpected(FaceFailure{kind, value, pointCount});
}

}  // namespace

Expected<void, FaceFailure> DecodeFaceList(std::span<const CObIndex> entries, int32_t pointCount, FaceList& out) {
  using Kind = FaceFailure::Kind;
  FaceScanner s(entries);
  if (!s.TakeMarker(0)) return Refuse(out, Kind::kNoMarker, 0);
  const size_t r0 = s.ScanRun();
  if (!s.TakeMarker(1)) return Refuse(out, Kind::kNoMarker, 1);
  const size_t r1 = s.ScanRun();
  if (r1 % 2 != 0) return Refuse(out, Kind::kRunLength, 2);
  if (!s.TakeMarker(4)) return Refuse(out, Kind::kNoMarker, 4);
  const size_t r4 = s.ScanRun();
  if (r4 % 3 != 0) return Refuse(out, Kind::kRunLength, 3);
  if (!s.TakeMarker(7)) return Refuse(out, Kind::kNoMarker, 7);
  const size_t r7 = s.ScanRun();
  if (r7 % 4 != 0) return Refuse(out, Kind::kRunLength, 4);
  if (!s.TakeMarker(9)) return Refuse(out, Kind::kNoMarker, 9);
  const size_t polygonsStart = s.position();
  size_t polygons = 0;
  while (s.AtVertex()) {
    s.ScanRun();
    if (!s.TakeMarker(9)) return Refuse(out, Kind::kNoMarker, 9);
    ++polygons;
  }
  const size_t polygonsEnd = s.position();
  if (!s.TakeMarker(9)) return Refuse(out, Kind::kNoEndMarker);

  const size_t faceCount = r0 + r1 / 2 + r4 / 3 + r7 / 4 + polygons;
  if (faceCount > kMaxFacesPerPart) return Refuse(out, Kind::kTooManyFaces);

  out.faces.clear();
  out.vertices.clear();
  out.faces.reserve(faceCount);
  out.vertices.reserve(polygonsEnd);
  // The groups lie in the list in face order, so one pass over it in file order builds the
  // faces and checks their vertices in order. Markers are skipped; a polygon ends at its
  // closing marker.
  auto addRun = [&](size_t from, size_t count, size_t perFace) {
    for (size_t i = 0; i < count; i += perFace) {
      out.faces.push_back({static_cast<int32_t>(perFace), static_cast<uint32_t>(out.vertices.size())});
      for (size_t j = 0; j < perFace; ++j) out.vertices.push_back(static_cast<int16_t>(entries[from + i + j].value));
    }
  };
  size_t p = 1;
  addRun(p, r0, 1);
  p += r0 + 1;
  addRun(p, r1, 2);
  p += r1 + 1;
  addRun(p, r4, 3);
  p += r4 + 1;
  addRun(p, r7, 4);
  for (p = polygonsStart; p < polygonsEnd; ++p) {  // each polygon run, then its marker
    const auto first = static_cast<uint32_t>(out.vertices.size());
    for (; entries[p].marker == 0; ++p) out.vertices.push_back(static_cast<int16_t>(entries[p].value));
    out.faces.push_back({static_cast<int32_t>(out.vertices.size() - first), first});
  }
  for (const int16_t v : out.vertices)
    if (v < 0 || v >= pointCount) return Refuse(out, Kind::kBadVertex, v, pointCount);
  return {};
}

}  // namespace nahtstein
