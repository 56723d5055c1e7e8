#include "operations/convert.h"

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "geometry/track_shape.h"
#include "operations/strand.h"
#include "operations/strand_fixtures.h"
#include "support/string_set.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeImmo;
using test::MakeMarker;
using test::MakeTrack;

// Type 6 is kGleisModell, the type the conversions look for. The direction is {1, 0, 0} whatever
// the two positions are, so a sloping or diagonal bridge differs from its chord in heading.
GleisRec Bridge(uint16_t id, Pos3 start, Pos3 end, const char* model = "\\Bruecken\\Bruecke1.mod") {
  GleisRec t = MakeTrack(id, 6, start, end, {1, 0, 0}, "Bruecke");
  t.SetModel(model);
  return t;
}

// Loaded the way a page loads: the attachments are derived from the models.
AnlageDoc Loaded(const test::LayoutSpec& spec) {
  AnlageDoc doc;
  test::RecordingMessages msgs;
  EXPECT_TRUE(doc.LoadBytes(test::BuildLayout(spec), msgs));
  return doc;
}

TEST(ConvertNames, CutOnlyTheExtensionOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\Bruecken\\Bruecke1.mod", "..\\Bruecken\\Bruecke1"},
      {"\\Bruecken\\Steg", "..\\Bruecken\\Steg"},  // cutting at the last full stop would leave "."
      {"\\Bruecken.alt\\Steg", "..\\Bruecken.alt\\Steg"},
      {"\\Bruecken\\Steg.v2.mod", "..\\Bruecken\\Steg.v2"},
  };
  // The name is the model path with ".." in front. Only a full stop after the last backslash
  // starts an extension, so "\Bruecken.alt\Steg" keeps its folder whole, and of two full stops
  // only the last one cuts: "Steg.v2.mod" gives "Steg.v2".
  for (const auto& [model, name] : cases) EXPECT_EQ(BridgeImmoName(model), name) << model;
  EXPECT_EQ(BufferStopImmoName("Prellbock1"), "..\\Prellbock\\Prellbock1");
}

TEST(ConvertModelsToImmos, BridgeBecomesTrackAndAPlacedModelWithTheLowestFreeIds) {
  test::LayoutSpec s;
  s.tracks = {Bridge(1, {0, 0, 100}, {1000, 0, 100}), Bridge(2, {0, 0, 0}, {1001, -1001, 0}),
              Bridge(3, {0, 0, 0}, {300, 0, 400}, "\\Bruecken\\Steg")};
  s.tracks[1].style = 2;
  s.immos = {MakeImmo(1, "Haus", {9000, 0, 0}), MakeImmo(3, "Haus", {9000, 900, 0})};
  AnlageDoc doc = Loaded(s);
  test::RecordingMessages msgs;
  ASSERT_TRUE(ConvertModelsToImmos(doc, kConvertLayout, "", {}, msgs));
  EXPECT_TRUE(msgs.all.empty());

  EXPECT_EQ(doc.tracks[0].type, kGleisGleis);
  EXPECT_EQ(doc.tracks[0].name, "Gleis");
  EXPECT_EQ(doc.tracks[1].type, kGleisStil);  // a styled element stays styled
  ASSERT_EQ(doc.immos.size(), 5u);
  const ImmoRec& a = doc.immos[2];
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(a.name, "..\\Bruecken\\Bruecke1");
  EXPECT_EQ(a.pos, (Pos3{500, 0, 100}));
  EXPECT_EQ(a.dir, (Punkt3{1, 0, 0}));
  EXPECT_EQ(a.length, 1000);
  EXPECT_EQ(a.width, 1000);
  EXPECT_EQ(doc.immos[3].id, 4);
  EXPECT_EQ(doc.immos[3].pos, (Pos3{501, -501, 0}));
  EXPECT_EQ(doc.immos[3].length, 1415);  // whole part of the chord 1415.57
  EXPECT_EQ(doc.immos[4].id, 5);
  EXPECT_EQ(doc.immos[4].name, "..\\Bruecken\\Steg");
  EXPECT_EQ(doc.immos[4].length, 500);  // the chord counts the height: 300, 0, 400

  // After saving and loading, the new models ride on their elements again.
  AnlageDoc again;
  ASSERT_TRUE(again.LoadBytes(doc.Serialize(), msgs));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(again.tracks[i].attachedImmo, static_cast<int32_t>(i + 2)) << i;
}

// Marker 1 -> bridge 2 -> bridge 3 (carrying a bridge model) -> marker 4 | bridge 5 off the strand.
test::LayoutSpec MarkedBridges() {
  test::LayoutSpec s;
  // Markers have type 6 just as the bridges do, so the type alone does not tell a conversion which
  // elements to spare.
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec b2 = Bridge(2, {0, 0, 0}, {1000, 0, 0});
  GleisRec b3 = Bridge(3, {1000, 0, 0}, {2000, 0, 0}, "\\Bruecken\\Stahl.mod");
  GleisRec m4 = MakeMarker(4, 2, {2000, 0, 0}, {2100, 0, 0});
  GleisRec b5 = Bridge(5, {0, 5000, 0}, {1000, 5000, 0});
  Connect(m1, 2, b2, 1);
  Connect(b2, 2, b3, 1);
  Connect(b3, 2, m4, 1);
  s.tracks = {m1, b2, b3, m4, b5};
  // Its name is the one bridge 3 would produce and 1500 is the middle of 1000 to 2000, so loading
  // attaches it to that element.
  s.immos = {MakeImmo(1, "..\\Bruecken\\Stahl", {1500, 0, 0})};  // rides on 3
  return s;
}

std::vector<int32_t> Types(const AnlageDoc& doc) {
  std::vector<int32_t> types;
  for (const GleisRec& t : doc.tracks) types.push_back(t.type);
  return types;
}

TEST(ConvertModelsToImmos, WhichElementsEachFormConverts) {
  struct Case {
    const char* what;
    int mode;
    const char* title;
    std::vector<int32_t> types;
    size_t newModels;
  };
  // The types are listed in element order. Titles match without regard to case, so "BRUECKE1"
  // finds elements 2 and 5, while "Stahl" finds only element 3, which already carries its model
  // and therefore yields nothing.
  const Case cases[] = {
      // Markers and the element that carries a model stay.
      {"whole layout", kConvertLayout, "", {6, 1, 6, 6, 1}, 2},
      {"strand", kConvertStrand, "", {6, 1, 6, 6, 6}, 1},
      // A title always means the whole layout, also with the marker box set.
      {"title on the strand", kConvertStrand, "BRUECKE1", {6, 1, 6, 6, 1}, 2},
      {"other title", kConvertLayout, "Stahl", {6, 6, 6, 6, 6}, 0},
      {"nothing", kConvertNothing, "", {6, 6, 6, 6, 6}, 0},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = Loaded(MarkedBridges());
    test::RecordingMessages msgs;
    // The empty marker spec leaves the strand to the markers in the layout, here from 1 to 4, so
    // bridge 5 is out of reach in strand mode.
    ASSERT_TRUE(ConvertModelsToImmos(doc, c.mode, c.title, {}, msgs)) << c.what;
    EXPECT_EQ(Types(doc), c.types) << c.what;
    EXPECT_EQ(doc.immos.size(), 1 + c.newModels) << c.what;
    // Room is made for exactly the new models: a list of 65535 is not doubled for a few.
    EXPECT_EQ(doc.immos.capacity(), doc.immos.size()) << c.what;
  }
}

TEST(ConvertModelsToTrack, ExcludesNothingOnTheWholeLayout) {
  struct Case {
    const char* what;
    int mode;
    const char* title;
    std::vector<int32_t> types;
  };
  // No model is placed here, so element 3 need not be spared for carrying one, and on the whole
  // layout even the markers become track. The strand still leaves out the markers that bound it.
  // As with the other conversion, a title overrides the strand.
  const Case cases[] = {
      {"whole layout, markers too", kConvertLayout, "", {1, 1, 1, 1, 1}},
      {"strand", kConvertStrand, "", {6, 1, 1, 6, 6}},
      {"title", kConvertStrand, "stahl", {6, 6, 1, 6, 6}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = Loaded(MarkedBridges());
    test::RecordingMessages msgs;
    ASSERT_TRUE(ConvertModelsToTrack(doc, c.mode, c.title, {}, msgs)) << c.what;
    EXPECT_EQ(Types(doc), c.types) << c.what;
    EXPECT_EQ(doc.immos.size(), 1u) << c.what;
    EXPECT_EQ(doc.immos.capacity(), 1u) << c.what;
  }
}

TEST(ConvertStrandForms, FailingWalkChangesNothing) {
  // Bridge 5 is visited, then the walk runs off its open end before reaching element 77.
  const MarkerSpec spec{5, kStrandForward, 77};
  for (int which = 0; which < 3; ++which) {
    AnlageDoc doc = Loaded(MarkedBridges());
    // Comparing the whole serialized layout also catches a partial change. Bridge 5 is one that
    // ConvertModelsToImmos would convert, so changing elements during the walk, before its end is
    // known, would show here.
    const auto before = doc.Serialize();
    test::RecordingMessages msgs;
    StringSet set;
    set.Add("Stahl");
    const bool ok = which == 0   ? ConvertModelsToImmos(doc, kConvertStrand, "", spec, msgs)
                    : which == 1 ? AddBufferStops(doc, kConvertStrand, "P", spec, msgs)
                                 : ConvertBufferStopModels(doc, kConvertStrand, "", set, spec, msgs);
    EXPECT_FALSE(ok) << which;
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{std::string(kEndMarkerNotReached)}) << which;
    EXPECT_EQ(doc.Serialize(), before) << which;
  }
}

TEST(AddBufferStop, OpenEndGetsAStubWithAStop) {
  test::LayoutSpec s;
  s.tracks = {MakeTrack(1, 7, {0, 0, 0}, {0, 3000, 0}, {0, 1, 0}, "el. Gleis"),
              MakeTrack(2, 1, {0, 0, 0}, {3000, 0, 0}), MakeTrack(3, 1, {3000, 0, 0}, {4000, 0, 0}),
              MakeTrack(4, 3, {0, 9000, 0}, {1000, 9000, 0}, {1, 0, 0}, "Weiche")};
  // Only end 2 decides: this link closes it on element 2, while element 3 is joined at end 1 and
  // still open at end 2, so it qualifies.
  Connect(s.tracks[1], 2, s.tracks[2], 1);
  AnlageDoc doc = Loaded(s);
  for (size_t i = 0; i < doc.tracks.size(); ++i) AddBufferStop(doc, i, "..\\Prellbock\\P1");

  const GleisRec& t = doc.tracks[0];
  EXPECT_EQ(t.type, kGleisAbstell);
  EXPECT_EQ(t.endCount, 1);
  EXPECT_EQ(t.name, "Gleis");
  EXPECT_EQ(t.startPos, (Pos3{0, 0, 0}));
  // The element is rebuilt from its start along its direction with a length of 550, so the 3000 it
  // had before is lost.
  EXPECT_EQ(t.endPos, (Pos3{0, 550, 0}));
  // 2 has a neighbour at end 2, 4 has three ends; 3 takes one as well.
  EXPECT_EQ(Types(doc), (std::vector<int32_t>{2, 1, 2, 3}));
  ASSERT_EQ(doc.immos.size(), 2u);
  const ImmoRec& m = doc.immos[0];
  EXPECT_EQ(m.id, 1);
  EXPECT_EQ(m.name, "..\\Prellbock\\P1");
  // The stop stands 300 before the new end: 550 - 300 = 250.
  EXPECT_EQ(m.pos, (Pos3{0, 250, 0}));
  EXPECT_EQ(m.dir, (Punkt3{0, 1, 0}));
  EXPECT_EQ(m.length, 200);
  EXPECT_EQ(m.width, 100);
  // The link is set at once, without a reload. The second try below depends on it to see that the
  // element already has its stop.
  EXPECT_EQ(t.attachedImmo, 0);
  EXPECT_EQ(doc.immos[1].id, 2);

  // A second try gives nothing more: both now carry their stop.
  AddBufferStop(doc, 0, "..\\Prellbock\\P1");
  AddBufferStop(doc, 2, "..\\Prellbock\\P1");
  EXPECT_EQ(doc.immos.size(), 2u);
}

// End track 1 <- 2 <- 3 <- marker 4, and another end track 5 elsewhere; 6 already has its stop.
test::LayoutSpec EndTracks() {
  test::LayoutSpec s;
  GleisRec e1 = MakeTrack(1, 2, {0, 0, 0}, {-1000, 0, 0}, {-1, 0, 0}, "Abstellgleis");
  GleisRec t2 = MakeTrack(2, 1, {1000, 0, 0}, {0, 0, 0}, {-1, 0, 0});
  GleisRec t3 = MakeTrack(3, 1, {2000, 0, 0}, {1000, 0, 0}, {-1, 0, 0});
  GleisRec m4 = MakeMarker(4, 1, {2100, 0, 0}, {2000, 0, 0});
  // The marker runs from 2100 down to 2000, so its heading must point along negative x like the
  // rest of the chain. The walk then enters each element at end 1 and leaves it at end 2, up to
  // the open end of element 1.
  m4.startDir = {-1, 0, 0};
  GleisRec e5 = MakeTrack(5, 2, {0, 5000, 0}, {1000, 5000, 0}, {1, 0, 0}, "Abstellgleis");
  GleisRec e6 = MakeTrack(6, 2, {0, 7000, 0}, {1000, 7000, 0}, {1, 0, 0}, "Abstellgleis");
  Connect(e1, 1, t2, 2);
  Connect(t2, 1, t3, 2);
  Connect(t3, 1, m4, 2);
  s.tracks = {e1, t2, t3, m4, e5, e6};
  s.immos = {MakeImmo(1, "..\\Prellbock\\Alt", {700, 7000, 0})};
  return s;
}

TEST(AddBufferStops, WholeLayoutAndStrand) {
  AnlageDoc doc = Loaded(EndTracks());
  ASSERT_EQ(doc.tracks[5].attachedImmo, 0);
  test::RecordingMessages msgs;
  ASSERT_TRUE(AddBufferStops(doc, kConvertLayout, "P1", {}, msgs));
  ASSERT_EQ(doc.immos.size(), 3u);  // 1 and 5; 6 keeps its own
  EXPECT_EQ(doc.immos[1].pos, (Pos3{-700, 0, 0}));
  EXPECT_EQ(doc.immos[2].pos, (Pos3{700, 5000, 0}));

  AnlageDoc strand = Loaded(EndTracks());
  ASSERT_TRUE(AddBufferStops(strand, kConvertStrand, "P1", {}, msgs));
  ASSERT_EQ(strand.immos.size(), 2u);  // the walk ends at the first end track
  EXPECT_EQ(strand.tracks[0].attachedImmo, 1);
  EXPECT_TRUE(msgs.all.empty());

  // A stop from an earlier run, found again on loading, is not doubled.
  AnlageDoc reloaded;
  ASSERT_TRUE(reloaded.LoadBytes(strand.Serialize(), msgs));
  ASSERT_TRUE(AddBufferStops(reloaded, kConvertStrand, "P1", {}, msgs));
  EXPECT_EQ(reloaded.immos.size(), 2u);
}

TEST(ConvertBufferStopModels, LevelsAndConvertsTheMatchingElements) {
  test::LayoutSpec s;
  GleisRec t1 = MakeTrack(1, 1, {-1000, 0, 80}, {0, 0, 80});
  // Lies 80 below the end of its neighbour and rises by 30, so the result shows that both ends are
  // brought to the neighbour's height, not merely shifted by the difference.
  GleisRec b2 = Bridge(2, {0, 0, 0}, {400, 0, 30}, "\\Bruecken\\PB_Holz.mod");
  GleisRec b3 = Bridge(3, {0, 3000, 0}, {400, 3000, 0}, "\\bruecken\\pb_holz.MOD");
  GleisRec b4 = Bridge(4, {0, 6000, 0}, {400, 6000, 0}, "\\Bruecken\\Bruecke1.mod");
  Connect(t1, 2, b2, 1);
  s.tracks = {t1, b2, b3, b4};
  StringSet set;
  // The set holds bare titles without folder or extension. They are compared ignoring case, so
  // bridge 3 with "pb_holz.MOD" matches too, while "Bruecke1" is in no entry and bridge 4 stays.
  set.Add("PB_Holz");
  set.Add("PB_Stahl");

  AnlageDoc doc = Loaded(s);
  test::RecordingMessages msgs;
  ASSERT_TRUE(ConvertBufferStopModels(doc, kConvertLayout, "", set, {}, msgs));
  EXPECT_EQ(Types(doc), (std::vector<int32_t>{1, 2, 2, 6}));
  EXPECT_EQ(doc.tracks[1].startPos, (Pos3{0, 0, 80}));  // at the height of its neighbour's end
  EXPECT_EQ(doc.tracks[1].endPos, (Pos3{550, 0, 80}));
  ASSERT_EQ(doc.immos.size(), 2u);
  EXPECT_EQ(doc.immos[0].name, "..\\Prellbock\\PB_Holz");
  EXPECT_EQ(doc.immos[0].pos, (Pos3{250, 0, 80}));
  EXPECT_EQ(doc.immos[1].name, "..\\Prellbock\\pb_holz");  // the title as the model spells it

  // A given title picks its model only; on the strand the first match ends the walk.
  AnlageDoc titled = Loaded(s);
  // Unlike in ConvertModelsToImmos, a title does not widen the strand to the whole layout: bridge
  // 3 has the same model but is not on the walk from element 2, so it stays.
  ASSERT_TRUE(ConvertBufferStopModels(titled, kConvertStrand, "pb_HOLZ", set, {2, 1, 0}, msgs));
  EXPECT_EQ(Types(titled), (std::vector<int32_t>{1, 2, 6, 6}));
  EXPECT_TRUE(msgs.all.empty());

  AnlageDoc unknown = Loaded(s);
  const auto before = unknown.Serialize();
  // Bridge 4 does use this model, but a title must be in the set of buffer stops. The call is
  // refused before any element is touched.
  EXPECT_FALSE(ConvertBufferStopModels(unknown, kConvertLayout, "Bruecke1", set, {}, msgs));
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{"Prellbock-Modell Bruecke1 nicht gefunden!\n"});
  EXPECT_EQ(unknown.Serialize(), before);
}

// On a curved dead end the stop stands at the end and faces along the element's end, not
// along its start.
TEST(AddBufferStop, OnACurvedDeadEndTheStopFacesAlongTheEnd) {
  test::LayoutSpec s;
  s.tracks = {MakeTrack(1, 2, {0, 0, 0}, {1000, 1000, 0}, {1, 0, 0}, "Abstellgleis")};  // a quarter circle
  AnlageDoc doc = Loaded(s);
  AddBufferStop(doc, 0, "..\\Prellbock\\P1");
  ASSERT_EQ(doc.immos.size(), 1u);
  const Punkt3 end = EndDirection(doc.tracks[0]);
  EXPECT_NEAR(end.y, 1, 1e-6);
  EXPECT_EQ(doc.immos[0].dir, end);
  EXPECT_EQ(doc.immos[0].pos, BufferStopPoint(doc.tracks[0]));
}

// A converted buffer-stop element takes the height of the neighbour's end it touches.
TEST(ConvertBufferStopModels, TheElementTakesTheHeightOfTheEndItTouches) {
  for (int end : {1, 2}) {
    SCOPED_TRACE(end);
    test::LayoutSpec s;
    GleisRec t1 = MakeTrack(1, 1, {-1000, 0, 30}, {0, 0, 80});
    GleisRec b2 = Bridge(2, {0, 0, 0}, {400, 0, 0}, "\\Bruecken\\PB_Holz.mod");
    Connect(t1, end, b2, 1);
    s.tracks = {t1, b2};
    StringSet set;
    set.Add("PB_Holz");
    AnlageDoc doc = Loaded(s);
    test::RecordingMessages msgs;
    ASSERT_TRUE(ConvertBufferStopModels(doc, kConvertLayout, "", set, {}, msgs));
    const int32_t z = end == 1 ? 30 : 80;
    EXPECT_EQ(doc.tracks[1].startPos.z, z);
    EXPECT_EQ(doc.tracks[1].endPos.z, z);
  }
}

TEST(ConvertLimits, RefusedBeforeAnythingIsAdded) {
  AnlageDoc doc;
  doc.tracks = {Bridge(1, {0, 0, 0}, {1000, 0, 0}), MakeTrack(2, 2, {0, 0, 0}, {1000, 0, 0})};
  // Ids 1 to 65534 are taken, which leaves 65535, the largest 16-bit value, as the only free one.
  // The counter is wider than an id and is cast for each record.
  for (uint32_t id = 1; id <= 65534; ++id) doc.immos.push_back(MakeImmo(static_cast<uint16_t>(id), "Haus", {0, 0, 0}));
  test::RecordingMessages msgs;
  // One more fits: 65535 placed models.
  ASSERT_TRUE(ConvertModelsToImmos(doc, kConvertLayout, "", {}, msgs));
  EXPECT_EQ(doc.immos.back().id, 65535);
  const auto before = doc.Serialize();
  // Element 1 is plain track by now, so only end track 2 asks for a stop. That one would make
  // 65535 + 1 = 65536 models, and the total is checked before anything is added.
  EXPECT_FALSE(AddBufferStops(doc, kConvertLayout, "P1", {}, msgs));
  EXPECT_EQ(msgs.Warnings(),
            std::vector<std::string>{
                "Zu viele Immobilien: die Anlage hätte 65536 Immobilien, höchstens 65535 sind möglich!\n"});
  EXPECT_EQ(doc.Serialize(), before);
  EXPECT_EQ(doc.tracks[1].type, kGleisAbstell);
  EXPECT_EQ(doc.tracks[1].attachedImmo, kNoIndex);
  AddBufferStop(doc, 1, "..\\Prellbock\\P1");  // no id left: nothing
  EXPECT_EQ(doc.immos.size(), 65535u);
  EXPECT_EQ(doc.tracks[1].attachedImmo, kNoIndex);

  AnlageDoc named;
  // There is no full stop in it, so no extension is cut and all 255 bytes go into the name.
  const std::string longModel = "\\" + std::string(254, 'x');  // ".." makes it 257 bytes
  named.tracks = {Bridge(1, {0, 0, 0}, {1000, 0, 0}, longModel.c_str())};
  msgs.clear();
  EXPECT_FALSE(ConvertModelsToImmos(named, kConvertLayout, "", {}, msgs));
  ASSERT_EQ(msgs.Warnings().size(), 1u);
  EXPECT_TRUE(msgs.Warnings()[0].starts_with("Name zu lang: ..\\xxx"));
  EXPECT_TRUE(named.immos.empty());
  // The element must keep its type as well: turning it into track without placing the model would
  // lose the bridge.
  EXPECT_EQ(named.tracks[0].type, kGleisModell);
}

}  // namespace
}  // namespace nahtstein
