/*
 * Drives the join page as a user would, by clicks and typed text, and checks the shared layout
 * path, the file chooser requests and the bytes on disk. Two small layouts are built in memory and
 * written to a temporary folder before each test, and the first becomes the current layout before
 * the sheet opens. Results are read back from the widgets, from the state in h_, and from the
 * recorded messages and requests. The apply test runs the same join through the library function
 * and the command line too, and demands identical files.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_verb.h"
#include "pages/join_page.h"
#include "support/host_dir.h"
#include "testkit/layout_builder.h"
#include "testkit/run_cli.h"

namespace nahtstein::test {
namespace {

namespace fs = std::filesystem;

// A connector track at the end of two tracks along x, and a layout with a connector model
// heading along y, a track, a model and a vehicle.
std::vector<uint8_t> FirstLayout() {
  LayoutSpec s;
  // The first track ends at x = 1000, exactly where the second begins, and Connect below ties end
  // 2 of the one to end 1 of the other.
  s.tracks = {MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}),
              MakeTrack(2, 1, {1000, 0, 0}, {1100, 0, 0}, {1, 0, 0}, "_Nahtstein01")};
  Connect(s.tracks[0], 2, s.tracks[1], 1);
  s.immos = {MakeImmo(1, "Haus", {500, 300, -100})};
  return BuildLayout(s);
}

// Here the connector is a model, not a track, and shares x and y with the start of track 1. Tracks
// and models are numbered from 1 as in the first layout, so a join meets the same numbers twice.
std::vector<uint8_t> SecondLayout() {
  LayoutSpec s;
  s.tracks = {MakeTrack(1, 1, {0, 0, 0}, {0, 1000, 0}, {0, 1, 0})};
  s.immos = {MakeImmo(1, "_Nahtstein0", {0, 0, -100}, {0, 1, 0}), MakeImmo(2, "Baum", {200, 500, -100})};
  // The vehicle names its track by number, and the first layout has a track 1 as well.
  RawRoll lok;
  lok.name = "Lok";
  lok.trackId = 1;
  s.rolls = {lok};
  return BuildLayout(s);
}

class JoinPageGuiTest : public PageTest<CPropVerb> {
 protected:
  // The path goes into the state before the sheet opens, because the first test expects the field
  // to show it without any typing.
  void SetUp() override {
    WriteBytes(path1_, FirstLayout());
    WriteBytes(path2_, SecondLayout());
    h_.state.currentLayoutPath = path1_.string();
    OpenSheet();
    FindPage(QStringLiteral("Verbinden"));  // the sheet's first tab, not brought to the front
  }

  // The initialisers can use dir_ because it belongs to the base fixture, which is constructed
  // first.
  fs::path path1_ = dir_ / "eins.anl";
  fs::path path2_ = dir_ / "zwei.anl";
};

TEST_F(JoinPageGuiTest, IsTheFirstTabAndWalksItsControlsInOrder) {
  EXPECT_EQ(sheet_->tabs()->currentWidget(), page_);
  EXPECT_EQ(Edit("anlage1")->text().toStdString(), path1_.string());
  EXPECT_TRUE(Edit("anlage2")->text().isEmpty());
  EXPECT_EQ(Box("direkt")->text(), "D&irekt");
  EXPECT_EQ(Box("doppelteImmobilienLoeschen")->text(), QStringLiteral("Doppelte Immobilien &löschen"));
  // The order of this list is the Tab order the page must have, so a new control has to be entered
  // at the place where Tab reaches it.
  const std::vector<QWidget*> expected = {
      Edit("anlage1"),        Button("durchsuchen1"), Edit("anlage2"),
      Button("durchsuchen2"), Box("direkt"),          Box("doppelteImmobilienLoeschen"),
      page_->okButton(),      page_->applyButton(),   page_->cancelButton()};
  EXPECT_EQ(TabChain(page_, expected.front()), expected);
}

TEST_F(JoinPageGuiTest, TypingTheFirstPathMakesItTheLayoutOfEveryPage) {
  // SetUp has already put a path in the field; selecting it first lets the typed text replace it.
  Edit("anlage1")->selectAll();
  TypeText(Edit("anlage1"), QStringLiteral("/tmp/Gärten.anl"));
  EXPECT_EQ(h_.state.currentLayoutPath, "/tmp/G\xC3\xA4rten.anl");  // native, not Windows-1252
  // Pasted as Explorer copies a path: the file inside the quotes.
  Edit("anlage1")->selectAll();
  // Both quotes and the blank after them have to go, while the blank inside the name stays.
  TypeText(Edit("anlage1"), QStringLiteral("\"/tmp/Große Anlage.anl\" "));
  // The literal is split after \x9F because a hex escape swallows every hex digit that follows,
  // and the next letter, e, is one.
  EXPECT_EQ(h_.state.currentLayoutPath,
            "/tmp/Gro\xC3\x9F"
            "e Anlage.anl");
  Edit("anlage1")->clear();
  EXPECT_EQ(h_.state.currentLayoutPath, "");
}

TEST_F(JoinPageGuiTest, FirstChooserStartsInTheHostLayoutFolderWhenTheFieldIsEmpty) {
  TempDir host;
  fs::create_directories(host / "ANLAGEN");
  // The folder is given with a trailing slash, yet the start path expected below has a single
  // separator there.
  SetHostInstallDirOption(host.path().string() + "/");

  Edit("anlage1")->clear();
  Click(Box("direkt"));
  const std::string chosen = (dir_ / "gewählt.anl").string();
  // The answers are used in order: the first click gets the file, the second gets nullopt, which
  // stands for a cancelled chooser.
  h_.files.answers = {chosen, std::nullopt};
  Click(Button("durchsuchen1"));
  ASSERT_EQ(h_.files.requests.size(), 1u);
  EXPECT_EQ(h_.files.requests[0].initialPath, (host / "ANLAGEN" / "*.anl").string());
  EXPECT_EQ(h_.files.requests[0].defaultSuffix, "anl");
  EXPECT_EQ(h_.files.requests[0].nameFilters,
            (QStringList{QStringLiteral("Anlagen (*.anl)"), QStringLiteral("Alle Dateien (*)")}));
  EXPECT_EQ(Edit("anlage1")->text().toStdString(), chosen);
  EXPECT_EQ(h_.state.currentLayoutPath, chosen);
  EXPECT_TRUE(Box("direkt")->isChecked());  // ticked before the chooser and kept

  // Cancelled: the path stays, and the chooser starts from it.
  Click(Button("durchsuchen1"));
  EXPECT_EQ(h_.files.requests[1].initialPath, chosen);
  EXPECT_EQ(h_.state.currentLayoutPath, chosen);

  // The option is set through a free function and outlives the fixture, so it is pointed at the
  // example folder for the tests that come later.
  SetHostInstallDirOption(NAHTSTEIN_SOURCE_DIR "/examples/ubek");
}

TEST_F(JoinPageGuiTest, SecondChooserStartsFromItsFieldAndFillsIt) {
  TypeText(Edit("anlage2"), "alt.anl");
  h_.files.answers = {path2_.string()};
  Click(Button("durchsuchen2"));
  ASSERT_EQ(h_.files.requests.size(), 1u);
  EXPECT_EQ(h_.files.requests[0].initialPath, "alt.anl");
  EXPECT_EQ(Edit("anlage2")->text().toStdString(), path2_.string());
  // The second path belongs to this page alone; choosing it must not change the current layout.
  EXPECT_EQ(h_.state.currentLayoutPath, path1_.string());
}

TEST_F(JoinPageGuiTest, SecondChooserStartsBesideTheFirstLayoutWhenItsFieldIsEmpty) {
  // The cancel leaves the fields as they are, so just the start path is checked: the folder of
  // eins.anl with the pattern added.
  h_.files.answers = {std::nullopt};
  Click(Button("durchsuchen2"));
  ASSERT_EQ(h_.files.requests.size(), 1u);
  EXPECT_EQ(h_.files.requests[0].initialPath, (dir_ / "*.anl").string());
}

TEST_F(JoinPageGuiTest, ApplyJoinsLikeThePageOperationAndTheCommand) {
  const fs::path viaPage = dir_ / "seite.anl", viaCli = dir_ / "befehl.anl";
  // The copies are taken before Apply, which overwrites path1_, so that all three joins start from
  // the same bytes.
  fs::copy_file(path1_, viaPage);
  fs::copy_file(path1_, viaCli);

  TypeText(Edit("anlage2"), QString::fromStdString(path2_.string()));
  // This tick corresponds to the final true in JoinFields and to the flag on the command line
  // below; "direkt" stays unticked, which is the false before it.
  Click(Box("doppelteImmobilienLoeschen"));
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{});
  // The added model is "Baum" and the added vehicle is "Lok"; the connector model of the second
  // layout is not counted as added.
  EXPECT_EQ(
      h_.messages.Texts(Recorded::kInfo),
      std::vector<std::string>{"Operation ausgeführt.\n1 Immobilie und 1 Fahrzeug hinzugefügt; 2 Gleise geändert"});
  EXPECT_EQ(h_.programEnds, 0);
  EXPECT_EQ(page_->fields().anlage2, path2_.string());
  EXPECT_TRUE(page_->fields().doppelteImmobilienLoeschen);

  RecordingMessages quiet;
  ASSERT_TRUE(JoinLayoutFiles(JoinFields{viaPage.string(), path2_.string(), false, true}, quiet));
  const CliResult r =
      RunCli({"verbinden", viaCli.string(), "--anlage2", path2_.string(), "--doppelte-immobilien-loeschen"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto joined = ReadBytes(path1_);
  // Without this check, three files left unchanged would also compare equal.
  EXPECT_NE(joined, FirstLayout());
  EXPECT_EQ(joined, ReadBytes(viaPage));
  EXPECT_EQ(joined, ReadBytes(viaCli));

  // The connectors are gone now: the next apply fails, writes nothing and keeps the sheet.
  h_.messages.clear();
  // OK is pressed in place of Apply, so a programEnds of 0 shows that a failed join does not end
  // the program.
  Click(page_->okButton());
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{"1: Nahtstein nicht gefunden!\n"});
  EXPECT_EQ(h_.programEnds, 0);
  EXPECT_EQ(ReadBytes(path1_), joined);
}

}  // namespace
}  // namespace nahtstein::test
