// The face lists of a model part in a rolling-stock file.
//
// A part stores its faces as one flat list of index entries (value, marker). Marker entries
// (marker 1, value = group code) open the groups in a fixed order; the group codes are the
// OpenGL primitive modes: 0 points, 1 lines, 4 triangles, 7 quads, 9 polygons. Vertex
// entries (marker 0) between them hold point numbers of the part, of which only the low
// 16 bits count, read as a signed number:
//
//   (0,1) R0 (1,1) R1 (4,1) R4 (7,1) R7 (9,1) { polygon-run (9,1) } (9,1)
//
// R1, R4 and R7 hold whole faces of 2, 3 and 4 vertices, R0 one face per vertex; each
// polygon is a run of at least one vertex closed by (9,1). Entries after the end marker are
// ignored.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/expected.h"

namespace nahtstein {

// One CObIndex entry as stored: i32 value, i32 marker.
struct CObIndex {
  int32_t value = 0;
  int32_t marker = 0;
};

// A face: vertexCount point numbers starting at firstVertex in FaceList::vertices.
struct MeshFace {
  int32_t vertexCount = 0;
  uint32_t firstVertex = 0;
};

// The faces of one part in the order of the grammar, their vertices in file order.
struct FaceList {
  std::vector<MeshFace> faces;
  std::vector<int16_t> vertices;

  std::span<const int16_t> VerticesOf(const MeshFace& f) const {
    return std::span<const int16_t>(vertices).subspan(f.firstVertex, static_cast<size_t>(f.vertexCount));
  }
};

inline constexpr size_t kMaxFacesPerPart = 32767;

// Why a face list does not decode.
struct FaceFailure {
  enum class Kind : uint8_t {
    kNoMarker,      // the group marker (value, 1) is missing where the grammar needs it
    kNoEndMarker,   // the closing (9, 1) after the polygons is missing
    kRunLength,     // a group's vertices are no whole number of faces of value vertices
    kTooManyFaces,  // more than kMaxFacesPerPart faces
    kBadVertex,     // the vertex value lies outside the part's pointCount points
  };
  Kind kind = Kind::kNoMarker;
  int32_t value = 0;
  int32_t pointCount = 0;
  friend bool operator==(const FaceFailure&, const FaceFailure&) = default;
};

// Checks the entries of one part against the grammar, the face limit and the part's point
// count, and fills out; on failure out is empty. All structural checks run before any face
// is built.
Expected<void, FaceFailure> DecodeFaceList(std::span<const CObIndex> entries, int32_t pointCount, FaceList& out);

}  // namespace nahtstein
