// nahtstein immobilien end to end: the page's fields as options, the shown values and the list.
#include <gtest/gtest.h>

#include "operations/immo_list.h"
#include "pages/immo_page.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

using test::RunCli;

// Checks the immobilien command against a small layout built in memory, whose three models are
// chosen to tell name, position and case handling apart. Each test starts with that layout freshly
// written to a temporary folder and runs commands on it through Run. Results are checked by exit
// code and exact text, by reading the layout back with further commands, or by comparing bytes
// with what the page function makes of the same input through ByPage.
std::vector<uint8_t> Layout() {
  test::LayoutSpec s;
  // Positions are stored in hundredths of a metre, and the shown height is 1 m above the stored
  // one: {100, 200, -100} appears as X 1.00, Y 2.00, Z 0.00, and a stored Z of 0 as 1.00. Names
  // are stored as Windows-1252, so \xE4 is one byte.
  s.immos = {test::MakeImmo(1, "Geb\xE4ude\\Haus", {100, 200, -100}, {0, 1, 0}), test::MakeImmo(2, "Baum", {0, 0, 0}),
             test::MakeImmo(3, "baum", {4000, 0, 0})};
  return test::BuildLayout(s);
}

class CliImmobilien : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteBytes(layout, Layout()); }
  test::CliResult Run(std::vector<std::string> more) {
    std::vector<std::string> a = {"immobilien", layout.string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(a);
  }
  // The layout as the page function leaves a fresh copy.
  std::vector<uint8_t> ByPage(const ImmoFields& f) {
    // Starts from Layout() and not from the current file, so the result is comparable only while
    // the command under test is the sole change made to layout.
    const auto copy = dir / "copy.anl";
    test::WriteBytes(copy, Layout());
    test::RecordingMessages quiet;
    EXPECT_TRUE(ApplyImmoPage(f, copy.string(), quiet));
    return test::ReadBytes(copy);
  }
  test::TempDir dir;
  std::filesystem::path layout = dir / "anlage.anl";
};

TEST_F(CliImmobilien, OptionsFillThePageFields) {
  // BAUM matches both "Baum" at X 0 and "baum" at X 40 m, since case is ignored. Seen from X 30
  // the second is about 10 m away and the first about 30 m, so the second is the one changed.
  const auto r = Run({"--aendern", "--immobilie", "BAUM", "--neu", "Tanne", "--x", "30", "--y", "0,5", "--z", "2",
                      "--winkel", "45", "--doppelte-loeschen"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Operation ausgeführt.\n1 Immobilie geändert\n");  // moved, turned and renamed
  ImmoFields f;
  f.mode = ImmoMode::kChange;
  f.immobilie = "BAUM";
  f.neu = "Tanne";
  f.x = "30";
  f.y = "0,5";
  f.z = "2";
  f.winkel = "45";
  f.doppelteLoeschen = true;
  // Has to come before the insertion below, which ByPage knows nothing of.
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), ByPage(f)));

  EXPECT_EQ(Run({"--einfuegen", "--neu", "M\xC3\xBChle"}).exitCode, 0);  // UTF-8 typed, stored as Windows-1252
  const auto names = Run({"--namen"});
  EXPECT_EQ(names.exitCode, 0);
  EXPECT_EQ(names.out, "Baum\nGeb\xC3\xA4ude\\Haus\nM\xC3\xBChle\nTanne\n");  // the nearer "baum" was renamed
}

// "--aendern" with X and Y alone moves the model and keeps its height and heading.
TEST_F(CliImmobilien, ChangeWithoutZAndWinkelKeepsHeightAndHeading) {
  // The model stands at X 1.00, Y 2.00, so the target 1,5 and 2 is a shift of 0.50 m in X and none
  // in Y. A decimal comma is accepted in the input.
  const auto r = Run({"--aendern", "--immobilie", "Gebäude\\Haus", "--x", "1,5", "--y", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Operation ausgeführt.\n1 Immobilie um (0,50 | 0,00 | 0,00) m verschoben\n");
  const auto shown = Run({"--exakte-werte", "--immobilie", "Gebäude\\Haus"});
  EXPECT_EQ(shown.out,
            "Nr.: 1\nImmobilie: Geb\xC3\xA4ude\\Haus\nX: 1.50\nY: 2.00\nZ: 0.00\nWinkel: 90.00\nLänge: 5.00\n"
            "Breite: 3.00\n");
}

TEST_F(CliImmobilien, ExactValuesPrintWhatThePageShows) {
  // Without a name the model is found by position; the first one stands exactly at 1, 2.
  const auto r = Run({"--exakte-werte", "--x", "1", "--y", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Nr.: 1\nImmobilie: Geb\xC3\xA4ude\\Haus\nX: 1.00\nY: 2.00\nZ: 0.00\nWinkel: 90.00\nLänge: 5.00\n"
            "Breite: 3.00\n");
  const auto none = Run({"--exakte-werte", "--immobilie", "Kirche"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "Keine Immobilie mit dem Namen \"Kirche\" gefunden.\n");
}

TEST_F(CliImmobilien, ListSavedAndLoadedAsThePageDoesIt) {
  const auto list = dir / "liste.csv";
  const auto saved = Run({"--liste-speichern", list.string()});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(saved.out, "Immobilienliste wurde erstellt.\n");
  const auto bytes = test::ReadBytes(list);
  // A .csv list has semicolons, decimal commas, numbers padded to three digits and names in
  // Windows-1252. The text is written with plain \n here and gets the list's real line end in the
  // loop below.
  std::string expected =
      "Nr;Name;X;Y;Z;Winkel;Laenge;Breite\n001;Geb\xE4ude\\Haus;1,00;2,00;0,00;90,00;5,00;3,00\n"
      "002;Baum;0,00;0,00;1,00;0,00;5,00;3,00\n003;baum;40,00;0,00;1,00;0,00;5,00;3,00\n";
  // The search resumes behind the inserted line end. If that line end itself contains \n, resuming
  // at the same place would find it again and never finish.
  for (size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + kImmoListLineEnd.size()))
    expected.replace(at, 1, kImmoListLineEnd);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

  // Nr 0 belongs to no placed model, so this row is read as a new model and numbered on loading,
  // while the three saved rows keep their numbers.
  const std::string edited = std::string(bytes.begin(), bytes.end()) + "0;Neu;1;1;1;0;1;1\n";
  test::WriteBytes(list, std::vector<uint8_t>(edited.begin(), edited.end()));
  const auto loaded = Run({"--liste-laden", list.string()});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(loaded.out,
            "Immobilienliste wurde eingelesen.\n1 Zeile hatte keine eindeutige Nr. und hat eine neue erhalten.\n");
  // Four models give three lines, because "Baum" and "baum" count as one name.
  EXPECT_EQ(Run({"--namen"}).out, "Baum\nGeb\xC3\xA4ude\\Haus\nNeu\n");

  const auto before = test::ReadBytes(layout);
  const auto bad = Run({"--liste-laden", (dir / "fehlt.csv").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "Datei " + (dir / "fehlt.csv").string() + " kann nicht geöffnet werden!\n");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));
}

// The command line never asks: a list without rows deletes every placed model only with
// --alle-loeschen.
TEST_F(CliImmobilien, ListWithoutRowsDeletesOnlyWhenTold) {
  const auto list = dir / "leer.txt";
  const std::string header = "Nr\tName\tX\tY\tZ\tWinkel\tLaenge\tBreite\n";
  test::WriteBytes(list, std::vector<uint8_t>(header.begin(), header.end()));
  const auto before = test::ReadBytes(layout);
  // The list has a complete header and no rows. What the page would ask is printed as an error,
  // and the command stops before writing.
  const auto refused = Run({"--liste-laden", list.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "Die Liste enthält keine Immobilien. Alle 3 Immobilien löschen?\nDie Anlage wurde nicht verändert; mit "
            "--alle-loeschen werden sie gelöscht.\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));

  const auto deleted = Run({"--liste-laden", list.string(), "--alle-loeschen"});
  EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "Immobilienliste wurde eingelesen.\n");
  EXPECT_EQ(Run({"--namen"}).out, "");
  // Not even the header ends: nothing happens.
  test::WriteBytes(layout, before);
  // Dropping the last byte leaves the header line without its end. Even --alle-loeschen must not
  // turn such a cut-off list into a deletion.
  test::WriteBytes(list, std::vector<uint8_t>(header.begin(), header.end() - 1));
  const auto open = Run({"--liste-laden", list.string(), "--alle-loeschen"});
  EXPECT_EQ(open.exitCode, 1);
  EXPECT_EQ(open.err, "");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));
}

TEST_F(CliImmobilien, WrongUsageLoadsNothing) {
  // Contradicting operations, options that do not belong to the chosen operation, a missing value,
  // and an arrow character that Windows-1252 cannot store. Each case needs at least one argument,
  // as c[0] labels its failures.
  const std::vector<std::string> cases[] = {
      {"--aendern", "--loeschen"},
      {"--namen", "--x", "1"},
      {"--liste-speichern", "a.txt", "--liste-laden", "b.txt"},
      {"--exakte-werte", "--aendern"},
      {"--einfuegen", "--neu", "\xE2\x86\x92"},
      {"--liste-speichern"},
      {"--alle-loeschen"},
      {"--liste-speichern", "a.txt", "--alle-loeschen"},
  };
  const auto before = test::ReadBytes(layout);
  for (const auto& c : cases) {
    const auto r = Run(c);
    EXPECT_EQ(r.exitCode, 2) << c[0] << " " << r.err;
    EXPECT_EQ(r.out, "") << c[0];
  }
  // One comparison after the loop covers the cases together, since none of them restores the
  // layout.
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), before));
  // Naming no operation is not wrong usage: it gives the page's own message and exit code 1.
  const auto none = Run({});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "Bitte Operation auswählen!\n");
}

}  // namespace
}  // namespace nahtstein
