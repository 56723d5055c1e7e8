/*
 * Tests the model page's functions on real layout files in a temporary directory: parsing the
 * fields, changing, inserting and deleting, fetching exact values, listing names, and exporting
 * and importing the list. The fixture writes a fresh four-model layout before each of its tests
 * and keeps the bytes, so a test either reloads the file to see what was written or compares bytes
 * to see that nothing was. Callbacks stand in for the file dialogs, and messages go to a recorder
 * that keeps adding up, so a step whose messages are compared exactly needs a cleared one. The
 * locale and the host directory are process-wide, so the tests that change them set them back.
 */
#include "pages/immo_page.h"

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/immo_list.h"
#include "support/host_dir.h"
#include "testkit/demo_files.h"
#include "testkit/env.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/same_bytes.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Recorded;

// "Haus" and "haus" differ only in case, which the name matching and the name list depend on. The
// ids 1 to 4 have no gap, so an inserted model must become 5. Haus has z -100, which the page
// shows as 0.00, and the heading (0, -1), which it shows as -90.
std::vector<uint8_t> Layout() {
  test::LayoutSpec s;
  s.immos = {test::MakeImmo(1, "Haus", {0, 0, -100}, {0, -1, 0}), test::MakeImmo(2, "haus", {5000, 5000, 0}),
             test::MakeImmo(3, "Baum", {1000, 2000, 0}), test::MakeImmo(4, "Altbau", {0, 0, 0})};
  // In hundredths of the page's unit: 1234 is shown as 12.34 and 250 as 2.50.
  s.immos[0].length = 1234;
  s.immos[0].width = 250;
  return test::BuildLayout(s);
}

class ImmoPage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(layout, Layout());
    original = test::ReadBytes(layout);
  }
  // Loads with a recorder of its own, so that messages of the check don't mix with those of the
  // call under test in msgs.
  AnlageDoc Reload() {
    AnlageDoc d;
    test::RecordingMessages quiet;
    EXPECT_TRUE(d.Load(layout, quiet));
    return d;
  }
  // A dialog in which the user picks p. It stores the proposed path in proposedSeen, so the
  // callback must not outlive the fixture; p is captured by value because the parameter is gone
  // when the callback runs.
  ListFileChoice Choose(std::filesystem::path p) {
    return [this, p](const std::string& proposed) {
      proposedSeen = proposed;
      return std::optional<std::string>(p.string());
    };
  }
  // Must stay declared before layout, whose initializer uses it: members are initialized in the
  // order of their declaration.
  test::TempDir dir;
  std::filesystem::path layout = dir / "anlage.anl";
  std::vector<uint8_t> original;
  std::string proposedSeen;
  test::RecordingMessages msgs;
};

TEST(ImmoPageFields, NumberRulesAndRefusals) {
  ImmoFields f;
  test::RecordingMessages msgs;
  auto p = ToImmoParams(f, msgs);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->haveXY);
  EXPECT_FALSE(p->z);  // an empty height and heading are not given
  EXPECT_FALSE(p->angle);
  // 0.29 * 100 is slightly below 29 in a double, so cutting off the fraction would give 28; the
  // expected 29 needs rounding.
  f.x = "0.29";
  f.y = "-1,5";
  // Heights are stored 100 lower than typed: 2.5 gives 250 - 100 = 150.
  f.z = "2.5";
  f.winkel = "90";
  p = ToImmoParams(f, msgs);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->haveXY);
  EXPECT_EQ(p->x, 29);
  EXPECT_EQ(p->y, -150);
  EXPECT_EQ(p->z, 150);
  EXPECT_DOUBLE_EQ(*p->angle, 90 * 0.017453292519943295);
  // A position needs both coordinates; x alone counts as none given, without a message.
  f.y.clear();
  EXPECT_FALSE(ToImmoParams(f, msgs)->haveXY);
  EXPECT_TRUE(msgs.all.empty());

  // Each row spoils one field. 1e30 is a valid double but far too large for a coordinate, while
  // -1e999 and 1e400 exceed even a double. The height -21474835,49 gives -2147483549, which still
  // fits 32 bits, and only the 100 taken off for storing brings it to -2147483649, one below the
  // smallest value. A null text stands for a name of 256 characters.
  const std::pair<std::string ImmoFields::*, const char*> bad[] = {
      {&ImmoFields::x, "1e30"},       {&ImmoFields::y, "-1e999"},  {&ImmoFields::z, "-21474835,49"},
      {&ImmoFields::winkel, "1e400"}, {&ImmoFields::neu, nullptr},
  };
  for (const auto& [field, text] : bad) {
    ImmoFields g;
    // The new name is checked when the operation stores it, so the row with the long name needs
    // inserting.
    g.mode = ImmoMode::kInsert;
    g.*field = text ? text : std::string(256, 'n');
    msgs.clear();
    EXPECT_FALSE(ToImmoParams(g, msgs)) << g.*field;
    ASSERT_EQ(msgs.Warnings().size(), 1u);
    // The warning must quote the refused number; for the long name only the refusal and the single
    // warning are checked.
    if (text) {
      EXPECT_NE(msgs.Warnings()[0].find(text), std::string::npos) << msgs.Warnings()[0];
    }
  }
  ImmoFields del;  // deleting never stores the new name
  del.mode = ImmoMode::kDelete;
  del.neu = std::string(256, 'n');
  EXPECT_TRUE(ToImmoParams(del, msgs));
}

TEST_F(ImmoPage, WithoutOperationOrNamesNothingIsLoadedOrWritten) {
  struct Case {
    ImmoMode mode;
    const char* name;
    const char* neu;
    Recorded expected;
  } cases[] = {
      {ImmoMode::kNone, "Haus", "X", {Recorded::kChoice, "Bitte Operation auswählen!"}},
      {ImmoMode::kChange,
       "",
       "X",
       {Recorded::kWarn, "Welche Immobilie soll geändert werden? Bitte ihren Namen bei \"Immobilie:\" angeben!\n"}},
      {ImmoMode::kDelete,
       "",
       "X",
       {Recorded::kWarn, "Welche Immobilie soll gelöscht werden? Bitte ihren Namen bei \"Immobilie:\" angeben!\n"}},
      {ImmoMode::kInsert,
       "Haus",
       "",
       {Recorded::kWarn, "Welche Immobilie soll eingefügt werden? Bitte ihren Namen bei \"Neu:\" angeben!\n"}},
  };
  // The layout path doesn't exist, so an attempt to load it would add a warning of its own.
  // Comparing the whole record with one expected message thus shows that the fields are checked
  // before the file is touched.
  for (const auto& c : cases) {
    ImmoFields f;
    f.mode = c.mode;
    f.immobilie = c.name;
    f.neu = c.neu;
    msgs.clear();
    EXPECT_FALSE(ApplyImmoPage(f, (dir / "fehlt.anl").string(), msgs));  // not even loaded
    EXPECT_EQ(msgs.all, std::vector<Recorded>{c.expected});
  }
}

TEST_F(ImmoPage, ChangeInsertAndNoMatchWriteTheLayout) {
  ImmoFields f;
  f.mode = ImmoMode::kChange;
  // Matches "Haus", as names are compared without regard to case.
  f.immobilie = "HAUS";
  f.x = "10";
  f.y = "20";
  ASSERT_TRUE(ApplyImmoPage(f, layout.string(), msgs));
  AnlageDoc d = Reload();
  // Z and Winkel left empty: the model keeps its height and its heading.
  EXPECT_EQ(d.immos[0].pos, (Pos3{1000, 2000, -100}));
  EXPECT_EQ(d.immos[0].dir, (Punkt3{0, -1, 0}));
  // Typed, even as 0, they are set.
  f.z = "0,5";
  // The other fields still hold the values of the first change, so x and y stay at 1000 and 2000.
  // The height becomes 50 - 100 = -50 and the heading 0 points along x.
  f.winkel = "0";
  ASSERT_TRUE(ApplyImmoPage(f, layout.string(), msgs));
  d = Reload();
  EXPECT_EQ(d.immos[0].pos, (Pos3{1000, 2000, -50}));
  EXPECT_EQ(d.immos[0].dir, (Punkt3{1, 0, 0}));

  // Clears the name and position left from the change; without x and y the new model is placed at
  // (0, 0).
  f = {};
  f.mode = ImmoMode::kInsert;
  f.neu = "Kirche";
  f.z = "2.5";
  f.winkel = "90";
  ASSERT_TRUE(ApplyImmoPage(f, layout.string(), msgs));
  d = Reload();
  ASSERT_EQ(d.immos.size(), 5u);
  EXPECT_EQ(d.immos[4].id, 5);
  EXPECT_EQ(d.immos[4].pos, (Pos3{0, 0, 150}));
  // The cosine of 90 degrees in radians is not exactly 0 in floating point, so x is compared with
  // a tolerance, while the sine rounds to exactly 1.
  EXPECT_NEAR(d.immos[4].dir.x, 0, 1e-7);
  EXPECT_EQ(d.immos[4].dir.y, 1.0f);

  // Deleting a name that no model has counts as success: the call returns true, gives no message
  // and leaves the same bytes.
  const auto before = test::ReadBytes(layout);
  f = {};
  f.mode = ImmoMode::kDelete;
  f.immobilie = "Kirchturm";
  ASSERT_TRUE(ApplyImmoPage(f, layout.string(), msgs));
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));
  EXPECT_TRUE(msgs.all.empty());
}

TEST_F(ImmoPage, ExactValuesAsThePageShowsThemInAnyLocale) {
  // Set before the call, so that both reading "0.1" and writing the fields run under a decimal
  // comma. The page must still take and show a point.
  ASSERT_NE(std::setlocale(LC_ALL, test::kCommaLocale), nullptr);
  ImmoFields f;
  f.x = "0.1";  // empty name: the nearest of all models, and its name is filled in
  f.y = "0";
  ASSERT_EQ(FetchExactImmoPage(f, layout.string(), msgs), ExactImmoResult::kFilled);
  std::setlocale(LC_ALL, "C");
  // Altbau has the same x and y as Haus; the expected result is Haus, the first of the two in the
  // layout.
  EXPECT_EQ(f.immobilie, "Haus");
  EXPECT_EQ(f.nr, "1");
  EXPECT_EQ(f.x, "0.00");
  EXPECT_EQ(f.y, "0.00");
  EXPECT_EQ(f.z, "0.00");  // stored z -100
  EXPECT_EQ(f.winkel, "-90.00");
  EXPECT_EQ(f.laenge, "12.34");
  EXPECT_EQ(f.breite, "2.50");

  f = {};
  // Fits models 1 and 2, so the distance decides: from (4000, 4000), model 2 at (5000, 5000) is
  // nearer than model 1 at the origin. Its stored z of 0 is shown as 1.00.
  f.immobilie = "haus";
  f.x = "40";
  f.y = "40";
  ASSERT_EQ(FetchExactImmoPage(f, layout.string(), msgs), ExactImmoResult::kFilled);
  EXPECT_EQ(f.immobilie, "haus");  // a given name stays as typed
  EXPECT_EQ(f.nr, "2");
  EXPECT_EQ(f.z, "1.00");

  ImmoFields none;
  none.immobilie = "Kirche";
  none.x = "1";
  // A copy to show that a search without a match leaves the fields as typed. It also stays silent,
  // unlike a layout that can't be loaded, which has a result of its own and a warning.
  const ImmoFields kept = none;
  EXPECT_EQ(FetchExactImmoPage(none, layout.string(), msgs), ExactImmoResult::kNoMatch);
  EXPECT_EQ(none.x, kept.x);
  EXPECT_EQ(none.nr, kept.nr);
  EXPECT_TRUE(msgs.all.empty());
  EXPECT_EQ(FetchExactImmoPage(none, (dir / "fehlt.anl").string(), msgs), ExactImmoResult::kFailed);
  EXPECT_EQ(msgs.Warnings().back(), "Anlage " + (dir / "fehlt.anl").string() + " nicht OK!");
}

TEST_F(ImmoPage, NameListHoldsEachNameOnceSorted) {
  // Four models give three names: "Haus" and "haus" count as one, spelled as in the first. A
  // layout that can't be loaded gives no list at all, which a caller can tell from an empty one.
  EXPECT_EQ(ListImmoNames(layout.string(), msgs), (std::vector<std::string>{"Altbau", "Baum", "Haus"}));
  EXPECT_EQ(ListImmoNames((dir / "fehlt.anl").string(), msgs), std::nullopt);
}

TEST(ImmoPageFiles, ProposedListNameAndModelChooser) {
  EXPECT_EQ(ProposedListPath("/a.b/demo.anl"), "/a.b/demo.txt");
  // The dot in the directory "/a.b" must not be taken for the start of an extension.
  EXPECT_EQ(ProposedListPath("/a.b/demo"), "/a.b/demo.txt");
  EXPECT_EQ(ModelNameFromFile("/x/Modelle/Natur/Baum.alt.mod"), "Baum.alt");

  test::RecordingMessages msgs;
  SetHostInstallDirOption("");  // no host
  EXPECT_EQ(ModelChooserStart(msgs), std::nullopt);
  EXPECT_EQ(msgs.Warnings(),
            std::vector<std::string>{std::string("UBEK nicht richtig installiert!\n") + std::string(kHostDirHint)});
  SetHostInstallDirOption(test::DemoHost().string());
  EXPECT_EQ(ModelChooserStart(msgs), (test::DemoHost() / "Modelle" / "*.mod").string());
  // Removes the override rather than setting an empty path, which would mean "no host" to the
  // tests that follow.
  SetHostInstallDirOption(std::nullopt);
}

TEST_F(ImmoPage, ExportWritesTheListAndLeavesTheLayout) {
  // The upper-case extension must select the semicolon just as ".csv" does.
  const auto csv = dir / "liste.CSV";
  ASSERT_TRUE(ExportImmoListPage(layout.string(), Choose(csv), msgs));
  EXPECT_EQ(proposedSeen, (dir / "anlage.txt").string());
  EXPECT_EQ(msgs.all, (std::vector<Recorded>{{Recorded::kInfo, "Immobilienliste wurde erstellt."}}));
  const auto text = test::ReadBytes(csv);
  const std::string start = "Nr;Name;X;Y;Z;Winkel;Laenge;Breite" + std::string(kImmoListLineEnd) +
                            "001;Haus;0,00;0,00;0,00;-90,00;12,34;2,50" + std::string(kImmoListLineEnd) + "002;";
  // Compares only the beginning: the header, the whole first row and the number of the second,
  // which shows the padding to three digits and the decimal comma.
  EXPECT_EQ(std::string(text.begin(), text.end()).substr(0, start.size()), start);
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));

  // Cancelled: nothing at all. Unwritable: a message and no partial file.
  msgs.clear();
  EXPECT_FALSE(ExportImmoListPage(
      layout.string(), [](const std::string&) { return std::nullopt; }, msgs));
  EXPECT_TRUE(msgs.all.empty());
  const auto missing = dir / "kein" / "liste.txt";
  EXPECT_FALSE(ExportImmoListPage(layout.string(), Choose(missing), msgs));
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{missing.string() + " kann nicht geöffnet werden!"});
  EXPECT_FALSE(std::filesystem::exists(dir / "kein"));
}

TEST_F(ImmoPage, ImportReplacesEveryModelOrNothing) {
  const auto list = dir / "liste.txt";
  // The number 0 is not a usable one, so the first row gets the free number 1 and is counted in
  // the message, while 9 is kept. Two models remain of the four, since the list replaces them all.
  const std::string good =
      "Nr\tName\tX\tY\tZ\tWinkel\tLaenge\tBreite\n0\tNeu\t1,5\t2\t1\t0\t3\t4\n9\tAlt\t0\t0\t0\t0\t1\t1\n";
  test::WriteBytes(list, std::vector<uint8_t>(good.begin(), good.end()));
  ASSERT_TRUE(ImportImmoListPage(layout.string(), Choose(list), msgs));
  EXPECT_EQ(msgs.all, (std::vector<Recorded>{{Recorded::kInfo,
                                              "Immobilienliste wurde eingelesen.\n1 Zeile hatte keine eindeutige Nr. "
                                              "und hat eine neue erhalten."}}));
  AnlageDoc d = Reload();
  ASSERT_EQ(d.immos.size(), 2u);
  EXPECT_EQ(d.immos[0].id, 1);
  EXPECT_EQ(d.immos[0].pos, (Pos3{150, 200, 0}));
  EXPECT_EQ(d.immos[1].id, 9);

  // A faulty line, a missing file or a cancelled dialog leave the layout as it is.
  const auto before = test::ReadBytes(layout);
  const std::string bad = good + "\n";
  test::WriteBytes(list, std::vector<uint8_t>(bad.begin(), bad.end()));
  msgs.clear();
  EXPECT_FALSE(ImportImmoListPage(layout.string(), Choose(list), msgs));
  EXPECT_EQ(msgs.all, (std::vector<Recorded>{{Recorded::kWarn, "Fehler in Zeile 4: die Zeile ist leer.\n"}}));
  msgs.clear();
  EXPECT_FALSE(ImportImmoListPage(layout.string(), Choose(dir / "fehlt.txt"), msgs));
  EXPECT_EQ(msgs.Warnings(),
            std::vector<std::string>{"Datei " + (dir / "fehlt.txt").string() + " kann nicht geöffnet werden!"});
  // An empty path counts as cancelled too, besides the missing value used in the export test.
  EXPECT_FALSE(ImportImmoListPage(
      layout.string(), [](const std::string&) { return std::string(); }, msgs));
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));
}

// A list of only its header deletes every placed model, asked first; one that ends inside
// its header line changes nothing.
TEST_F(ImmoPage, ListWithoutRowsAsksBeforeItDeletesEveryModel) {
  const auto list = dir / "liste.csv";
  const auto before = test::ReadBytes(layout);
  const std::string header = "Nr;Name;X;Y;Z;Winkel;Laenge;Breite";
  // Without a line end the header may be the rest of a list that was cut off, so the import fails
  // without asking and without a message.
  test::WriteBytes(list, std::vector<uint8_t>(header.begin(), header.end()));
  EXPECT_FALSE(ImportImmoListPage(layout.string(), Choose(list), msgs));
  EXPECT_TRUE(msgs.all.empty());
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));

  const std::string ended = header + "\r\n";
  test::WriteBytes(list, std::vector<uint8_t>(ended.begin(), ended.end()));
  const Recorded question{Recorded::kAsk, "Die Liste enthält keine Immobilien. Alle 4 Immobilien löschen?"};
  // Answering no makes the import return false, with the question as the only message.
  msgs.answers = {false};
  EXPECT_FALSE(ImportImmoListPage(layout.string(), Choose(list), msgs));
  EXPECT_EQ(msgs.all, std::vector<Recorded>{question});
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));

  msgs.clear();
  msgs.answers = {true};
  ASSERT_TRUE(ImportImmoListPage(layout.string(), Choose(list), msgs));
  EXPECT_EQ(msgs.all, (std::vector<Recorded>{question, {Recorded::kInfo, "Immobilienliste wurde eingelesen."}}));
  EXPECT_EQ(Reload().immos.size(), 0u);
  // Nothing left to delete: nothing to ask.
  msgs.clear();
  ASSERT_TRUE(ImportImmoListPage(layout.string(), Choose(list), msgs));
  EXPECT_EQ(msgs.all, (std::vector<Recorded>{{Recorded::kInfo, "Immobilienliste wurde eingelesen."}}));
  EXPECT_EQ(DeleteAllImmosQuestion(1), "Die Liste enthält keine Immobilien. Die eine Immobilie löschen?");
}

TEST(ImmoPageFiles, DemoRoundTripGivesTheSameLayout) {
  SetHostInstallDirOption(test::DemoHost().string());
  test::TempDir dir;
  const auto layout = dir / "demo.anl";
  const auto original = test::ReadBytes(test::DemoLayout());
  test::WriteBytes(layout, original);
  test::RecordingMessages msgs;
  // Covers both separators. Each pass exports the layout that the previous import wrote, so the
  // second one also starts from a file that has been through the list.
  for (const char* name : {"demo.csv", "demo.txt"}) {
    const std::string list = (dir / name).string();
    auto choose = [&](const std::string&) { return std::optional<std::string>(list); };
    ASSERT_TRUE(ExportImmoListPage(layout.string(), choose, msgs));
    ASSERT_TRUE(ImportImmoListPage(layout.string(), choose, msgs));
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original)) << name;
  }
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{});
  SetHostInstallDirOption(std::nullopt);
}

}  // namespace
}  // namespace nahtstein
