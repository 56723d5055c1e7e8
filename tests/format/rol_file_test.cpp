/*
 * Builds .rol files in memory from a RolSpec, reads them back through ReadRolBytes and compares
 * the models, the data block and the failure with what was put in. BuildRol also returns marks,
 * byte offsets by name, so that a test can overwrite one u16 at a known place and expect one
 * particular RolFailure. The three models come before the data block, so a model that fails also
 * changes where the block is read from. RecordingMessages keeps its entries between reads, so
 * tests that read again after a failure clear it before expecting it to be empty. Only the last
 * test goes through the file system.
 */
#include "format/rol_file.h"

#include <gtest/gtest.h>

#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/rol_builder.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::BuildRol;
using test::BuiltRol;
using test::MakePart;
using test::RecordingMessages;
using test::RolFaces;
using test::RolSpec;

constexpr const char* kPath = "/ubek/Rollmaterial/Lok.rol";

// The name and path are handed in beside the bytes: "Lok" must come back as the name of each
// model, and kPath as rol.path.
RolFile Read(const std::vector<uint8_t>& bytes, RecordingMessages& msgs) {
  return ReadRolBytes(bytes, "Lok", kPath, msgs);
}

using Kind = RolFailure::Kind;

// Expected failure of a check that is known by its code. Kinds without a code, such as the
// separators, are constructed directly in the tests.
RolFailure Format(std::string_view code) {
  RolFailure f(Kind::kFormat);
  f.code = code;
  return f;
}

// The failure of a file that was read to its end and has no bytes after its data block.
std::optional<RolFailure> FailureOf(const RolFile& rol) {
  // A fatal ASSERT cannot stand here, because gtest allows it only in functions that return void.
  EXPECT_FALSE(rol.trailingBytes);
  return rol.failure;
}

// The values show mistakes of sign and width: -160 must come back signed, and 0xDEADBEEF needs all
// 32 bits of its field.
RolData SomeData() {
  RolData d;
  d.wheelbase = 1250, d.overhangFront = 175, d.overhangRear = -160;
  d.name = "BR 50";
  d.unusedA = 0xDEADBEEF, d.unusedB = 7;
  d.driveCoef = 0.5f, d.brakeCoef = 0.125f, d.frictionCoef = 0.0125f;
  d.mass = 40;
  return d;
}

// Model 1 declares with parts of 3 and 5 points and 10 and 12 index entries; models 2
// and 3 refer to its classes.
RolSpec Locomotive() {
  // The point and entry counts of model 1 decide the tag numbers, so changing them also changes
  // the 0x800E and 0x8027 that the tests below expect.
  RolSpec s;
  s.models[0].headerA = {0x1122334455667788u, 2, 3};
  s.models[0].headerB = {4, 5, 0xFFFFFFFFu};
  s.models[0].parts = {MakePart(3, {.points = {0}, .triangles = {{0, 1, 2}}}, 2, 1),
                       MakePart(5, {.lines = {{3, 4}}, .quads = {{0, 1, 2, 3}}}, 3, 20)};
  s.models[1].parts = {MakePart(2, {.lines = {{0, 1}}}, 2, 40), MakePart(4, {.polygons = {{0, 1, 2, 3}}}, 2, 50)};
  s.models[2].parts = {MakePart(1, {.points = {0}}, 1, 60)};
  s.data = SomeData();
  return s;
}

TEST(ReadRolFile, ReadsModelsAndDataBlockAsStored) {
  const RolSpec spec = Locomotive();
  // The tag sums below rest on 10 and 12 entries, so the test stops here if MakePart turns the
  // faces into another number.
  ASSERT_EQ(spec.models[0].parts[0].entries.size(), 10u);
  ASSERT_EQ(spec.models[0].parts[1].entries.size(), 12u);
  const BuiltRol built = BuildRol(spec);
  // The numbering: 0x8004 + (3 + 1) + (5 + 1), then + 1 + (10 + 1) + (12 + 1).
  EXPECT_EQ(built.indexTag, 0x800E);
  EXPECT_EQ(built.formatTag, 0x8027);

  RecordingMessages msgs;
  const RolFile rol = Read(built.bytes, msgs);
  EXPECT_TRUE(msgs.all.empty());
  ASSERT_TRUE(rol.complete());
  for (size_t m = 0; m < 3; ++m) {
    const ModelMesh& model = rol.models[m];
    EXPECT_TRUE(model.loaded);
    EXPECT_EQ(model.name, "Lok");
    EXPECT_EQ(model.headerA, spec.models[m].headerA);
    EXPECT_EQ(model.headerB, spec.models[m].headerB);
    ASSERT_EQ(model.parts.size(), spec.models[m].parts.size());
    for (size_t i = 0; i < model.parts.size(); ++i) {
      EXPECT_EQ(model.parts[i].points, spec.models[m].parts[i].points) << m << " " << i;
      EXPECT_EQ(model.parts[i].formats, spec.models[m].parts[i].formats) << m << " " << i;
    }
  }
  // Part 1 was given a line and a quad. The quad is the second face, and its four points must come
  // back in the order they were given.
  const auto& faces = rol.models[0].parts[1].faces;
  ASSERT_EQ(faces.faces.size(), 2u);
  EXPECT_EQ(std::vector<int16_t>(faces.VerticesOf(faces.faces[1]).begin(), faces.VerticesOf(faces.faces[1]).end()),
            (std::vector<int16_t>{0, 1, 2, 3}));
  const RolData& d = rol.data;
  EXPECT_EQ(d.wheelbase, 1250);
  EXPECT_EQ(d.overhangFront, 175);
  EXPECT_EQ(d.overhangRear, -160);
  EXPECT_EQ(d.name, "BR 50");
  EXPECT_EQ(d.unusedA, 0xDEADBEEF);
  EXPECT_EQ(d.driveCoef, 0.5f);
  EXPECT_EQ(d.unusedB, 7u);
  EXPECT_EQ(d.brakeCoef, 0.125f);
  EXPECT_EQ(d.frictionCoef, 0.0125f);
  EXPECT_EQ(d.mass, 40);
}

TEST(ReadRolFile, ModelsWithoutPartsDeclareNothing) {
  // Three models of P = 0 (46 bytes each) and a block with L = 0 (37 bytes).
  RolSpec empty;
  const BuiltRol three = BuildRol(empty);
  ASSERT_EQ(three.bytes.size(), 3 * 46 + 37u);
  RecordingMessages msgs;
  RolFile rol = Read(three.bytes, msgs);
  EXPECT_TRUE(rol.complete());
  EXPECT_EQ(rol.data.name, "");
  EXPECT_TRUE(msgs.all.empty());

  // Model 1 without parts: model 2 declares, model 3 refers to model 2's tags.
  RolSpec s = Locomotive();
  s.models[0].parts.clear();
  const BuiltRol built = BuildRol(s);
  // Model 1 uses up no numbers, so counting starts at 0x8004 with model 2's lists of 2 and 4
  // points: (2 + 1) + (4 + 1) gives 0x800C.
  EXPECT_EQ(built.indexTag, 0x8004 + 3 + 5);
  EXPECT_EQ(built.bytes[built.marks.at("m2.p0.points")], 0xFF);  // the new-class record
  rol = Read(built.bytes, msgs);
  EXPECT_TRUE(rol.complete());
  EXPECT_TRUE(msgs.all.empty());
  EXPECT_EQ(rol.models[1].parts.size(), 2u);
}

TEST(ReadRolFile, PartWithoutPointsHasNoElementTag) {
  RolSpec s;
  // Model 2 gets the same parts as model 1 and is the one measured below: its classes are already
  // declared, so its lists hold tags without class names.
  for (int m : {0, 1})
    s.models[m].parts = {MakePart(2, {.lines = {{0, 1}}}, 1), MakePart(0, {}, 1), MakePart(1, {.points = {0}}, 2)};
  const BuiltRol built = BuildRol(s);
  // list tag, count 0, and at once the next part's list tag
  const size_t p1 = built.marks.at("m2.p1.points");
  // The 4 bytes are the u16 list tag and the u16 count. A reader that wanted an element tag after
  // a count of 0 would take the next part's list tag for it and lose its place.
  EXPECT_EQ(built.marks.at("m2.p2.points"), p1 + 4);
  RecordingMessages msgs;
  const RolFile rol = Read(built.bytes, msgs);
  EXPECT_TRUE(rol.complete());
  EXPECT_TRUE(msgs.all.empty());
  EXPECT_TRUE(rol.models[1].parts[1].points.empty());
}

TEST(ReadRolFile, WideFormatSeparators) {
  RolSpec s = Locomotive();
  s.models[0].wide = true;
  s.models[1].wide = true;
  const BuiltRol built = BuildRol(s);
  RecordingMessages msgs;
  EXPECT_TRUE(Read(built.bytes, msgs).complete());
  EXPECT_TRUE(msgs.all.empty());

  // Once wide mode is on, a separator is three u16 whose second is checked only after
  // 0x7FFF, and the tag in front of a later part's records is a u16 and 4 unchecked bytes.
  std::vector<uint8_t> loose = built.bytes;
  // Skips the list tag and count (4 bytes), the wide tag in front of the records (6) and the first
  // record (48).
  const size_t second = built.marks.at("m1.p1.formats") + 4 + 6 + 48;  // part 1's first separator
  test::PatchU16(loose, second, 0x4444);
  test::PatchU16(loose, second + 2, 0x5555);
  const size_t tag = built.marks.at("m1.p1.formats") + 4;
  // Three words overwrite all 6 bytes of the wide tag, so the read below also shows that its first
  // u16 may hold another value.
  for (size_t i = 0; i < 6; i += 2) test::PatchU16(loose, tag + i, 0x1234);
  EXPECT_TRUE(Read(loose, msgs).complete());
  EXPECT_TRUE(msgs.all.empty());

  msgs.clear();
  std::vector<uint8_t> wrongLow = built.bytes;
  // This separator does start with 0x7FFF, so its second word is checked and the change must be
  // noticed, unlike the 0x5555 above.
  test::PatchU16(wrongLow, built.marks.at("m1.formatSep") + 2, 0xDD7E);
  EXPECT_EQ(Read(wrongLow, msgs).failure, RolFailure(Kind::kFormatSeparator, 0x8027));

  // Wide mode ends with its model: model 3 uses plain separators again.
  s.models[2].wide = false;
  // The first part has two format records so that a separator stands between them; with a single
  // record there would be none to read in plain form.
  s.models[2].parts = {MakePart(1, {.points = {0}}, 2, 60), MakePart(1, {.points = {0}}, 1, 61)};
  msgs.clear();
  EXPECT_TRUE(Read(BuildRol(s).bytes, msgs).complete());
  EXPECT_TRUE(msgs.all.empty());
}

// One u16 of the locomotive changed at a time, and the check that fails first.
TEST(ReadRolFile, EachCheckSaysWhichItIs) {
  RolSpec s = Locomotive();
  s.models[2].parts.clear();  // model 3 without parts
  const BuiltRol built = BuildRol(s);
  struct Case {
    const char* mark;
    size_t offset;
    RolFailure failure;
  };
  // Offsets count bytes from the mark. At m1.p0.points the list class takes 2 (0xFFFF) + 2
  // (schema) + 2 (name length) + 8 (name), and the count 2 more, so the element class starts at 16
  // and its name length is at 20. A code names the check, not the place: "13" stands for an index
  // list as well as for format lists.
  const std::vector<Case> cases = {
      {"m1", 2, Format("1")},
      {"m1", 40, Format("3")},
      {"m3", 42, Format("3")},
      {"m3", 44, Format("3")},
      {"m1.p0.points", 0, Format("4")},
      {"m1.p0.points", 2, Format("4")},  // schema
      {"m1.p0.points", 4, Format("6")},  // name length
      {"m1.p0.points", 16, Format("7")},
      {"m1.p0.points", 20, Format("8")},
      {"m2.p0.points", 0, Format("6")},
      {"m2.p0.points", 4, Format("6")},
      {"m1.pointSep", 0, RolFailure(Kind::kPointSeparator)},
      {"m1.p1.points", 0, Format("9a")},
      {"m1.p1.points", 4, Format("9b")},
      {"m1.indexCount", 0, Format("9c")},
      {"m1.p0.index", 0, Format("10")},
      {"m1.p0.index", 4, Format("13")},
      {"m1.p0.index", 8, Format("14")},
      {"m2.p0.index", 4, Format("11")},
      {"m1.indexSep", 0, RolFailure(Kind::kIndexSeparator, 0x800E)},
      {"m2.indexSep", 0, RolFailure(Kind::kIndexSeparator, 0x800E)},
      {"m1.p1.index", 0, Format("15a")},
      {"m1.p1.index", 4, Format("15b")},
      {"m1.formatCount", 0, Format("16")},
      {"m1.p0.formats", 0, Format("10")},
      {"m2.p0.formats", 0, Format("12")},
      {"m1.p0.formats", 4, Format("13")},
      {"m1.p0.formats", 10, Format("14")},
      {"m2.p0.formats", 4, Format("13")},
      {"m1.formatSep", 0, RolFailure(Kind::kFormatSeparator, 0x8027)},
      {"m1.p1.formats", 0, Format("17a")},
      {"m1.p1.formats", 4, RolFailure(Kind::kPartTag, 0)},
      {"m2.p1.formats", 4, RolFailure(Kind::kPartTag, 0)},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = built.bytes;
    const size_t at = built.marks.at(c.mark) + c.offset;
    // Reads the u16 low byte first, adds 0x10 and lets the cast drop the carry: 0xFFFF becomes
    // 0x000F. The stored value therefore changes in each case, whatever it was.
    test::PatchU16(bytes, at, static_cast<uint16_t>(bytes[at] + (bytes[at + 1] << 8) + 0x10));
    RecordingMessages msgs;
    const RolFile rol = Read(bytes, msgs);
    EXPECT_EQ(rol.failure, c.failure) << c.mark << "+" << c.offset;
  }
}

TEST(ReadRolFile, FailedModelStillReadsTheBlockAndTestsTheEnd) {
  const BuiltRol built = BuildRol(Locomotive());
  std::vector<uint8_t> bytes = built.bytes;
  // Diagnostics print tags as signed 16-bit numbers: the 0x8002 written here appears as -32766,
  // beside -32767, which is 0x8001.
  test::PatchU16(bytes, built.marks.at("m2.p0.formats"), 0x8002);
  RecordingMessages msgs;
  const RolFile rol = Read(bytes, msgs);
  EXPECT_FALSE(rol.complete());
  EXPECT_TRUE(rol.models[0].loaded);
  EXPECT_FALSE(rol.models[1].loaded);
  EXPECT_FALSE(rol.models[2].loaded);
  // The diagnostic line of the failed check; the check, and the bytes that the end test
  // finds after the block read from where the model stopped.
  EXPECT_EQ(msgs.all, (std::vector<test::Recorded>{{test::Recorded::kDiagnostic, "I: -32766 S: -32767\n"}}));
  EXPECT_EQ(rol.failure, Format("12"));
  EXPECT_TRUE(rol.trailingBytes);
}

// Extra bytes are no failure: complete() stays true and the flag alone tells of them.
TEST(ReadRolFile, TrailingByteIsToldAndKeepsTheValues) {
  std::vector<uint8_t> bytes = BuildRol(Locomotive()).bytes;
  bytes.push_back(0);
  RecordingMessages msgs;
  const RolFile rol = Read(bytes, msgs);
  EXPECT_TRUE(rol.complete());
  EXPECT_EQ(rol.data.mass, 40);
  EXPECT_TRUE(rol.trailingBytes);
  EXPECT_EQ(rol.path, kPath);
}

TEST(ReadRolFile, EveryPrefixSaysWhereTheFileEnds) {
  RolSpec s = Locomotive();
  s.models[1].wide = true;
  const BuiltRol built = BuildRol(s);
  // A prefix that ends exactly at the "data" mark holds three whole models and no byte of the
  // block, so it already counts as a cut data block. The full length is left out, as it would
  // succeed.
  for (size_t n = 0; n < built.bytes.size(); ++n) {
    RecordingMessages msgs;
    const RolFile rol = Read(std::vector<uint8_t>(built.bytes.begin(), built.bytes.begin() + n), msgs);
    ASSERT_EQ(FailureOf(rol), RolFailure(n < built.marks.at("data") ? Kind::kModelCutShort : Kind::kDataCutShort)) << n;
    ASSERT_TRUE(msgs.all.empty()) << n;
  }
}

TEST(ReadRolFile, ClaimedCountsCostNothingUntilRead) {
  // 65535 parts of 32767 points claimed in a file of about 100 bytes.
  test::Bytes b;
  // The part count is written at offset 0 and again at offset 40, where a differing value fails
  // check "3" before any part is read.
  b.u16(65535).u16(0).zeros(36).u16(65535);
  b.u16(0xFFFF).u16(0).u16(8).raw({'C', 'O', 'b', 'A', 'r', 'r', 'a', 'y'}).u16(32767);
  b.u16(0xFFFF).u16(0).u16(8).raw({'C', 'O', 'b', 'P', 'u', 'n', 'k', 't'});
  b.zeros(100 - b.b.size());
  RecordingMessages msgs;
  const RolFile rol = Read(b.b, msgs);
  EXPECT_EQ(FailureOf(rol), RolFailure(Kind::kModelCutShort));
  ASSERT_LE(rol.models[0].parts.size(), 1u);
  // Storage reserved from the claimed 32767 points would show in the capacity, even though the
  // read fails.
  EXPECT_LE(rol.models[0].parts[0].points.capacity(), 2u);
}

TEST(ReadRolFile, PointCountAbove32767FailsTheModel) {
  RolSpec s = Locomotive();
  s.models[0].parts[0] = MakePart(32768, {.points = {0}}, 1);
  RecordingMessages msgs;
  const RolFile rol = Read(BuildRol(s).bytes, msgs);
  EXPECT_EQ(rol.failure, RolFailure(Kind::kTooManyPoints, 32768));

  // The largest allowed count, with a face on its last point: 32766 still fits the int16_t in
  // which faces hold their vertices.
  s.models[0].parts[0] = MakePart(32767, {.points = {32766}}, 1);
  msgs.clear();
  EXPECT_TRUE(Read(BuildRol(s).bytes, msgs).complete());
}

TEST(ReadRolFile, FaceListErrorFailsTheModel) {
  RolSpec s = Locomotive();
  // Only a value changes, not the number of entries, so the tags still agree and the fault shows
  // up when the faces are made from the entries.
  s.models[1].parts[1].entries[5].value = 4;  // point 4 of a part of 4 points
  RecordingMessages msgs;
  const RolFile rol = Read(BuildRol(s).bytes, msgs);
  EXPECT_FALSE(rol.models[1].loaded);
  RolFailure faces(Kind::kFaces);
  faces.face = {FaceFailure::Kind::kBadVertex, 4, 4};
  EXPECT_EQ(rol.failure, faces);
}

TEST(ReadRolFile, FileThatCannotBeOpened) {
  test::TempDir dir;
  RecordingMessages msgs;
  // A missing file and a folder give the same failure kind and differ only in the open fault.
  for (const auto& [path, why] :
       {std::pair{dir / "fehlt.rol", OpenFault::kNotFound}, std::pair{dir.path(), OpenFault::kFolder}}) {
    const RolFile rol = ReadRolFile(path, msgs);
    ASSERT_TRUE(rol.failure);
    EXPECT_EQ(rol.failure->kind, Kind::kCantOpen);
    EXPECT_EQ(rol.failure->open.fault, why);
    EXPECT_EQ(rol.path, path.string());
  }
  EXPECT_TRUE(msgs.all.empty());
  test::WriteBytes(dir / "Lok.rol", BuildRol(Locomotive()).bytes);
  msgs.clear();
  const RolFile rol = ReadRolFile(dir / "Lok.rol", msgs);
  EXPECT_TRUE(rol.complete());
  // No name is passed to ReadRolFile, so "Lok" has to come from the file name without its
  // extension.
  EXPECT_EQ(rol.models[2].name, "Lok");
}

}  // namespace
}  // namespace nahtstein
