/*
 * Tests DecodeFaceList, which turns a flat list of vertex and marker entries into faces. The
 * marker codes 0, 1, 4 and 7 open runs of faces with one, two, three and four vertices; the first
 * 9 opens the polygons, each polygon is closed by a 9 of its own, and one more 9 ends the list.
 * The tests go from valid lists to broken ones to the face limit, checking the result, the faces
 * and the messages.
 */
#include "format/face_list.h"

#include <gtest/gtest.h>

#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::RecordingMessages;

// A list written as in the face tables: M(code) is the marker entry (code, 1), a plain
// number a vertex entry.
struct E {
  CObIndex entry;
  E(int32_t vertex) : entry{vertex, 0} {}  // NOLINT: a number is a vertex entry
  E(int32_t value, int32_t marker) : entry{value, marker} {}
};
E M(int32_t code) { return E(code, 1); }

// The element type is E, so plain numbers and M(...) mix in one brace list through E's implicit
// constructor.
std::vector<CObIndex> List(std::initializer_list<E> es) {
  std::vector<CObIndex> out;
  for (const E& e : es) out.push_back(e.entry);
  return out;
}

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
  // In the case with every group, 0, 1, 2, 3 after M(1) splits into {0, 1} and {2, 3}, while 7, 6
  // after M(0) gives two faces. Only the low 16 bits of a number count, so 0x10005 is vertex 5.
  // With 6 points, 0 to 5 are valid.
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
    RecordingMessages msgs;
    FaceList out;
    EXPECT_TRUE(DecodeFaceList(c.entries, c.points, out, msgs)) << c.what;
    EXPECT_EQ(Faces(out), c.faces) << c.what;
    EXPECT_TRUE(msgs.all.empty()) << c.what;
  }
}

TEST(DecodeFaceList, BrokenListsGiveTheirMessage) {
  struct Case {
    std::vector<CObIndex> entries;
    int32_t points;
    std::string message;
  };
  // A run must divide evenly by its group's vertex count: three entries after M(1) give the
  // "2-Vert" message, four after M(4) the "3-Vert" one. Cut to a signed 16-bit number, both 0xFFFF
  // and 0x7FFFFFFF are -1, which the message shows before the point count 6.
  const std::vector<Case> cases = {
      {{}, 0, "Vert(0,1) nicht gefunden!\n"},
      {List({E(0, 2), M(1), M(4), M(7), M(9), M(9)}), 0, "Vert(0,1) nicht gefunden!\n"},
      {List({M(0)}), 0, "Vert(1,1) nicht gefunden!\n"},
      // marker 2 ends a run but never matches a group marker
      {List({M(0), 0, E(1, 2), M(4), M(7), M(9), M(9)}), 1, "Vert(1,1) nicht gefunden!\n"},
      {List({M(0), M(1), 0, 1, 2, M(4), M(7), M(9), M(9)}), 3, "2-Vert nicht OK!\n"},
      {List({M(0), M(1), M(7), M(9), M(9)}), 0, "Vert(4,1) nicht gefunden!\n"},
      {List({M(0), M(1), M(4), 0, 1, 2, 3, M(7), M(9), M(9)}), 4, "3-Vert nicht OK!\n"},
      {List({M(0), M(1), M(4), E(7, 2), M(9), M(9)}), 0, "Vert(7,1) nicht gefunden!\n"},
      {List({M(0), M(1), M(4), M(7), 0, 1, 2, M(9), M(9)}), 3, "4-Vert nicht OK!\n"},
      {List({M(0), M(1), M(4), M(7), E(9, 2)}), 0, "Vert(9,1) nicht gefunden!\n"},
      {List({M(0), M(1), M(4), M(7)}), 0, "Vert(9,1) nicht gefunden!\n"},
      {List({M(0), M(1), M(4), M(7), M(9), 0, 1}), 2, "Vert(9,1) nicht gefunden!\n"},  // polygon not closed
      {List({M(0), M(1), M(4), M(7), M(9), 0, 1, M(4), M(9)}), 2, "Vert(9,1) nicht gefunden!\n"},
      {List({M(0), M(1), M(4), M(7), M(9), 0, 1, 2, M(9)}), 3, "Ende-Vert(9,1) nicht gefunden!\n"},
      {List({M(0), M(1), M(4), M(7), M(9), M(7)}), 0, "Ende-Vert(9,1) nicht gefunden!\n"},
      {List({M(0), 0xFFFF, M(1), M(4), M(7), M(9), M(9)}), 6, "Falscher Punkt: -1, 6!\n"},
      {List({M(0), 0x7FFFFFFF, M(1), M(4), M(7), M(9), M(9)}), 6, "Falscher Punkt: -1, 6!\n"},
      {List({M(0), M(1), M(4), 0, 1, 6, M(7), M(9), M(9)}), 6, "Falscher Punkt: 6, 6!\n"},
      // every structural check runs before the vertex numbers are looked at
      {List({M(0), -1, M(1), 0, M(4), M(7), M(9), M(9)}), 1, "2-Vert nicht OK!\n"},
  };
  for (const auto& c : cases) {
    RecordingMessages msgs;
    FaceList out;
    // Stands for leftovers of an earlier call; a failed decode must clear them, so that no caller
    // finds old faces in the output.
    out.faces.push_back({1, 0});
    out.vertices.push_back(0);
    EXPECT_FALSE(DecodeFaceList(c.entries, c.points, out, msgs)) << c.message;
    // Exactly one warning is expected, so decoding has to stop at the first problem it reports.
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{c.message});
    EXPECT_TRUE(out.faces.empty() && out.vertices.empty()) << c.message;
  }
}

TEST(DecodeFaceList, FaceLimitIsCheckedBeforeAnyVertex) {
  // The face count is points + polygons, as each of them has a single vertex. The last code in the
  // loop, 9, opens the polygon part; each polygon brings its own closing 9, and the final one ends
  // the list.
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
  RecordingMessages msgs;
  FaceList out;
  // 32766 + 1 = 32767 faces, the maximum of a signed 16-bit number, is still accepted; one more
  // fails.
  EXPECT_TRUE(DecodeFaceList(list(32766, 1, 0), 1, out, msgs));
  EXPECT_EQ(out.faces.size(), 32767u);
  EXPECT_FALSE(DecodeFaceList(list(32767, 1, 0), 1, out, msgs));
  EXPECT_FALSE(DecodeFaceList(list(32768, 0, -1), 1, out, msgs));  // too many, and invalid vertices
  // The accepted list adds no message, and the list with vertex -1 reports only its face count.
  EXPECT_EQ(msgs.Warnings(), (std::vector<std::string>{"Anzahl Flaechen nicht OK!\n", "Anzahl Flaechen nicht OK!\n"}));
}

}  // namespace
}  // namespace nahtstein
