/*
 * Follows the edit page from typed text to changed layout. ToWorkParams turns the fields into
 * parameters or refuses them with a warning, ApplyWork carries out the chosen steps on a document
 * in memory, and ApplyWorkPage does the same for a layout file, which must stay as it was when a
 * step fails. The remaining tests cover the lists of styles: BuildTrackStyleList and
 * TargetStyleItems work from the host's ini files, StylesInLayout from the tracks of a layout.
 * Lengths are typed in metres and compared in units of a centimetre.
 */
#include "pages/edit_page.h"

#include <gtest/gtest.h>

#include <fstream>

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "support/ini_file.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeMarker;
using test::MakeTrack;
using test::RecordingMessages;
using W = std::vector<std::string>;

TEST(EditPage, TextsConvertByThePageRules) {
  RecordingMessages messages;
  // One object serves the whole test and is changed step by step, so earlier choices such as the
  // ticked ramp stay in force further down.
  WorkFields f;
  f.rampe = true;
  f.z1 = "1";
  f.z2 = "5";
  std::optional<WorkParams> p = ToWorkParams(f, messages);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rampSpec, (RampSpec{100, 500, true, true, 0.0, false}));
  EXPECT_EQ(p->distance, 0);  // no parallel track asked for
  EXPECT_EQ(p->markerAction, -1);
  EXPECT_EQ(p->styleMode, kStyleNothing);

  struct Text {
    std::string steigung;
    double slope;
    // Tells an empty field from a typed slope, since the value 0.0 alone could mean either.
    bool given;
  } const slopes[] = {{"2", 0.02, true}, {"", 0.0, false}, {"1,5", 0.015, true}, {"-3.5", -0.035, true}};
  for (const Text& t : slopes) {
    f.steigung = t.steigung;
    p = ToWorkParams(f, messages);
    ASSERT_TRUE(p) << t.steigung;
    EXPECT_DOUBLE_EQ(p->rampSpec.slope, t.slope) << t.steigung;
    EXPECT_EQ(p->rampSpec.hasSlope, t.given) << t.steigung;
  }
  // An empty height means not given, which the flag records; 0.29 must be rounded to reach 29, as
  // the product with 100 falls just short of it.
  f.z1 = "";
  f.z2 = "0.29";
  p = ToWorkParams(f, messages);
  EXPECT_FALSE(p->rampSpec.hasZ1);
  EXPECT_EQ(p->rampSpec.z2, 29);

  f.parallelgleis = true;
  // The sign is kept, so a copy can lie on either side. 0.006 m is 0.6 units and rounds to 1, just
  // enough to count as a distance.
  const std::pair<std::string, int32_t> distances[] = {{"4.5", 450}, {"-4,5", -450}, {"0.006", 1}, {"  2.25 ", 225}};
  for (const auto& [text, units] : distances) {
    f.abstand = text;
    EXPECT_EQ(ToWorkParams(f, messages)->distance, units) << text;
  }
  EXPECT_TRUE(messages.all.empty());

  f.styleBoxes = {true, false, true, false, true};
  f.customStyle = true;
  // Leading zeros are accepted, the form in which StylesInLayout lists the styles. The target text
  // below has the form of TargetStyleItems, of which only the number is read.
  f.customStyleText = "005";
  f.targetStyleText = "  12 Kanal";
  f.styleMode = kStyleMarkedStrand;
  f.markerAction = kMarkerConvert;
  p = ToWorkParams(f, messages);
  ASSERT_TRUE(p);
  StyleFilter expected;
  // The fifth box lands at index 8, the number the built-in list gives to Wasserweg, and index 9
  // stands for the custom style.
  expected.flags = {true, false, true, false, false, false, false, false, true, true};
  expected.customStyle = 5;
  EXPECT_EQ(p->styleFilter, expected);
  EXPECT_EQ(p->targetStyle, 12);
  EXPECT_EQ(p->styleMode, kStyleMarkedStrand);
  EXPECT_EQ(p->markerAction, kMarkerConvert);
}

// What the page refuses before anything is loaded, naming the field: a ramp with nothing
// to go by would lay the whole strand at 0, a copy at distance 0 would lie on the strand,
// and texts that are no number.
TEST(EditPage, RefusesFieldsThatSayNothingOrNoNumber) {
  struct Case {
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*set)(WorkFields&);
    const char* warning;
  } const cases[] = {
      {[](WorkFields& f) { f.rampe = true; }, "Rampe: bitte „Z1“, „Z2“ oder „Steigung“ angeben!\n"},
      {[](WorkFields& f) { f.parallelgleis = true; },
       "Parallelgleis: bitte bei „Abstand“ einen Abstand in Metern angeben, der nicht 0 ist!\n"},
      {[](WorkFields& f) {
         f.parallelgleis = true;
         // 0.4 units round to 0, so this distance is refused like a typed 0 although the text is a
         // valid number.
         f.abstand = "0,004";
       },
       "Parallelgleis: bitte bei „Abstand“ einen Abstand in Metern angeben, der nicht 0 ist!\n"},
      {[](WorkFields& f) {
         f.parallelgleis = true;
         f.abstand = "";
       },
       "Parallelgleis: bitte bei „Abstand“ einen Abstand in Metern angeben, der nicht 0 ist!\n"},
      {[](WorkFields& f) {
         f.rampe = true;
         f.steigung = "2 %";
       },
       "Das Feld „Steigung“ enthält „2 %“: bitte eine Zahl in Prozent eingeben."},
      {[](WorkFields& f) {
         f.rampe = true;
         // A single blank is not the same as an empty field: it counts as text that is no number,
         // whereas an empty height merely means not given.
         f.z1 = " ";
       },
       "Das Feld „Z1“ enthält „ “: bitte eine Zahl in Metern eingeben."},
      {[](WorkFields& f) {
         f.styleMode = kStyleWholeLayout;
         f.targetStyleText = "zwei";
       },
       "Das Feld „nach“ enthält „zwei“: bitte eine ganze Zahl eingeben."},
      {[](WorkFields& f) {
         f.styleMode = kStyleWholeLayout;
         f.customStyle = true;
         f.customStyleText = "5a";
       },
       "Das Feld „Gleisstil“ enthält „5a“: bitte eine ganze Zahl eingeben."},
  };
  // Fields and recorder are new for each case, so exactly one warning is expected and no tick
  // carries over from the case before.
  for (const Case& c : cases) {
    WorkFields f;
    c.set(f);
    RecordingMessages messages;
    EXPECT_FALSE(ToWorkParams(f, messages)) << c.warning;
    EXPECT_EQ(messages.Warnings(), W{c.warning});
  }
  // Fields of operations that are not chosen are not read.
  WorkFields unused;
  unused.steigung = "steil";
  unused.abstand = "0";
  unused.targetStyleText = "zwei";
  RecordingMessages messages;
  EXPECT_TRUE(ToWorkParams(unused, messages));
}

// Marker 1 -> A (id 2, x 0..1000) -> B (id 3, x 1000..2000) -> marker 4 (a _Marker02).
AnlageDoc MarkedStrand() {
  AnlageDoc doc;
  doc.tracks.push_back(MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0}));
  doc.tracks.push_back(MakeTrack(2, 1, {0, 0, 0}, {1000, 0, 0}));
  doc.tracks.push_back(MakeTrack(3, 1, {1000, 0, 0}, {2000, 0, 0}));
  doc.tracks.push_back(MakeMarker(4, 2, {2000, 0, 0}, {2100, 0, 0}));
  Connect(doc.tracks[0], 2, doc.tracks[1], 1);
  Connect(doc.tracks[1], 2, doc.tracks[2], 1);
  Connect(doc.tracks[2], 2, doc.tracks[3], 1);
  return doc;
}

TEST(ApplyWork, EverythingAtOnceWorksOnTheSameStrandInItsOrder) {
  WorkFields f;
  f.rampe = true;
  f.z1 = "1";
  f.z2 = "5";
  f.parallelgleis = true;
  f.abstand = "4.5";
  f.strangUmkehren = true;
  f.styleBoxes[0] = true;
  f.targetStyleText = "2 Strasse";
  f.styleMode = kStyleMarkedStrand;
  f.markerAction = kMarkerDelete;
  AnlageDoc doc = MarkedStrand();
  RecordingMessages messages;
  ASSERT_TRUE(ApplyWork(*ToWorkParams(f, messages), {}, doc, messages));
  EXPECT_TRUE(messages.all.empty());
  // Four records and two copies. The deleted start marker keeps its place in memory with its id
  // set to 0, so the indexes used below still hold.
  ASSERT_EQ(doc.tracks.size(), 6u);
  // Bound only after ApplyWork has run: the appended copies can make the vector move its records,
  // which would leave earlier references dangling.
  const GleisRec& a = doc.tracks[1];
  const GleisRec& b = doc.tracks[2];
  // Ramped from 1 m to 5 m, then reversed.
  EXPECT_EQ(a.startPos, (Pos3{1000, 0, 300}));
  // The ramp climbs 400 units over a strand of 1000 + 1000, so the joint between A and B lies at
  // 100 + 200 = 300. Reversing swaps each element's start and end, which is why A now starts at
  // that joint and ends at 100.
  EXPECT_EQ(a.endPos, (Pos3{0, 0, 100}));
  EXPECT_EQ(b.startPos, (Pos3{2000, 0, 500}));
  EXPECT_EQ(a.style, 2);
  EXPECT_EQ(b.style, 2);
  // The copies carry the ramp's heights but are neither reversed nor restyled.
  const GleisRec& a2 = doc.tracks[4];
  const GleisRec& b2 = doc.tracks[5];
  // 4.5 m are 450 units to the side. The copy still runs from low to high, because it was made
  // before the reversal.
  EXPECT_EQ(a2.startPos, (Pos3{0, 450, 100}));
  EXPECT_EQ(b2.endPos, (Pos3{2000, 450, 500}));
  EXPECT_EQ(a2.style, 0);
  // New ids follow the highest one in use, which was 4.
  EXPECT_EQ(a2.id, 5);
  EXPECT_EQ(b2.id, 6);
  // The start marker goes last; the other marker stays.
  EXPECT_EQ(doc.tracks[0].id, 0);
  EXPECT_EQ(doc.tracks[3].id, 4);
  // Since the reversal, A's end 2 is its former start, the one joined to the start marker.
  // Deleting the marker has to clear this link and not the one at the old position.
  EXPECT_EQ(a.links[1].otherId, 0);
}

// A switch whose branch is open stays a switch unless "nicht benötigte Weichen" is ticked,
// whatever the style conversion does.
TEST(ApplyWork, UnneededSwitchesGoOnlyWhenAsked) {
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove);
    AnlageDoc doc;
    doc.tracks.push_back(MakeTrack(1, kGleisWeiche, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Weiche"));
    doc.tracks.push_back(MakeTrack(2, kGleisGleis, {1000, 0, 0}, {2000, 0, 0}));
    // Leaves end 3, the branch, unconnected, which is what makes the switch an unneeded one.
    Connect(doc.tracks[0], 2, doc.tracks[1], 1);
    WorkParams p;
    p.styleMode = kStyleWholeLayout;
    p.targetStyle = 2;
    p.removeUnneededSwitches = remove;
    RecordingMessages messages;
    ASSERT_TRUE(ApplyWork(p, {}, doc, messages));
    EXPECT_EQ(doc.tracks[0].endCount, remove ? 2 : 3);
    EXPECT_EQ(doc.tracks[1].links[0].otherId, 1);
  }
}

// "Rampe" from 0 to 0,5 m over 100 elements of 1 m: every joint half a centimetre higher
// than the one before it, rounded, never a step at the end.
TEST(ApplyWork, ARampRisesSteadilyAlongTheStrand) {
  AnlageDoc doc;
  for (int i = 0; i < 100; ++i)
    doc.tracks.push_back(MakeTrack(static_cast<uint16_t>(i + 1), 1, {i * 100, 0, 0}, {(i + 1) * 100, 0, 0}));
  for (size_t i = 0; i + 1 < doc.tracks.size(); ++i) Connect(doc.tracks[i], 2, doc.tracks[i + 1], 1);
  WorkFields f;
  f.rampe = true;
  f.z1 = "0";
  f.z2 = "0,5";
  RecordingMessages messages;
  // This layout has no markers, so the strand is named by its first element instead.
  ASSERT_TRUE(ApplyWork(*ToWorkParams(f, messages), {1, 1, -1}, doc, messages));
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    // Joint i lies at i / 2 units, rounded up at the half, which in integers is (i + 1) / 2:
    // joints 0 to 4 give 0, 1, 1, 2, 2, and joint 100 gives 50, the full 0,5 m. An element's end
    // is joint i + 1, hence i + 2 in the next line.
    EXPECT_EQ(doc.tracks[i].startPos.z, static_cast<int32_t>(i + 1) / 2) << i;
    EXPECT_EQ(doc.tracks[i].endPos.z, static_cast<int32_t>(i + 2) / 2) << i;
  }
}

TEST(ApplyWork, TheFirstFailingStepEndsItAndNothingIsWritten) {
  test::TempDir dir;
  const auto path = dir.path() / "a.anl";
  AnlageDoc doc = MarkedStrand();
  test::WriteBytes(path, doc.Serialize());
  const std::vector<uint8_t> before = test::ReadBytes(path);

  WorkFields f;
  f.rampe = true;
  f.z2 = "3";
  f.strangUmkehren = true;
  f.markerAction = kMarkerDelete;
  RecordingMessages messages;
  EXPECT_FALSE(ApplyWorkPage(f, {99, 1, -1}, path.string(), messages));
  // Reversing and deleting the marker were chosen as well and depend on the same strand; the
  // single warning shows that nothing more was tried after the first failure.
  EXPECT_EQ(messages.Warnings(), W{TrackNumberNotFoundMessage(99)});
  EXPECT_EQ(test::ReadBytes(path), before);

  // Only the switch clean-up with mode "Nichts", or nothing at all: written back unchanged.
  for (bool cleanUp : {false, true}) {
    WorkFields none;
    none.nichtBenoetigteWeichen = cleanUp;
    none.markerAction = kMarkerKeep;
    messages.clear();
    EXPECT_TRUE(ApplyWorkPage(none, {}, path.string(), messages));
    EXPECT_TRUE(messages.all.empty());
    // Equal bytes also require that loading and saving reproduce the file exactly.
    EXPECT_EQ(test::ReadBytes(path), before);
  }
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  // Binary mode writes the line ends as given, so files with a bare line feed and the one with
  // carriage returns stay different on Windows too.
  std::ofstream(p, std::ios::binary) << text;
}

TEST(TrackStyleList, StyleFilesSortedByNumberWithTheirNames) {
  test::TempDir host;
  const auto gleise = host.path() / "Gleise";
  WriteText(gleise / "Gleis0.ini", "[Gleis]\nName=Gleis\n");
  // Written ahead of Gleis2 and also ahead of it as text, but 12 has to follow 2 in the list, as
  // the numbers are compared.
  WriteText(gleise / "Gleis12.ini", "[Gleis]\r\nName=Kanal\r\n");
  WriteText(gleise / "Gleis2.ini", "[Gleis]\nName=Strasse\n");
  WriteText(gleise / "Gleis7.INI", "[Sonst]\nName=Ohne\n");    // no name: the number alone
  WriteText(gleise / "gleis5.ini", "[Gleis]\nName=klein\n");   // lower-case g: skipped
  WriteText(gleise / "GleisX.ini", "[Gleis]\nName=X\n");       // no number: skipped
  WriteText(gleise / "Gleis 3.ini", "[Gleis]\nName=Blank\n");  // blank before the number: skipped
  WriteText(gleise / "Weiche1.ini", "[Gleis]\nName=W\n");
  const std::string dir = host.path().string() + "/";

  const std::vector<TrackStyleEntry> list = BuildTrackStyleList(dir);
  const std::vector<TrackStyleEntry> expected = {{0, "Gleis"}, {2, "Strasse"}, {7, std::nullopt}, {12, "Kanal"}};
  EXPECT_EQ(list, expected);
  const W items = TargetStyleItems(list);
  // Numbers are right-aligned to four places, and an entry without a name ends after its number
  // with no blank.
  EXPECT_EQ(items, (W{"   0 Gleis", "   2 Strasse", "   7", "  12 Kanal"}));
  WorkFields f;
  f.styleMode = kStyleWholeLayout;
  // Feeds a list item back as typed text: the padding and the name must not disturb reading the
  // number.
  f.targetStyleText = items[3];
  RecordingMessages messages;
  EXPECT_EQ(ToWorkParams(f, messages)->targetStyle, 12);

  // Expected both without a host folder and with one that holds no style files. These items carry
  // no padding.
  const W builtIn = {"0 Gleis", "1 el. Gleis", "2 Strasse", "3 el. Strasse", "8 Wasserweg"};
  EXPECT_EQ(TargetStyleItems(BuildTrackStyleList(std::nullopt)), builtIn);
  test::TempDir empty;
  EXPECT_EQ(TargetStyleItems(BuildTrackStyleList(empty.path().string() + "/")), builtIn);
}

TEST(TrackStyleList, StyleFileBeyondTheSizeLimitGivesItsNumberAlone) {
  test::TempDir host;
  WriteText(host.path() / "Gleise" / "Gleis1.ini", "[Gleis]\nName=Eins\n");
  // The name stands at the very start, so reading just up to the limit would still find it.
  // Expected instead is that the file's content goes unused and a warning names the file.
  WriteText(host.path() / "Gleise" / "Gleis4.ini", "[Gleis]\nName=Riesig\n" + std::string(kMaxHostTextFileSize, ' '));
  test::RecordingMessages msgs;
  const std::vector<TrackStyleEntry> expected = {{1, "Eins"}, {4, std::nullopt}};
  EXPECT_EQ(BuildTrackStyleList(host.path().string() + "/", &msgs), expected);
  EXPECT_EQ(msgs.Warnings(),
            std::vector<std::string>{HostTextFileTooLargeMessage(host.path() / "Gleise" / "Gleis4.ini")});
}

TEST(TrackStyleList, EqualNumbersKeepTheOrderFound) {
  test::TempDir host;
  WriteText(host.path() / "Gleise" / "Gleis02.ini", "[Gleis]\nName=Zweite\n");
  WriteText(host.path() / "Gleise" / "Gleis1.ini", "[Gleis]\nName=Eins\n");
  WriteText(host.path() / "Gleise" / "Gleis2.ini", "[Gleis]\nName=Strasse\n");
  // Gleis02 and Gleis2 both give the number 2, so sorting by number must not exchange them; both
  // entries are kept.
  const std::vector<TrackStyleEntry> expected = {{1, "Eins"}, {2, "Zweite"}, {2, "Strasse"}};
  EXPECT_EQ(BuildTrackStyleList(host.path().string() + "/"), expected);
}

TEST(StylesInLayout, EveryStyleOnceZeroPaddedAndSorted) {
  test::TempDir dir;
  AnlageDoc doc = MarkedStrand();
  doc.tracks[1].style = 12;
  doc.tracks[2].style = 3;
  test::WriteBytes(dir.path() / "a.anl", doc.Serialize());
  RecordingMessages messages;
  // The two markers share style 0, which is listed once. Padding to three digits lets the order as
  // text agree with the order by number.
  EXPECT_EQ(StylesInLayout((dir.path() / "a.anl").string(), messages), (W{"000", "003", "012"}));
  const std::string missing = (dir.path() / "fehlt.anl").string();
  // A layout that cannot be loaded gives no list at all, which a caller can tell from an empty
  // one.
  EXPECT_EQ(StylesInLayout(missing, messages), std::nullopt);
  ASSERT_FALSE(messages.Warnings().empty());
  EXPECT_EQ(messages.Warnings().back(), "Anlage " + missing + " nicht OK!");
}

}  // namespace
}  // namespace nahtstein
