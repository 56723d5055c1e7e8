#include "document/anlage_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>

#include "geometry/track_shape.h"
#include "support/backup.h"
#include "support/host_dir.h"
#include "support/ini_file.h"
#include "support/paths.h"
#include "testkit/demo_files.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/same_bytes.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Bytes;
using test::LayoutSpec;
using test::RawRoll;
using test::RecordingMessages;

class NoSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string& rolFile) override { return HasDllModel(rolFile) ? 12 : 0; }
};

struct Loaded {
  AnlageDoc doc;
  RecordingMessages msgs;  // the diagnostic lines
  LoadResult result;
};

std::unique_ptr<Loaded> LoadBytes(const std::vector<uint8_t>& bytes) {
  auto l = std::make_unique<Loaded>();
  NoSheets sheets;
  l->result = l->doc.LoadBytes(bytes, l->msgs, &sheets);
  return l;
}

LayoutSpec Small() {
  LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  s.tracks.push_back(test::MakeTrack(2, 3, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Weiche"));
  test::Connect(s.tracks[0], 2, s.tracks[1], 1);
  s.immos.push_back(test::MakeImmo(1, "Haus", {5, 6, 7}));
  for (uint16_t id : {5, 2, 9}) {
    RawRoll r;
    r.id = id;
    r.name = "W" + std::to_string(id);
    r.trackId = 1;
    r.trackPos = float(id);
    s.rolls.push_back(r);
  }
  s.cameras[2].pos = {1, 2, 3};
  s.props.value = 42;
  return s;
}

TEST(AnlageDoc, EmptyLayoutIs198BytesAndLoads) {
  const auto bytes = test::BuildLayout({});
  ASSERT_EQ(bytes.size(), 198u);
  auto l = LoadBytes(bytes);
  EXPECT_TRUE(l->result);
  EXPECT_TRUE(l->msgs.all.empty());
  EXPECT_TRUE(test::SameBytes(l->doc.Serialize(), bytes));
}

TEST(AnlageDoc, PlacementListFollowsIds) {
  const auto bytes = test::BuildLayout(Small());
  auto l = LoadBytes(bytes);
  ASSERT_TRUE(l->result);
  EXPECT_EQ(l->doc.rolls[0].trackPos, 5.0f);  // entries were stored in the order 2, 5, 9
  EXPECT_EQ(l->doc.rolls[1].trackPos, 2.0f);
  EXPECT_TRUE(test::SameBytes(l->doc.Serialize(), bytes));
}

// A loaded layout holds each name once however many records carry it, from a file as from
// bytes in memory; the records still read and write their own names.
TEST(AnlageDoc, EqualNamesOfALoadedLayoutShareOneText) {
  LayoutSpec spec = Small();
  spec.tracks.push_back(test::MakeTrack(3, 1, {2000, 0, 0}, {3000, 0, 0}));
  spec.immos.push_back(test::MakeImmo(2, "Gleis", {1, 1, 1}));
  spec.immos.push_back(test::MakeImmo(3, "Haus", {2, 2, 2}));
  const auto bytes = test::BuildLayout(spec);
  test::TempDir dir;
  test::WriteBytes(dir / "a.anl", bytes);
  RecordingMessages msgs;
  AnlageDoc fromFile;
  ASSERT_TRUE(fromFile.Load(dir / "a.anl", msgs));
  auto fromBytes = LoadBytes(bytes);
  ASSERT_TRUE(fromBytes->result);
  for (const AnlageDoc* doc : {&fromFile, &fromBytes->doc}) {
    const auto& t = doc->tracks;
    const auto& m = doc->immos;
    EXPECT_EQ(t[0].name.data(), t[2].name.data());
    EXPECT_EQ(t[0].name.data(), m[1].name.data());  // across kinds
    EXPECT_EQ(m[0].name.data(), m[2].name.data());
    EXPECT_EQ(t[1].name, "Weiche");
    EXPECT_EQ(m[2].name, "Haus");
  }
  EXPECT_TRUE(test::SameBytes(fromFile.Serialize(), bytes));
}

TEST(AnlageDoc, VehicleWithId65535HasNoPlacementAndRepeatedIdsOneEntry) {
  LayoutSpec s = Small();
  s.rolls[0].id = 65535;
  s.rolls[2].id = 2;  // a repeated id: only the first vehicle with it has an entry
  const auto bytes = test::BuildLayout(s);
  EXPECT_EQ(bytes.size(), test::BuildLayout(Small()).size() - 14);
  auto l = LoadBytes(bytes);
  ASSERT_TRUE(l->result);
  EXPECT_TRUE(test::SameBytes(l->doc.Serialize(), bytes));
  uint16_t prev = 0;
  EXPECT_EQ(l->doc.NextRollInIdOrder(prev), std::optional<size_t>(1));
  EXPECT_EQ(l->doc.NextRollInIdOrder(prev), std::nullopt);
}

// The placement entries follow the vehicles in order of id, one for the first vehicle of
// each id from 1 to 65534: rising ids, ids out of order, repeated ones, and ids without an
// entry in between.
TEST(AnlageDoc, EachPlacementReachesItsVehicle) {
  const std::vector<std::vector<uint16_t>> cases = {{1, 2, 3},        {3, 1, 2},    {2, 2, 1},
                                                    {4, 0, 65535, 7}, {4, 7, 0, 7}, {}};
  for (const auto& ids : cases) {
    LayoutSpec s;
    for (size_t i = 0; i < ids.size(); ++i) {
      RawRoll r;
      r.id = ids[i];
      r.name = "W" + std::to_string(i);
      r.trackPos = float(i + 1);
      r.trackId = static_cast<uint16_t>(i + 10);
      s.rolls.push_back(r);
    }
    const auto bytes = test::BuildLayout(s);
    auto l = LoadBytes(bytes);
    ASSERT_TRUE(l->result) << ::testing::PrintToString(ids);
    for (size_t i = 0; i < ids.size(); ++i) {
      const bool first = std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) ==
                         ids.begin() + static_cast<std::ptrdiff_t>(i);
      const bool entry = ids[i] >= 1 && ids[i] < 65535 && first;
      EXPECT_EQ(l->doc.rolls[i].trackPos, entry ? float(i + 1) : 0.0f) << ::testing::PrintToString(ids) << " " << i;
    }
    // Saving leaves deleted vehicles (id 0) out; the others come back as they were.
    if (std::find(ids.begin(), ids.end(), 0) == ids.end()) {
      EXPECT_TRUE(test::SameBytes(l->doc.Serialize(), bytes)) << ::testing::PrintToString(ids);
    }
  }
}

TEST(AnlageDoc, DeletedRecordsAreLeftOut) {
  auto l = LoadBytes(test::BuildLayout(Small()));
  l->doc.tracks[0].id = 0;
  l->doc.rolls[1].id = 0;
  LayoutSpec s = Small();
  s.tracks.erase(s.tracks.begin());
  s.rolls.erase(s.rolls.begin() + 1);
  EXPECT_TRUE(test::SameBytes(l->doc.Serialize(), test::BuildLayout(s)));
}

// Every way a layout can fail to load, with its messages in order.
// Values that the file stores converted (per unit of mass, the total length, the scaled
// mass, the flag bytes) come back with the bits they were read with, however often the
// layout is saved.
TEST(AnlageDoc, UnchangedVehiclesKeepTheirStoredBitsOverManySaves) {
  LayoutSpec s;
  const auto f = [](uint32_t bits) { return std::bit_cast<float>(bits); };
  RawRoll lok;
  lok.id = 1, lok.name = "BR 218", lok.mass = 78500;
  lok.wheelbase = 10.3f, lok.overhangFront = 3.07f, lok.totalLength = 16.4f;
  lok.frictionPerMass = 0.0123f, lok.drivePerMass = f(0x3ccccccc), lok.brakePerMass = 0.0371f;
  lok.auxAPerMass = 0.0047f, lok.auxBPerMass = 0.0291f;
  lok.massScaled = 7.8499994f;  // not what this program would compute
  lok.stateValue = 0.25f, lok.stateFlag = 7;
  lok.rearId = 2, lok.rearSide = 1, lok.coupled = 1;
  RawRoll wagen = lok;
  wagen.id = 2, wagen.name = "Wagen", wagen.mass = 23300, wagen.drivePerMass = 0;
  wagen.wheelbase = 14.1f, wagen.overhangFront = 2.91f, wagen.totalLength = 19.9f;
  wagen.frictionPerMass = 0.0093f, wagen.brakePerMass = 0.0517f;
  wagen.rearId = 0, wagen.frontId = 1, wagen.frontSide = 2;
  s.rolls = {lok, wagen};
  const auto original = test::BuildLayout(s);

  std::vector<uint8_t> bytes = original;
  for (int save = 1; save <= 10; ++save) {
    auto l = LoadBytes(bytes);
    ASSERT_TRUE(l->result);
    bytes = l->doc.Serialize();
    ASSERT_TRUE(test::SameBytes(bytes, original)) << "after save " << save;
  }

  // A changed value is written from the record; the others keep their bits.
  auto l = LoadBytes(original);
  l->doc.rolls[0].driveForce = 300000.0f;
  l->doc.rolls[1].overhangRear += 1.0f;
  RawRoll expectedLok = lok, expectedWagen = wagen;
  expectedLok.drivePerMass = static_cast<float>(300000.0 / 78500 * double{0.01f});
  expectedWagen.totalLength = l->doc.rolls[1].wheelbase + l->doc.rolls[1].overhangFront + l->doc.rolls[1].overhangRear;
  LayoutSpec changed;
  changed.rolls = {expectedLok, expectedWagen};
  EXPECT_TRUE(test::SameBytes(l->doc.Serialize(), test::BuildLayout(changed)));
}

LoadFailure Failure(LoadFailure::Kind kind) {
  LoadFailure f;
  f.kind = kind;
  return f;
}

LoadFailure BrokenRecord(RecordKind record, uint16_t id, RecordFailure cause = {}, std::string name = {}) {
  LoadFailure f = Failure(LoadFailure::Kind::kRecord);
  f.record = record;
  f.id = id;
  f.cause = cause;
  f.name = std::move(name);
  return f;
}

TEST(AnlageDoc, LoadFailures) {
  const auto good = test::BuildLayout(Small());
  const size_t tracksEnd = 2 + 72 + 82;  // count, a track, a switch named "Weiche"
  auto withByte = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  auto plus = good;
  plus.push_back(0);
  RawRoll dll;
  dll.rolFile = "Lok.dll";  // written without its 12-byte block
  LayoutSpec dllSpec;
  dllSpec.rolls.push_back(dll);
  LayoutSpec typeSpec;
  typeSpec.tracks.push_back(test::MakeTrack(3, 1, {}, {100, 0, 0}));
  typeSpec.tracks[0].type = 5;
  // The file ends inside the name "Gleis": the two bytes that were read are its name.
  const std::vector<uint8_t> cutInName(good.begin(), good.begin() + 2 + 2 + 1 + 2);
  const RecordFailure unknown5{RecordFailure::Kind::kUnknownType, 5};
  LoadFailure dllFailure = BrokenRecord(RecordKind::kRoll, 1);
  dllFailure.kind = LoadFailure::Kind::kDllModel;
  dllFailure.name = "Lok.dll";
  LoadFailure propsCheck = Failure(LoadFailure::Kind::kProps);
  LoadFailure propsShort = Failure(LoadFailure::Kind::kProps);
  propsShort.cause.kind = RecordFailure::Kind::kShortBlock;

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> diagnostics;
    LoadFailure failure;
  } cases[] = {
      {"copy of a track's id", withByte(2 + 12 + 36, 9), {"I: 9 S: 1\n"}, BrokenRecord(RecordKind::kTrack, 1)},
      {"unknown type", test::BuildLayout(typeSpec), {}, BrokenRecord(RecordKind::kTrack, 3, unknown5, "Gleis")},
      {"cut inside a name",
       cutInName,
       {},
       BrokenRecord(RecordKind::kTrack, 1, {RecordFailure::Kind::kUnknownType, 0}, "Gl")},
      {"model name check", withByte(tracksEnd + 2 + 2 + 5 + 24 + 1, 'h'), {}, BrokenRecord(RecordKind::kImmo, 1)},
      {"vehicle id check",
       withByte(tracksEnd + 2 + 44 + 2 + 2 + 10, 6),
       {"I: 6 S: 5\n"},
       BrokenRecord(RecordKind::kRoll, 5)},
      {"dll without block", test::BuildLayout(dllSpec), {"I: 0 S: 1\n"}, dllFailure},
      {"properties separator", withByte(good.size() - 21 - 32 + 3, 1), {"I: 1 S: 0\n"}, propsCheck},
      {"cut before the properties", cut(good.size() - 21 - 32), {}, propsCheck},
      {"cut inside the properties data", cut(good.size() - 21 - 32 + 10), {}, propsShort},
      {"cut inside the placement list", cut(good.size() - 3), {}, Failure(LoadFailure::Kind::kCutShort)},
      {"one byte too many", plus, {}, Failure(LoadFailure::Kind::kTooLong)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = LoadBytes(c.bytes);
    ASSERT_FALSE(l->result);
    EXPECT_EQ(l->result.error(), c.failure);
    // Only the diagnostic lines are told while reading.
    EXPECT_EQ(l->msgs.all.size(), c.diagnostics.size());
    EXPECT_EQ(l->msgs.Diagnostics(), c.diagnostics);
  }
}

// A kind holds at most 65535 live records, as its count and ids are 16 bits: with exactly
// that many the layout is saved, with one more it is refused and the file stays as it was.
// A data sheet that is not read is a line of the load's diagnostics, however the layout is
// loaded; the layout itself still loads.
TEST(AnlageDoc, ADataSheetBeyondTheSizeLimitIsADiagnosticOfTheLoad) {
  test::TempDir dir;
  const auto sheets = dir / "Rollmaterial" / PathFromUtf8("Datenbl\u00e4tter");
  std::filesystem::create_directories(sheets);
  std::ofstream(sheets / "Gross.txt") << "[Ubek]\nZusLen=12\n" << std::string(kMaxHostTextFileSize, '\n');
  SetHostInstallDirOption(Utf8FromPath(dir.path()));
  test::LayoutSpec spec;
  RawRoll roll;
  roll.id = 1, roll.name = "Lok", roll.rolFile = "Elektro\\Gross.dll", roll.mass = 10;
  spec.rolls = {roll};
  const auto bytes = test::BuildLayout(spec);
  const auto path = dir / "a.anl";
  test::WriteBytes(path, bytes);
  const std::vector<std::string> expected{HostTextFileTooLargeMessage(sheets / "Gross.txt")};

  RecordingMessages fromFile;
  AnlageDoc doc;
  EXPECT_TRUE(doc.Load(path, fromFile));
  EXPECT_EQ(fromFile.Diagnostics(), expected);
  EXPECT_TRUE(fromFile.Warnings().empty());
  RecordingMessages fromBytes;
  AnlageDoc again;
  EXPECT_TRUE(again.LoadBytes(bytes, fromBytes));
  EXPECT_EQ(fromBytes.Diagnostics(), expected);
  SetHostInstallDirOption(std::nullopt);
}

TEST(AnlageDoc, SavesAtMost65535RecordsOfAKind) {
  test::TempDir dir;
  const auto path = dir / "a.anl";
  const auto original = test::BuildLayout({});
  for (size_t n : {kMaxRecords, kMaxRecords + 1}) {
    SCOPED_TRACE(n);
    test::WriteBytes(path, original);
    AnlageDoc doc;
    doc.immos.reserve(n);
    for (size_t i = 0; i < n; ++i)
      doc.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i % kMaxRecords + 1), "H", {}));
    const bool fits = n == kMaxRecords;
    const SaveResult saved = doc.Save(path);
    EXPECT_EQ(saved.has_value(), fits);
    if (fits) {
      EXPECT_EQ(std::filesystem::file_size(path), original.size() + n * (36 + 2));
    } else {
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().kind, SaveFailure::Kind::kTooManyRecords);
      EXPECT_EQ(saved.error().path, path);
      EXPECT_TRUE(test::SameBytes(test::ReadBytes(path), original));
    }
  }
}

// A file that cannot even start a layout is told as such; every file that could be one, also
// a cut or a damaged one, is read as a layout and tells what is wrong with it.
TEST(AnlageDoc, WhatCannotStartALayoutIsNoLayout) {
  std::string text;  // an exported list of placed models
  for (int i = 0; text.size() < 1000; ++i)
    text += "Natur\\Baum" + std::to_string(i % 7) + "\t" + std::to_string(i * 13 % 997) + ",50\t" +
            std::to_string(i * 31 % 211) + ",25\t0,00\t" + std::to_string(i * 45 % 360) + ",0\r\n";
  // Its first element's head is whole ("Name" the count and id, "=" the name's length), but
  // the file ends before any place of a copy.
  const std::string shortText =
      "Name=Gleis mit Fahrdraht\r\nStil=1\r\nBreite=4,5\r\nBeschreibung=Ein Gleis f\xFCr E-Loks\r\n";
  // The first bytes of a PNG picture of 256 x 256: its width and height read as a known
  // track type (1), which must not make it a layout.
  Bytes png;
  png.raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}).raw({0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  png.raw({0, 0, 1, 0, 0, 0, 1, 0, 8, 6, 0, 0, 0})
      .raw({0x5C, 0x72, 0xA8, 0x66})
      .raw({0, 0, 0x40, 0, 'I', 'D', 'A', 'T'});
  png.b.resize(4000, 0x78);
  const auto good = test::BuildLayout(Small());
  auto damaged = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  LayoutSpec noTracks;
  noTracks.immos.push_back(test::MakeImmo(1, "Haus", {0, 0, 0}));
  auto garbageAfterNoTracks = test::BuildLayout(noTracks);
  for (size_t i = 2; i < garbageAfterNoTracks.size(); ++i) garbageAfterNoTracks[i] = static_cast<uint8_t>(i * 37);

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool layout;
  } cases[] = {
      {"empty", {}, false},
      {"one byte", {1}, false},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), false},
      {"short text", std::vector<uint8_t>(shortText.begin(), shortText.end()), false},
      {"PNG", png.b, false},
      {"demo", test::ReadBytes(test::DemoLayout()), true},
      {"second demo", test::ReadBytes(test::DemoLayout().replace_filename("demo2.anl")), true},
      {"the first type damaged", damaged(2 + 2 + 1 + 5, 5), true},
      {"the copy of the first id damaged", damaged(2 + 12 + 36, 9), true},
      {"the first name damaged", damaged(2 + 2 + 1, 'g'), true},
      {"cut inside the first name", std::vector<uint8_t>(good.begin(), good.begin() + 7), true},
      {"cut before the first copy", std::vector<uint8_t>(good.begin(), good.begin() + 2 + 12 + 30), true},
      {"no tracks and then anything", garbageAfterNoTracks, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto l = LoadBytes(c.bytes);
    const bool noLayout = !l->result && l->result.error().kind == LoadFailure::Kind::kNotALayout;
    EXPECT_EQ(noLayout, !c.layout);
    if (!c.layout) {
      EXPECT_TRUE(l->msgs.all.empty());
    }
  }
}

TEST(AnlageDoc, EveryPrefixIsRefused) {
  const auto good = test::BuildLayout(Small());
  for (size_t n = 0; n < good.size(); ++n) {
    auto l = LoadBytes(std::vector<uint8_t>(good.begin(), good.begin() + n));
    ASSERT_FALSE(l->result) << n;
  }
}

TEST(AnlageDoc, AttachedModelsFollowTheirElements) {
  LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {1001, 0, 20}));
  s.tracks.push_back(test::MakeTrack(2, 2, {0, 500, 0}, {1000, 500, 50}, {1, 0, 0}, "Abstellgleis"));
  s.tracks.push_back(test::MakeTrack(3, 1, {0, 900, 0}, {1000, 900, 0}));  // two ends: no buffer stop
  s.tracks.push_back(test::MakeTrack(4, 1, {0, 2000, 0}, {1000, 2000, 0}));
  s.immos.push_back(test::MakeImmo(1, "..\\Bruecken\\B", {501, 0, 5}));  // midpoint, 5 higher
  s.immos.push_back(test::MakeImmo(2, "..\\Prellbock\\P", {700, 500, 0}));
  s.immos.push_back(test::MakeImmo(3, "..\\Prellbock\\P", {700, 900, 0}));
  s.immos.push_back(test::MakeImmo(4, "..\\bruecken\\stahl", {500, 2000, 0}));  // the prefix in any case
  s.immos.push_back(test::MakeImmo(5, "Bruecken\\B", {501, 0, 5}));             // not a bridge model
  auto l = LoadBytes(test::BuildLayout(s));
  ASSERT_TRUE(l->result);
  auto& d = l->doc;
  EXPECT_EQ(d.tracks[0].attachedImmo, 0);
  EXPECT_EQ(d.tracks[1].attachedImmo, 1);
  EXPECT_EQ(d.tracks[2].attachedImmo, kNoIndex);
  EXPECT_EQ(d.tracks[3].attachedImmo, 3);

  for (auto& t : d.tracks) {
    t.startPos.x += 100;
    t.endPos.x += 100;
  }
  d.SyncAttachedImmos();
  EXPECT_EQ(d.immos[0].pos, (Pos3{601, 0, 10}));
  EXPECT_EQ(d.immos[1].pos, (Pos3{800, 500, 50}));
  EXPECT_EQ(d.immos[2].pos, (Pos3{700, 900, 0}));
  EXPECT_EQ(d.immos[3].pos, (Pos3{600, 2000, 0}));
  EXPECT_EQ(d.immos[4].pos, (Pos3{501, 0, 5}));
}

// A model riding on an element keeps the place it was read with while neither moves: its
// height (5 above the midpoint) and a direction that only compares equal (-0, NaN) stay.
TEST(AnlageDoc, AttachedModelsKeepTheirStoredPlaceUntilSomethingMoves) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {1001, 0, 20}));
  s.tracks.push_back(test::MakeTrack(2, 2, {0, 500, 0}, {1000, 500, 50}, {1, 0, 0}, "Abstellgleis"));
  s.immos.push_back(test::MakeImmo(1, "..\\Bruecken\\B", {501, 0, 15}, {1, -0.0f, nan}));
  const Pos3 stop = BufferStopPoint(s.tracks[1]);
  s.immos.push_back(test::MakeImmo(2, "..\\Prellbock\\P", {stop.x, stop.y, stop.z + 7}, EndDirection(s.tracks[1])));
  const auto original = test::BuildLayout(s);
  auto l = LoadBytes(original);
  ASSERT_TRUE(l->result);
  ASSERT_EQ(l->doc.tracks[0].attachedImmo, 0);
  ASSERT_EQ(l->doc.tracks[1].attachedImmo, 1);
  const auto once = l->doc.Serialize();
  EXPECT_TRUE(test::SameBytes(once, original));
  EXPECT_TRUE(test::SameBytes(LoadBytes(once)->doc.Serialize(), original));

  // A model moved on its own goes back onto its element; one whose element moved follows it.
  l->doc.immos[0].pos.x += 1;
  l->doc.tracks[1].endPos.z += 100;
  l->doc.SyncAttachedImmos();
  EXPECT_EQ(l->doc.immos[0].pos, (Pos3{501, 0, 10}));
  EXPECT_EQ(l->doc.immos[0].dir, (Punkt3{1, 0, 0}));
  EXPECT_EQ(l->doc.immos[1].pos, BufferStopPoint(l->doc.tracks[1]));
}

TEST(AnlageDoc, LaterModelOnTheSameElementWins) {
  LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  s.immos.push_back(test::MakeImmo(1, "..\\Bruecken\\A", {500, 0, 0}));
  s.immos.push_back(test::MakeImmo(2, "..\\Bruecken\\B", {500, 0, 0}));
  auto l = LoadBytes(test::BuildLayout(s));
  EXPECT_EQ(l->doc.tracks[0].attachedImmo, 1);
}

// The indexed attachment gives what the plain rule gives: for each model the first element
// with its point and a direction equal by the float rule (NaN matches, -0 equals +0).
TEST(AnlageDoc, AttachmentMatchesThePlainRuleWithNaNAndSignedZeroDirections) {
  std::mt19937 rng(17);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float comps[] = {0.0f, -0.0f, 1.0f, nan};
  auto dir = [&] { return Punkt3{comps[pick(0, 3)], comps[pick(0, 3)], comps[pick(0, 3)]}; };
  for (int round = 0; round < 300; ++round) {
    AnlageDoc d;
    for (int i = 0, n = pick(0, 12); i < n; ++i) {
      const int32_t x = 100 * pick(0, 1);
      GleisRec t = test::MakeTrack(static_cast<uint16_t>(i + 1), pick(1, 2), {x, 0, 0}, {x + 200, 0, 0}, dir());
      t.endCount = static_cast<int16_t>(t.type == 2 ? 1 : 2);
      d.tracks.push_back(t);
    }
    for (int i = 0, n = pick(0, 12); i < n; ++i) {
      const int32_t x = 100 * pick(0, 3);
      d.immos.push_back(test::MakeImmo(static_cast<uint16_t>(i + 1),
                                       pick(0, 1) ? "..\\Bruecken\\B" : "..\\Prellbock\\P", {x, 0, 0}, dir()));
    }
    d.LinkAttachedImmos();
    std::vector<int32_t> expected(d.tracks.size(), kNoIndex);
    for (size_t mi = 0; mi < d.immos.size(); ++mi) {
      const ImmoRec& m = d.immos[mi];
      for (size_t i = 0; i < d.tracks.size(); ++i) {
        const GleisRec& t = d.tracks[i];
        const bool bridge = IsBridgeModel(m);
        if (!bridge && t.endCount != 1) continue;
        const Pos3 p = bridge ? TrackMidpoint(t) : BufferStopPoint(t);
        if (p.x == m.pos.x && p.y == m.pos.y && SameDir(bridge ? t.startDir : EndDirection(t), m.dir)) {
          expected[i] = static_cast<int32_t>(mi);
          break;
        }
      }
    }
    for (size_t i = 0; i < d.tracks.size(); ++i) ASSERT_EQ(d.tracks[i].attachedImmo, expected[i]) << round << " " << i;
  }
}

TEST(AnlageDoc, SaveReplacesTheFileOnlyWhenItCanBeWritten) {
  test::TempDir dir;
  const auto path = dir / "a.anl";
  const auto bytes = test::BuildLayout(Small());
  test::WriteBytes(path, bytes);
  RecordingMessages msgs;
  AnlageDoc doc;
  ASSERT_TRUE(doc.Load(path, msgs));
  doc.tracks[0].startPos.x = 1;
  ASSERT_TRUE(doc.Save(path));
  EXPECT_NE(test::ReadBytes(path), bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A read-only layout is refused and stays as it was.
  test::WriteBytes(path, bytes);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  const SaveResult readOnly = doc.Save(path);
  ASSERT_FALSE(readOnly);
  EXPECT_EQ(readOnly.error().kind, SaveFailure::Kind::kFile);
  EXPECT_EQ(readOnly.error().file, FileError::kCantOpen);
  EXPECT_EQ(readOnly.error().open.fault, OpenFault::kReadOnly);
  EXPECT_EQ(readOnly.error().path, path);
  EXPECT_EQ(test::ReadBytes(path), bytes);

  // A missing folder.
  const auto nowhere = dir / "fehlt" / "b.anl";
  const SaveResult noFolder = doc.Save(nowhere);
  ASSERT_FALSE(noFolder);
  EXPECT_EQ(noFolder.error().file, FileError::kCantOpen);
  EXPECT_EQ(noFolder.error().open.fault, OpenFault::kNotFound);
  EXPECT_EQ(noFolder.error().path, nowhere);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AnlageDoc, ReplacedFileKeepsItsPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits; tests/support/windows_test.cpp checks the attributes";
#endif
  test::TempDir dir;
  const auto path = dir / "a.anl";
  test::WriteBytes(path, test::BuildLayout({}));
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  RecordingMessages msgs;
  AnlageDoc doc;
  ASSERT_TRUE(doc.Load(path, msgs));
  ASSERT_TRUE(doc.Save(path));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A vehicle's data-sheet block of the largest size a sheet can give.
class LargestSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string& rolFile) override { return HasDllModel(rolFile) ? 32767 : 0; }
};

// A file read in windows gives what its bytes give in one piece, also when records (the
// largest a vehicle can be among them) cross the windows' edges and when the file is cut
// or too long anywhere; the stamps of what was read and written are those of the bytes.
TEST(AnlageDoc, LoadingInWindowsEqualsLoadingTheBytes) {
  LayoutSpec s;
  for (uint16_t i = 1; i <= 6000; ++i) {
    s.tracks.push_back(
        test::MakeTrack(i, i % 7 == 0 ? 3 : 1, {i, 0, 0}, {i + 100, 0, 0}, {1, 0, 0}, std::string(i % 200, 'g')));
    s.immos.push_back(test::MakeImmo(i, std::string(i % 256, 'h'), {i, 1, 2}));
  }
  for (uint16_t i = 1; i <= 40; ++i) {
    RawRoll r;
    r.id = i;
    r.name = std::string(255, static_cast<char>('A' + i % 26));
    if (i % 3 == 0) {
      r.rolFile = std::string(251, 'd') + ".dll";
      r.extra.assign(32767, static_cast<uint8_t>(i));
    }
    r.trackId = i;
    s.rolls.push_back(r);
  }
  const auto good = test::BuildLayout(s);
  ASSERT_GT(good.size(), size_t{2} << 20);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)); };
  auto longer = good;
  longer.push_back(7);
  const std::vector<std::vector<uint8_t>> files = {good,
                                                   longer,
                                                   cut(good.size() - 1),
                                                   cut(good.size() / 2),
                                                   cut((size_t{512} << 10) + 3),
                                                   cut(good.size() - 40 * 7)};

  test::TempDir dir;
  const auto path = dir / "a.anl";
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(f);
    test::WriteBytes(path, files[f]);
    LargestSheets sheets;
    AnlageDoc fromBytes, fromFile;
    fromFile.stampContents = true;
    RecordingMessages bytesMsgs, fileMsgs;
    const LoadResult bytesResult = fromBytes.LoadBytes(files[f], bytesMsgs, &sheets);
    LoadResult fileResult = fromFile.Load(path, fileMsgs, &sheets);
    ASSERT_EQ(fileResult.has_value(), bytesResult.has_value());
    EXPECT_EQ(fileMsgs.all, bytesMsgs.all);
    if (!fileResult) {
      EXPECT_EQ(fileResult.error().path, path);
      fileResult.error().path.clear();
      EXPECT_EQ(fileResult.error(), bytesResult.error());
      continue;
    }
    ASSERT_EQ(fromFile.loadedContents, StampOfBytes(files[f]));
    EXPECT_TRUE(test::SameBytes(fromFile.Serialize(), files[f]));
    fromFile.tracks[5].startPos.x += 1;
    ASSERT_TRUE(fromFile.Save(path));
    EXPECT_EQ(fromFile.savedContents, StampOfBytes(test::ReadBytes(path)));
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(path), fromFile.Serialize()));
  }
}

TEST(AnlageDoc, MissingFileCantBeOpened) {
  RecordingMessages msgs;
  AnlageDoc doc;
  const LoadResult loaded = doc.Load("/nonexistent/x.anl", msgs);
  ASSERT_FALSE(loaded);
  LoadFailure expected = Failure(LoadFailure::Kind::kCantOpen);
  expected.path = "/nonexistent/x.anl";
  expected.open.fault = OpenFault::kNotFound;
  expected.open.systemError = loaded.error().open.systemError;  // the system's own number
  EXPECT_EQ(loaded.error(), expected);
  EXPECT_TRUE(msgs.all.empty());
}

}  // namespace
}  // namespace nahtstein
