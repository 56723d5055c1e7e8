/*
 * Feeds hand-written entry lists to DecodeFaceList and checks the faces or the failure that comes
 * back. Marker 0 opens the single-vertex faces, 1 the pairs, 4 the triangles, 7 the quads and 9
 * the polygons. Each polygon is closed by a further 9, and one more 9 ends the list. The tests
 * also pin the order of the checks: structure and face count come before vertex numbers.
 */
#include "format/face_list.h"

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

using Kind = FaceFailure::Kind;

// A list written as in the face tables: M(code) is the marker entry (code, 1), a plain
// number a vertex entry.
struct E {
  CObIndex entry;
  E(int32_t vertex) : entry{vertex, 0} {}  // NOLINT: a number is a vertex entry
  E(int32_t value, int32_t marker) : entry{value, marker} {}
};
E M(int32_t code) { return E(code, 1); }

std::vector<CObIndex> List(std::initializer_list<E> es) {
  std::vector<CObIndex> out;
  for (const E& e : es) out.push_back(e.entry);
  return out;
}

// The code is the marker that was expected, not the one found: a list going from 1 straight to 7
// reports 4.
FaceFailure NoMarker(int32_t code) { return {Kind::kNoMarker, code, 0}; }
FaceFailure RunLength(int32_t perFace) { return {Kind::kRunLength, perFace, 0}; }
FaceFailure BadVertex(int32_t vertex, int32_t points) { return {Kind::kBadVertex, vertex, points}; }
const FaceFailure kNoEndMarker{Kind::kNoEndMarker, 0, 0};
const FaceFailure kTooManyFaces{Kind::kTooManyFaces, 0, 0};

// Resolves each face to its own vertex numbers, so that expectations need not know how faces refer
// to the shared vertex array.
std::vector<std::vector<int16_t>> Faces(const FaceList& f) {
  std::vector<std::vector<int16_t>> out;
  for (const MeshFace& face : f.faces) {
    const auto v = f.VerticesOf(face);
    out.emplace_back(v.begin(), v.end());
  }
  return out;
}

TEST(DecodeFaceList, ValidListsGiveTheirFacesInGroupOrder) {
  struct Case {
    const char* what;
    std::vector<CObIndex> entries;
    int32_t points;
    std::vector<std::vector<int16_t>> faces;
  };
  // After the first 9, a run without vertices means the end: 9, 3, 9, 1, 2, 9, 9 gives {3} and {1,
  // 2}, then stops. Only the low 16 bits of a vertex entry count, so 0x10005 is vertex 5, the
  // highest allowed with 6 points.
  const std::vector<Case> cases = {
      {"six markers alone", List({M(0), M(1), M(4), M(7), M(9), M(9)}), 0, {}},
      {"1-vertex face and triangle", List({M(0), 5, M(1), M(4), 0, 1, 2, M(7), M(9), M(9)}), 6, {{5}, {0, 1, 2}}},
      {"five-vertex polygon", List({M(0), M(1), M(4), M(7), M(9), 0, 1, 2, 3, 4, M(9), M(9)}), 5, {{0, 1, 2, 3, 4}}},
      {"polygons of one and two vertices",
       List({M(0), M(1), M(4), M(7), M(9), 3, M(9), 1, 2, M(9), M(9)}),
       4,
       {{3}, {1, 2}}},
      {"every group, in file order within a group",
       List({M(0), 7, 6, M(1), 0, 1, 2, 3, M(4), 4, 5, 6, M(7), 0, 2, 4, 6, M(9), 1, 3, 5, M(9), 7, M(9), M(9)}),
       8,
       {{7}, {6}, {0, 1}, {2, 3}, {4, 5, 6}, {0, 2, 4, 6}, {1, 3, 5}, {7}}},
      {"upper 16 bits ignored", List({M(0), 0x10005, M(1), M(4), M(7), M(9), M(9)}), 6, {{5}}},
      {"largest valid number", List({M(0), 5, M(1), M(4), M(7), M(9), M(9)}), 6, {{5}}},
      {"entries after the end marker ignored", List({M(0), M(1), M(4), M(7), M(9), M(9), 99, E(3, 5)}), 0, {}},
  };
  for (const auto& c : cases) {
    FaceList out;
    EXPECT_TRUE(DecodeFaceList(c.entries, c.points, out)) << c.what;
    EXPECT_EQ(Faces(out), c.faces) << c.what;
  }
}

TEST(DecodeFaceList, BrokenListsSayWhatIsWrong) {
  struct Case {
    std::vector<CObIndex> entries;
    int32_t points;
    FaceFailure failure;
  };
  // An unclosed polygon, or one cut off by another marker, lacks its 9; kNoEndMarker needs the
  // polygons before it to be complete. The low 16 bits are read as signed, so 0xFFFF and
  // 0x7FFFFFFF both become -1. Vertex 6 of 6 points is one too many, as numbering starts at 0.
  const std::vector<Case> cases = {
      {{}, 0, NoMarker(0)},
      {List({E(0, 2), M(1), M(4), M(7), M(9), M(9)}), 0, NoMarker(0)},
      {List({M(0)}), 0, NoMarker(1)},
      // marker 2 ends a run but never matches a group marker
      {List({M(0), 0, E(1, 2), M(4), M(7), M(9), M(9)}), 1, NoMarker(1)},
      {List({M(0), M(1), 0, 1, 2, M(4), M(7), M(9), M(9)}), 3, RunLength(2)},
      {List({M(0), M(1), M(7), M(9), M(9)}), 0, NoMarker(4)},
      {List({M(0), M(1), M(4), 0, 1, 2, 3, M(7), M(9), M(9)}), 4, RunLength(3)},
      {List({M(0), M(1), M(4), E(7, 2), M(9), M(9)}), 0, NoMarker(7)},
      {List({M(0), M(1), M(4), M(7), 0, 1, 2, M(9), M(9)}), 3, RunLength(4)},
      {List({M(0), M(1), M(4), M(7), E(9, 2)}), 0, NoMarker(9)},
      {List({M(0), M(1), M(4), M(7)}), 0, NoMarker(9)},
      {List({M(0), M(1), M(4), M(7), M(9), 0, 1}), 2, NoMarker(9)},  // polygon not closed
      {List({M(0), M(1), M(4), M(7), M(9), 0, 1, M(4), M(9)}), 2, NoMarker(9)},
      {List({M(0), M(1), M(4), M(7), M(9), 0, 1, 2, M(9)}), 3, kNoEndMarker},
      {List({M(0), M(1), M(4), M(7), M(9), M(7)}), 0, kNoEndMarker},
      {List({M(0), 0xFFFF, M(1), M(4), M(7), M(9), M(9)}), 6, BadVertex(-1, 6)},
      {List({M(0), 0x7FFFFFFF, M(1), M(4), M(7), M(9), M(9)}), 6, BadVertex(-1, 6)},
      {List({M(0), M(1), M(4), 0, 1, 6, M(7), M(9), M(9)}), 6, BadVertex(6, 6)},
      // every structural check runs before the vertex numbers are looked at
      {List({M(0), -1, M(1), 0, M(4), M(7), M(9), M(9)}), 1, RunLength(2)},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    FaceList out;
    // Leftover content goes in first, so the emptiness check below proves that a failed decode
    // clears the output.
    out.faces.push_back({1, 0});
    out.vertices.push_back(0);
    const auto decoded = DecodeFaceList(c.entries, c.points, out);
    // Must come before error(), which may be read only when decoding failed.
    ASSERT_FALSE(decoded) << i;
    EXPECT_EQ(decoded.error(), c.failure) << i;
    EXPECT_TRUE(out.faces.empty() && out.vertices.empty()) << i;
  }
}

TEST(DecodeFaceList, FaceLimitIsCheckedBeforeAnyVertex) {
  // Builds points single-vertex faces plus polygons one-vertex polygons, so the face total is the
  // sum of the two.
  auto list = [](size_t points, size_t polygons, int32_t vertex) {
    std::vector<CObIndex> e = {{0, 1}};
    e.insert(e.end(), points, CObIndex{vertex, 0});
    for (int32_t code : {1, 4, 7, 9}) e.push_back({code, 1});
    for (size_t i = 0; i < polygons; ++i) {
      e.push_back({vertex, 0});
      e.push_back({9, 1});
    }
    e.push_back({9, 1});
    return e;
  };
  FaceList out;
  // 32766 + 1 = 32767 faces is the most accepted. Below, 32767 + 1 goes one over, and 32768 faces
  // of vertex -1 must report the count, not the vertex.
  EXPECT_TRUE(DecodeFaceList(list(32766, 1, 0), 1, out));
  EXPECT_EQ(out.faces.size(), 32767u);
  for (const auto& entries : {list(32767, 1, 0), list(32768, 0, -1)}) {  // too many; and invalid vertices
    const auto decoded = DecodeFaceList(entries, 1, out);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), kTooManyFaces);
  }
}

}  // namespace
}  // namespace nahtstein
