/*
 * Runs the conversion page's functions against real files: a test builds a small layout, writes it
 * to a temporary folder, calls ApplyKonvPage, TrackValuesFromLayout or LayoutModelTitles with its
 * path, and judges the outcome by reloading the file, comparing its bytes or reading the recorded
 * messages. The fixture keeps the bytes as first written, so that a case can start from them again
 * and a failing run can be shown to have left them alone. The last test fills the buffer-stop
 * catalog from a temporary host folder instead of by hand.
 */
#include "pages/convert_page.h"

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "support/host_dir.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeMarker;
using test::MakeTrack;

// Marker 1 -> bridge 2 -> marker 3; bridge 4 off the strand; end track 5 without a stop;
// a buffer-stop element 6 whose end 2 is open.
std::vector<uint8_t> Layout() {
  test::LayoutSpec s;
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec b2 = MakeTrack(2, 6, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Bruecke");
  GleisRec m3 = MakeMarker(3, 2, {1000, 0, 0}, {1100, 0, 0});
  GleisRec b4 = MakeTrack(4, 6, {0, 3000, 0}, {1000, 3000, 0}, {1, 0, 0}, "Bruecke");
  GleisRec e5 = MakeTrack(5, 2, {0, 6000, 0}, {1000, 6000, 0}, {1, 0, 0}, "Abstellgleis");
  GleisRec p6 = MakeTrack(6, 6, {0, 9000, 0}, {400, 9000, 0}, {1, 0, 0}, "Prellbock");
  // Prellbock1 is also a title in the fixture's catalog. The case that converts buffer-stop models
  // turns this element into type 2 and leaves the bridges, which are of type 6 too, as they are.
  p6.SetModel("\\Bruecken\\Prellbock1.mod");
  Connect(m1, 2, b2, 1);
  Connect(b2, 2, m3, 1);
  s.tracks = {m1, b2, m3, b4, e5, p6};
  return test::BuildLayout(s);
}

class KonvPage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(path, Layout());
    original = test::ReadBytes(path);
    stops.titles = {"Prellbock1", "Holz"};
    for (const auto& t : stops.titles) stops.models.Add(t);
  }
  bool Apply(const KonvParams& p, const MarkerSpec& spec = {}) {
    return ApplyKonvPage(p, stops, spec, path.string(), msgs).ok;
  }
  // Loading reports to the same recorder as the page, so what the page itself said has to be
  // checked before this is called.
  AnlageDoc Reload() {
    AnlageDoc doc;
    EXPECT_TRUE(doc.Load(path, msgs));
    return doc;
  }
  std::vector<int32_t> Types() {
    std::vector<int32_t> types;
    for (const GleisRec& t : Reload().tracks) types.push_back(t.type);
    return types;
  }
  // Must stay declared ahead of path: members are initialised in declaration order, and path is
  // built from dir.
  test::TempDir dir;
  std::filesystem::path path = dir / "anlage.anl";
  std::vector<uint8_t> original;
  BufferStopCatalog stops;
  test::RecordingMessages msgs;
};

TEST_F(KonvPage, EachSettingOfThePage) {
  struct Case {
    const char* what;
    KonvParams params;
    std::vector<int32_t> types;
    size_t immos;
  };
  // The types follow the order of Layout(): marker, bridge 2, marker, bridge 4, end track 5,
  // buffer-stop element 6. Without a title the strand box counts and only bridge 2 changes; with
  // the title Bruecke1 it does not, so bridge 4 is converted as well and two placed models result.
  // In the last case one stop comes from element 6 and one is added at end track 5.
  const Case cases[] = {
      {"nothing chosen", {}, {6, 6, 6, 6, 2, 6}, 0},
      {"empty item, a buffer stop title", {kKonvEmptyItem, false, "", "Holz"}, {6, 6, 6, 6, 2, 6}, 1},
      {"Immobilie on the strand", {kKonvToImmo, true, "", ""}, {6, 1, 6, 6, 2, 6}, 1},
      {"Immobilie with a title, strand box set", {kKonvToImmo, true, "Bruecke1", ""}, {6, 1, 6, 1, 2, 6}, 2},
      {"Gleis on the whole layout", {kKonvToTrack, false, "", ""}, {1, 1, 1, 1, 2, 1}, 0},
      // The converted buffer-stop element is an end track with its stop when the stops are
      // added, so it gets no second one.
      {"Prellbock, then stops", {kKonvBufferStopModels, false, "", "Holz"}, {6, 6, 6, 6, 2, 2}, 2},
  };
  for (const Case& c : cases) {
    // The previous case has rewritten the file, so the next one starts from the first bytes again.
    test::WriteBytes(path, original);
    msgs.clear();
    ASSERT_TRUE(Apply(c.params)) << c.what;
    EXPECT_TRUE(msgs.all.empty()) << c.what;
    EXPECT_EQ(Types(), c.types) << c.what;
    const AnlageDoc doc = Reload();
    EXPECT_EQ(doc.immos.size(), c.immos) << c.what;
    // Compares pointers, not texts. That is enough because c refers to the array's own element and
    // the descriptions all differ.
    if (c.what == cases[1].what) {
      EXPECT_EQ(doc.immos[0].name, "..\\Prellbock\\Holz");
    }
  }
  // Nothing chosen writes the layout back as it was.
  test::WriteBytes(path, original);
  ASSERT_TRUE(Apply({}));
  EXPECT_EQ(test::ReadBytes(path), original);
}

TEST_F(KonvPage, SecondRunAddsNoSecondStop) {
  const KonvParams p{kKonvEmptyItem, false, "", "Holz"};
  ASSERT_TRUE(Apply(p));
  const auto once = test::ReadBytes(path);
  // Compared with the result of the first run, not with the original: end track 5 already has its
  // stop now, and the page must recognise it after reloading and leave every byte alone.
  ASSERT_TRUE(Apply(p));
  EXPECT_EQ(test::ReadBytes(path), once);
}

TEST_F(KonvPage, FailuresWriteNothing) {
  struct Case {
    KonvParams params;
    MarkerSpec spec;
    std::string warning;
  };
  // The typed title is not trimmed: the blank after holz is kept, which is why the message shows
  // two blanks in a row. The last case starts its strand at bridge 4, which is connected to
  // nothing, so no end marker can be reached from there.
  const Case cases[] = {
      {{kKonvBufferStopModels, false, "Bruecke1", ""}, {}, "Prellbock-Modell Bruecke1 nicht gefunden!\n"},
      {{kKonvToImmo, true, "", ""}, {77, kStrandForward, 0}, "Gleis Nr. 77 nicht gefunden!\n"},
      // A typed buffer-stop title that names none of the host's models.
      {{kKonvEmptyItem, false, "", "Gibtsnicht"}, {}, "Prellbock-Modell Gibtsnicht nicht gefunden!\n"},
      {{kKonvToTrack, false, "", "holz "}, {}, "Prellbock-Modell holz  nicht gefunden!\n"},
      // The titled conversion works on the whole layout and succeeds, the stops on the
      // strand then fail: nothing is kept.
      {{kKonvToTrack, true, "Bruecke1", "Holz"}, {4, kStrandForward, 9}, std::string(kEndMarkerNotReached)},
  };
  // The file is not written anew between the cases. Each failing run has to leave it as SetUp
  // wrote it, so a case that saved something would show here at once.
  for (const Case& c : cases) {
    msgs.clear();
    EXPECT_FALSE(Apply(c.params, c.spec));
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{c.warning});
    EXPECT_EQ(test::ReadBytes(path), original);
  }
  // Without the host folder nothing tells which titles exist: the typed one is used.
  msgs.clear();
  EXPECT_TRUE(ApplyKonvPage({kKonvEmptyItem, false, "", "Gibtsnicht"}, BufferStopCatalog{}, {}, path.string(), msgs));
  EXPECT_EQ(Reload().immos.size(), 1u);
}

TEST(KonvTrackValues, LengthAndKindOfOneElement) {
  test::LayoutSpec s;
  s.tracks = {MakeTrack(1, 1, {0, 0, 0}, {1000, 1000, 0}),  // a quarter circle of radius 1000
              MakeTrack(2, 4, {0, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Dreierweiche"),
              MakeTrack(3, 11, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Kreuzung"),
              MakeTrack(4, 2, {0, 0, 0}, {-250, 0, 0}, {-1, 0, 0}, "Abstellgleis")};
  s.tracks[2].endCount = 6;
  test::TempDir dir;
  const auto path = dir / "werte.anl";
  test::WriteBytes(path, test::BuildLayout(s));
  struct Case {
    const char* nr;
    const char* length;
    int kind;
  };
  // One unit is a centimetre and the text is in metres: the quarter circle measures pi / 2 * 1000
  // = 1570.8 units, hence 15.708. Blanks and a plus sign around a number are accepted. The
  // crossing has a length but no kind, which is reported as -1.
  const Case cases[] = {{"1", "15.708", 1}, {" +2 ", "20.000", 3}, {"3", "10.000", -1}, {"4", "2.500", 0}};
  test::RecordingMessages msgs;
  for (const Case& c : cases) {
    const KonvTrackLookup r = TrackValuesFromLayout(path.string(), c.nr, msgs);
    ASSERT_TRUE(r.layoutOk && r.values) << c.nr;
    EXPECT_EQ(r.values->lengthText, c.length) << c.nr;
    EXPECT_EQ(r.values->kindIndex, c.kind) << c.nr;
  }
  EXPECT_TRUE(msgs.all.empty());
  // A number no element has is said; a text that is no number is refused before loading.
  const struct {
    const char* nr;
    bool loaded;
    const char* warning;
  } none[] = {
      {"9", true, "Gleis Nr. 9 nicht gefunden!\n"},
      {"65537", true, "Gleis Nr. 65537 nicht gefunden!\n"},
      {"-1", true, "Gleis Nr. -1 nicht gefunden!\n"},
      {"2x", false, "Das Feld „Nr.“ enthält „2x“: bitte eine ganze Zahl eingeben."},
      {"1,5", false, "Das Feld „Nr.“ enthält „1,5“: bitte eine ganze Zahl eingeben."},
      {"", false, "Bitte bei „Nr.“ die Nummer eines Gleises eingeben.\n"},
  };
  // 65537 is 65536 + 1. Cut down to a 16-bit id it would be 1, an element that exists, so the
  // number has to be looked up at its full width.
  for (const auto& c : none) {
    msgs.clear();
    // The refused texts come with a file that does not exist. Their single warning is about the
    // field, which shows that no loading was tried.
    const KonvTrackLookup r = TrackValuesFromLayout(c.loaded ? path.string() : "fehlt.anl", c.nr, msgs);
    EXPECT_EQ(r.layoutOk, c.loaded) << c.nr;
    EXPECT_FALSE(r.values) << c.nr;
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{c.warning});
  }
  msgs.clear();

  // A layout that stops half-way shows nothing of it.
  auto bytes = test::ReadBytes(path);
  bytes.resize(bytes.size() - 10);
  test::WriteBytes(path, bytes);
  // Element 1 is the first of four tracks, so the ten bytes cut from the end are not its own;
  // still no values may be returned.
  const KonvTrackLookup broken = TrackValuesFromLayout(path.string(), "1", msgs);
  EXPECT_FALSE(broken.layoutOk);
  EXPECT_FALSE(broken.values);
  ASSERT_FALSE(msgs.Warnings().empty());
  // Only the last warning is compared, since loading can report its own finding first. The check
  // for an empty list above matters because back() on one is undefined.
  EXPECT_EQ(msgs.Warnings().back(), "Anlage " + path.string() + " nicht OK!");
}

TEST(KonvModelList, OneEntryPerModelIgnoringCaseSorted) {
  test::LayoutSpec s;
  // Six names but five models, as two differ only in case and the first spelling gives the title.
  // Sorting ignores case too: b stands before Steg, whereas byte order would put it last.
  const char* models[] = {"\\Bruecken\\Steg.mod", "\\Bruecken\\A.mod",         "\\bruecken\\a.mod",
                          "\\Bruecken\\b.mod",    "\\Bruecken\\Sub\\Deck.mod", "\\Andere\\Deck.mod"};
  uint16_t id = 1;
  for (const char* m : models) {
    s.tracks.push_back(MakeTrack(id, 6, {0, id * 1000, 0}, {1000, id * 1000, 0}));
    s.tracks.back().SetModel(m);
    ++id;
  }
  // A track of type 1 adds no title to the list.
  s.tracks.push_back(MakeTrack(id, 1, {0, 0, 0}, {1000, 0, 0}));
  test::TempDir dir;
  const auto path = dir / "modelle.anl";
  test::WriteBytes(path, test::BuildLayout(s));
  test::RecordingMessages msgs;
  // Each title names its model: below "\\Bruecken\\" without ".mod", elsewhere the whole name.
  const std::vector<std::string> titles = {"\\Andere\\Deck.mod", "A", "b", "Steg", "Sub\\Deck"};
  EXPECT_EQ(LayoutModelTitles(path.string(), msgs), titles);
  EXPECT_TRUE(msgs.all.empty());

  // Every listed title converts exactly its model's elements.
  const auto original = test::ReadBytes(path);
  for (const std::string& title : titles) {
    test::WriteBytes(path, original);
    // The empty buffer-stop title and the empty catalog keep stops out of the result, so the
    // number of placed models equals the number of elements the title matched. The two models
    // named Deck in different folders must give one each.
    ASSERT_TRUE(ApplyKonvPage({kKonvToImmo, false, title, ""}, BufferStopCatalog{}, {}, path.string(), msgs));
    AnlageDoc doc;
    ASSERT_TRUE(doc.Load(path, msgs));
    EXPECT_EQ(doc.immos.size(), title == "A" ? 2u : 1u) << title;  // "A" names both spellings
  }

  EXPECT_FALSE(LayoutModelTitles((dir / "fehlt.anl").string(), msgs));
  EXPECT_EQ(msgs.Warnings().back(), "Anlage " + (dir / "fehlt.anl").string() + " nicht OK!");
}

TEST(KonvBufferStops, TitlesFromTheHostFolder) {
  test::TempDir host;
  std::filesystem::create_directories(host / "PRELLBOCK");
  for (const char* f : {"Prellbock1.mod", "holz.MOD", "Liesmich.txt"}) test::WriteBytes(host / "PRELLBOCK" / f, {});
  SetHostInstallDirOption(host.path().string());
  BufferStopCatalog catalog;
  EXPECT_TRUE(FillBufferStopCatalog(catalog));
  // Titles keep the spelling of the file name without its extension, whichever case that has.
  // Capitals come first here, so Prellbock1 precedes holz, unlike in the list of layout models.
  EXPECT_EQ(catalog.titles, (std::vector<std::string>{"Prellbock1", "holz"}));
  EXPECT_TRUE(catalog.models.Contains("HOLZ"));

  test::TempDir empty;
  SetHostInstallDirOption(empty.path().string());
  // A host folder without buffer stops gives an empty list, and filling the catalog from it
  // reports false.
  EXPECT_EQ(HostBufferStopTitles(), std::vector<std::string>{});
  BufferStopCatalog none;
  EXPECT_FALSE(FillBufferStopCatalog(none));
  // The option is set through a free function and not through an object of this test, so it is
  // cleared to keep the temporary folder from reaching later tests.
  SetHostInstallDirOption(std::nullopt);
}

}  // namespace
}  // namespace nahtstein
