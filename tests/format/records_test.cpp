// Placed models, vehicles, cameras and the properties block against their byte tables.
#include <gtest/gtest.h>

#include "format/byte_stream.h"
#include "format/immo_rec.h"
#include "format/kamera_rec.h"
#include "format/roll_rec.h"
#include "support/host_dir.h"
#include "support/ini_file.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

#include <fstream>

namespace nahtstein {
namespace {

using test::Bytes;
using test::RawRoll;
using test::RecordingMessages;

// Gives models that HasDllModel accepts one fixed block length and the others 0, so these tests
// need no sheet files.
class FixedSheets final : public RollDataSheets {
 public:
  explicit FixedSheets(int16_t n) : n_(n) {}
  int16_t ExtraLengthFor(const std::string& rolFile) override { return HasDllModel(rolFile) ? n_ : 0; }

 private:
  int16_t n_;
};

// The size adds up as id 2, name 5 (length byte and four letters), position 12, direction 12, the
// name again 5, and 8 for the last two i32.
TEST(ImmoRec, FileFormNegatesDirectionY) {
  ImmoRec m = test::MakeImmo(3, "Haus", {1, 2, 3}, {1, 0, 0});
  ByteWriter w;
  WriteImmo(m, w);
  EXPECT_EQ(w.size(), 44u);

  m.dir = {0.5f, 0.5f, 0};
  ByteWriter w2;
  WriteImmo(m, w2);
  const auto out = w2.bytes();
  Bytes expected;
  expected.u16(3).str8("Haus").i32(1).i32(2).i32(3).f32(0.5f).f32(-0.5f).f32(0).str8("Haus").i32(500).i32(300);
  EXPECT_EQ(out, expected.b);

  RecordingMessages msgs;
  ByteReader r(out, msgs);
  ImmoRec back;
  ASSERT_TRUE(ReadImmo(back, r));
  EXPECT_EQ(back.dir, m.dir);
  EXPECT_EQ(back.length, 500);
}

TEST(ImmoRec, NameCheckIsCaseSensitive) {
  const auto data = Bytes().u16(1).str8("Haus").i32(0).i32(0).i32(0).f32(1).f32(0).f32(0).str8("HAUS").i32(0).i32(0).b;
  RecordingMessages msgs;
  ByteReader r(data, msgs);
  ImmoRec m;
  EXPECT_FALSE(ReadImmo(m, r));
}

TEST(ImmoRec, SameImmoRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ImmoRec a = test::MakeImmo(1, "Haus", {10, 20, 30}, {1, 0, 0});
  // Each variant gets a new id and length before its own change, so a true result also shows that
  // SameImmo ignores these two.
  auto with = [&](auto change) {
    ImmoRec b = a;
    b.id = 9;
    b.length = 1;
    change(b);
    return SameImmo(a, b);
  };
  EXPECT_TRUE(with([](ImmoRec& b) { b.name = "HAUS"; }));
  EXPECT_TRUE(with([](ImmoRec& b) { b.dir.y = -0.0f; }));
  // A plain == on the components would fail here, since NaN is unequal to everything, itself
  // included.
  EXPECT_TRUE(with([&](ImmoRec& b) { b.dir.x = nan; }));
  EXPECT_FALSE(with([](ImmoRec& b) { b.pos.z = 31; }));
  EXPECT_FALSE(with([](ImmoRec& b) { b.dir.x = 0.99f; }));
  EXPECT_FALSE(with([](ImmoRec& b) { b.name = "H\xC4US"; }));  // only ASCII letters fold
}

// As for track elements: a byte changed anywhere in a placed model fails the record (the
// name's second copy is compared) or is read into the field it belongs to.
TEST(ImmoRec, EveryByteIsReadOrCheckedAgainstItsFirstCopy) {
  ImmoRec m = test::MakeImmo(3, "Haus", {100, -200, 30}, {0.6f, -0.8f, 0});
  Bytes table;
  test::AppendImmo(table, m);
  for (size_t at = 0; at < table.b.size(); ++at) {
    SCOPED_TRACE(at);
    auto bytes = table.b;
    bytes[at] ^= 0x01;
    RecordingMessages msgs;
    ByteReader r(bytes, msgs);
    ImmoRec back;
    if (!ReadImmo(back, r) || r.eof()) continue;
    EXPECT_EQ(r.remaining(), 0u);
    ByteWriter w;
    WriteImmo(back, w);
    EXPECT_EQ(w.bytes(), bytes);
  }
}

RawRoll Vehicle() {
  RawRoll r;
  r.id = 4;
  r.rolFile = "Wagen.rol";
  r.name = "G";
  r.wheelbase = 10, r.overhangFront = 2, r.totalLength = 15;
  r.mass = 1;
  r.rearId = 7, r.rearSide = 1;
  r.coupled = 1;
  return r;
}

// The record stores the total length, not the rear overhang: ReadRoll derives 15 - 10 - 2 = 3, and
// WriteRoll must add the three up to 15 again for the bytes to match.
TEST(RollRec, DerivedValuesAndCouplingByte) {
  Bytes table;
  test::AppendRoll(table, Vehicle());
  RecordingMessages msgs;
  FixedSheets none(0);
  ByteReader r(table.b, msgs);
  RollRec v;
  ASSERT_TRUE(ReadRoll(v, r, none));
  EXPECT_EQ(v.overhangRear, 3.0f);
  EXPECT_EQ(v.rearId, 7);

  ByteWriter w;
  WriteRoll(v, w);
  EXPECT_EQ(w.bytes(), table.b);  // total length 15, coupled byte 1 twice
}

// A vehicle made or changed in memory: the coupled byte, stored twice, is 1 when either
// side is coupled.
TEST(RollRec, CoupledByteSaysWhetherEitherSideIsCoupled) {
  const struct {
    uint16_t front, rear;
    uint8_t coupled;
  } cases[] = {{0, 0, 0}, {0, 7, 1}, {7, 0, 1}, {7, 8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.front << " " << c.rear);
    RollRec v;
    v.id = 4;
    v.rolFile = "Wagen.rol";
    v.name = "G";
    v.wheelbase = 10, v.overhangFront = 2, v.overhangRear = 3;
    v.mass = 1;
    v.frontId = c.front, v.frontSide = 1;
    v.rearId = c.rear, v.rearSide = 2;
    ByteWriter w;
    WriteRoll(v, w);
    RawRoll raw = Vehicle();
    raw.frontId = c.front, raw.frontSide = 1;
    raw.rearId = c.rear, raw.rearSide = 2;
    raw.coupled = c.coupled;
    Bytes expected;
    test::AppendRoll(expected, raw);
    EXPECT_EQ(w.bytes(), expected.b);
  }
}

// Friction and drive force are stored per unit of mass, so a mass of 0 cannot be the divisor.
// WriteRoll also changes it to 1 in the record it is given, not just in the bytes.
TEST(RollRec, MassZeroIsWrittenAsOne) {
  RollRec v;
  v.id = 1;
  v.rolFile = "a.rol";
  v.friction = 0.5f;
  v.driveForce = 2.0f;
  ByteWriter w;
  WriteRoll(v, w);
  EXPECT_EQ(v.mass, 1);
  Bytes expected;
  RawRoll raw;
  raw.id = 1, raw.rolFile = "a.rol", raw.name = "";
  raw.wheelbase = 0, raw.overhangFront = 0, raw.totalLength = 0;
  // 0.1f widened to double is not the double 0.1, and the last bit of the stored float may depend
  // on that. The results are about 0.05 and 0.02.
  raw.frictionPerMass = static_cast<float>(0.5 / 1 * double{0.1f});
  raw.drivePerMass = static_cast<float>(2.0 / 1 * double{0.01f});
  raw.mass = 1;
  test::AppendRoll(expected, raw);
  EXPECT_EQ(w.bytes(), expected.b);
}

// The reader takes the block's length from the sheets object, not from the record: the same bytes
// that read well with 12 put the later fields in the wrong place with 0.
TEST(RollRec, DllModelCarriesTheDataSheetBlock) {
  RawRoll raw = Vehicle();
  raw.rolFile = "Elektro\\Lok.DLL";
  raw.extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Bytes table;
  test::AppendRoll(table, raw);

  RecordingMessages msgs;
  FixedSheets twelve(12);
  ByteReader r(table.b, msgs);
  RollRec v;
  ASSERT_TRUE(ReadRoll(v, r, twelve));
  EXPECT_EQ(v.extraData, raw.extra);
  ByteWriter w;
  WriteRoll(v, w);
  EXPECT_EQ(w.bytes(), table.b);

  // Without its sheet the id check runs into the block and the record fails.
  FixedSheets none(0);
  ByteReader r2(table.b, msgs);
  RollRec v2;
  EXPECT_FALSE(ReadRoll(v2, r2, none));
}

// A vehicle's id, model file and coupled byte are stored twice, with a zero byte between:
// a byte changed in any copy fails the record, and a byte changed elsewhere is read and
// written back as it is (the values the writer derives keep their stored bits while the
// record's values are those read).
TEST(RollRec, EveryByteIsReadOrCheckedAgainstItsFirstCopy) {
  RawRoll raw = Vehicle();
  raw.rolFile = "Elektro\\Lok.DLL";
  raw.extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  raw.stateValue = 1, raw.stateFlag = 1;
  raw.mass = 20, raw.frictionPerMass = 0.01f, raw.drivePerMass = 0.02f, raw.auxBPerMass = 0.03f;
  Bytes table;
  test::AppendRoll(table, raw);
  FixedSheets twelve(12);
  for (size_t at = 0; at < table.b.size(); ++at) {
    SCOPED_TRACE(at);
    auto bytes = table.b;
    bytes[at] ^= 0x01;
    RecordingMessages msgs;
    ByteReader r(bytes, msgs);
    RollRec v;
    if (!ReadRoll(v, r, twelve) || r.eof()) continue;
    EXPECT_EQ(r.remaining(), 0u);
    ByteWriter w;
    WriteRoll(v, w);
    EXPECT_EQ(w.bytes(), bytes);
  }
}

// A model name from the layout picks the data sheet; it must not reach files outside the
// host folder, not through "..", nor by a NUL byte that would cut the path.
TEST(RollRec, DataSheetNameStaysInsideTheHostFolder) {
  test::TempDir dir;
  const auto sheets = dir.path() / "host" / "Rollmaterial" / std::filesystem::path(u8"Datenblätter");
  std::filesystem::create_directories(sheets);
  std::filesystem::create_directories(dir.path() / "outside");
  std::ofstream(sheets / "Lok.txt") << "[Ubek]\nZusLen=12\n";
  // The 34 differs from the 12 inside, so a lookup that left the folder would show in the result.
  // Three steps up from the sheet folder lead to the directory that holds "outside".
  std::ofstream(dir.path() / "outside" / "evil.txt") << "[Ubek]\nZusLen=34\n";
  SetHostInstallDirOption((dir.path() / "host").string());
  HostRollDataSheets host;
  EXPECT_EQ(host.ExtraLengthFor("Elektro\\LOK.dll"), 12);
  EXPECT_EQ(host.ExtraLengthFor("../../../outside/evil.dll"), 0);
  EXPECT_EQ(host.ExtraLengthFor("..\\..\\..\\outside\\evil.dll"), 0);  // the backslash form: base name "evil"
  static constexpr char kCut[] = "../../../outside/evil.txt\0.dll";
  static constexpr char kPasswd[] = "../../../../../../../../etc/passwd\0.dll";
  // The explicit length sizeof - 1 keeps the NUL inside the name and drops only the one that ends
  // the literal; built from the pointer alone, the string would stop at the inner NUL.
  EXPECT_EQ(host.ExtraLengthFor(std::string(kCut, sizeof kCut - 1)), 0);
  EXPECT_EQ(host.ExtraLengthFor(std::string(kPasswd, sizeof kPasswd - 1)), 0);
  SetHostInstallDirOption(std::nullopt);
}

// A sheet too large to be one is not read: it counts as missing and is reported once.
TEST(RollRec, DataSheetBeyondTheSizeLimitCountsAsMissing) {
  test::TempDir dir;
  const auto sheets = dir.path() / "Rollmaterial" / std::filesystem::path(u8"Datenblätter");
  std::filesystem::create_directories(sheets);
  std::ofstream(sheets / "Gross.txt") << "[Ubek]\nZusLen=12\n" << std::string(kMaxHostTextFileSize, '\n');
  SetHostInstallDirOption(dir.path().string());
  RecordingMessages msgs;
  HostRollDataSheets host(&msgs);
  EXPECT_EQ(host.ExtraLengthFor("Elektro\\Gross.dll"), 0);
  EXPECT_EQ(host.ExtraLengthFor("Diesel\\Gross.DLL"), 0);
  EXPECT_EQ(msgs.Diagnostics(), std::vector<std::string>{HostTextFileTooLargeMessage(sheets / "Gross.txt")});
  SetHostInstallDirOption(std::nullopt);
}

TEST(KameraRec, ViewDistance) {
  KameraRec down{{0, 0, -1}, {0, 0, 1000}, 0, 77};
  UpdateViewDistance(down);
  EXPECT_EQ(down.viewDistance, 77);  // computed 0 < 1: kept
  KameraRec slant{{1, 0, -1}, {0, 0, 1000}, 0, 77};
  UpdateViewDistance(slant);
  EXPECT_EQ(slant.viewDistance, 1000);
  KameraRec level{{1, 0, 0}, {0, 0, 1000}, 0, 77};
  UpdateViewDistance(level);
  EXPECT_EQ(level.viewDistance, 77);
  KameraRec far{{1, 0, -1e-9f}, {0, 0, 2000000000}, 0, 77};
  UpdateViewDistance(far);  // saturates instead of overflowing
  EXPECT_EQ(far.viewDistance, 2147483647);
  // Rounded to the nearest unit: 1001 / 2 = 500.5 gives 501, 2502 / 5 = 500.4 gives 500.
  KameraRec half{{1, 0, -2}, {0, 0, 1001}, 0, 77};
  UpdateViewDistance(half);
  EXPECT_EQ(half.viewDistance, 501);
  KameraRec below{{1, 0, -5}, {0, 0, 2502}, 0, 77};
  UpdateViewDistance(below);
  EXPECT_EQ(below.viewDistance, 500);
}

TEST(AnlageProps, EveryByteIsReadOrChecked) {
  AnlageProps p;
  p.tripleA = {1, 2, 3};
  p.tripleB = {4, 5, 6};
  p.data20[7] = 9;
  p.value = 0x01020304;
  Bytes table;
  test::AppendProps(table, p);
  for (size_t at = 0; at < table.b.size(); ++at) {
    SCOPED_TRACE(at);
    auto bytes = table.b;
    bytes[at] ^= 0x01;
    RecordingMessages msgs;
    ByteReader r(bytes, msgs);
    AnlageProps back;
    const bool ok = ReadProps(back, r).has_value();
    EXPECT_EQ(ok, at != 3 && at != 7);  // the two separators must be 0
    if (!ok) continue;
    ByteWriter w;
    WriteProps(back, w);
    EXPECT_EQ(w.bytes(), bytes);
  }
}

TEST(AnlageProps, SeparatorsAndShortBlock) {
  AnlageProps p;
  p.tripleA = {1, 2, 3};
  p.data20[19] = 9;
  p.value = 0x01020304;
  Bytes table;
  test::AppendProps(table, p);
  ASSERT_EQ(table.b.size(), 32u);
  ByteWriter w;
  WriteProps(p, w);
  EXPECT_EQ(w.bytes(), table.b);

  RecordingMessages msgs;
  auto bad = table.b;
  bad[3] = 1;
  ByteReader r(bad, msgs);
  AnlageProps q;
  const RecordRead separator = ReadProps(q, r);
  ASSERT_FALSE(separator);
  EXPECT_EQ(separator.error().kind, RecordFailure::Kind::kCheck);
  EXPECT_EQ(msgs.all, (std::vector<test::Recorded>{{test::Recorded::kDiagnostic, "I: 1 S: 0\n"}}));

  msgs.clear();
  const std::vector<uint8_t> cut(table.b.begin(), table.b.begin() + 20);
  ByteReader r2(cut, msgs);
  const RecordRead shortBlock = ReadProps(q, r2);
  ASSERT_FALSE(shortBlock);
  EXPECT_EQ(shortBlock.error().kind, RecordFailure::Kind::kShortBlock);
  EXPECT_TRUE(msgs.all.empty());
}

// Only a data block cut short is reported by the properties block itself; with all 20
// data bytes there, a missing value runs past the end, which the layout reports.
TEST(AnlageProps, OnlyAShortDataBlockIsReportedHere) {
  Bytes table;
  test::AppendProps(table, AnlageProps{});
  const struct {
    size_t kept;
    bool reported;
  } cases[] = {{8, true}, {8 + 19, true}, {8 + 20, false}, {8 + 20 + 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    RecordingMessages msgs;
    const std::vector<uint8_t> cut(table.b.begin(), table.b.begin() + static_cast<std::ptrdiff_t>(c.kept));
    ByteReader r(cut, msgs);
    AnlageProps p;
    const RecordRead read = ReadProps(p, r);
    EXPECT_EQ(read.has_value(), !c.reported);
    if (c.reported) {
      EXPECT_EQ(read.error().kind, RecordFailure::Kind::kShortBlock);
    }
    EXPECT_TRUE(r.eof());
    EXPECT_TRUE(msgs.all.empty());
  }
}

}  // namespace
}  // namespace nahtstein
