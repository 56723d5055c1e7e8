/*
 * Tests the page for placed models against the command line program: the same task is done once by
 * clicking and once by a command on a copy, and both files must be equal byte for byte. An extra
 * check that the layout differs from the original keeps two runs that both did nothing from
 * passing. File dialogs and questions are not shown but answered from lists in the harness, which
 * have to be filled before the click that needs them. The harness also records requests and
 * messages, so refused and cancelled actions can be told apart from successful ones.
 */
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_immo.h"
#include "pages/immo_page.h"
#include "support/host_dir.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein::test {
namespace {

namespace fs = std::filesystem;

// Adds to the common page fixture the look-ups for radio buttons and the name field, and the means
// to run a command on a copy of the sample.
class ImmoPageGuiTest : public PageTest<CPropImmo> {
 protected:
  void SetUp() override {
    UseLayout(SampleLayoutBytes());
    ShowPage(QStringLiteral("Immobilien"));
  }

  QRadioButton* Radio(const char* name) const { return page_->findChild<QRadioButton*>(QString::fromLatin1(name)); }
  // The name is typed into the edit inside the combo box, so the tests type there and not into the
  // box itself.
  QLineEdit* NameEdit() const { return page_->immobilieBox()->lineEdit(); }
  // What the command writes into a fresh copy of the sample layout.
  fs::path CopyOfSample(const char* name) const {
    // Filled from original_ and not from the layout file, so it is a clean start for a command
    // even after the page has written.
    const fs::path copy = dir_ / name;
    WriteBytes(copy, original_);
    return copy;
  }
  CliResult Cli(std::vector<std::string> args) const {
    // The folder option is put in front of the subcommand. args was taken by value, so inserting
    // does not touch the caller's list.
    args.insert(args.begin(), {"--ubek-dir", DemoHost().string()});
    return RunCli(args);
  }
};

TEST_F(ImmoPageGuiTest, IsTheThirdTabAndStartsWithoutOperation) {
  EXPECT_EQ(std::string(SheetPages()[2].caption), "Immobilien");
  EXPECT_EQ(sheet_->tabs()->indexOf(page_), 2);
  for (const char* name : {"aendern", "einfuegen", "loeschen"}) {
    ASSERT_NE(Radio(name), nullptr) << name;
    EXPECT_FALSE(Radio(name)->isChecked()) << name;
  }
  // These three are filled in by the page and cannot be typed into, which is why they are missing
  // from the tab order below.
  for (const char* name : {"laenge", "breite", "nr"}) EXPECT_TRUE(Edit(name)->isReadOnly()) << name;
  const std::vector<QWidget*> expected = {NameEdit(),
                                          Edit("neu"),
                                          Button("auswaehlen"),
                                          Radio("aendern"),
                                          Radio("einfuegen"),
                                          Radio("loeschen"),
                                          page_->findChild<QCheckBox*>("doppelteLoeschen"),
                                          Edit("x"),
                                          Edit("y"),
                                          Edit("z"),
                                          Edit("winkel"),
                                          Button("exakteWerte"),
                                          Button("listeSpeichern"),
                                          Button("listeLaden"),
                                          page_->okButton(),
                                          page_->applyButton(),
                                          page_->cancelButton()};
  // The combo box takes the Tab stop; its edit inside it is not a stop of its own.
  std::vector<QWidget*> chain = TabChain(page_, page_->immobilieBox());
  // The chain also reports the inner edit. It is taken out here, and the box takes its place at
  // the front of the wanted list.
  chain.erase(std::remove(chain.begin(), chain.end(), NameEdit()), chain.end());
  std::vector<QWidget*> want = expected;
  want[0] = page_->immobilieBox();
  EXPECT_EQ(chain, want);

  Click(page_->applyButton());
  // With no operation chosen, Apply asks for one and must not write, not even an unchanged copy.
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kChoice, "Bitte Operation auswählen!"}}));
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), original_));
}

TEST_F(ImmoPageGuiTest, ExactValuesThenChangeWritesWhatTheCommandWrites) {
  // Empty name and X/Y: the model nearest to (0, 0), its name put into the combo box.
  Click(Button("exakteWerte"));
  EXPECT_EQ(h_.messages.all, std::vector<Recorded>{});
  // The page was asked with an empty name, so this name and all values below come from the model
  // it found.
  EXPECT_EQ(NameEdit()->text(), QStringLiteral("Gebäude\\Bahnhof"));
  EXPECT_EQ(Edit("nr")->text(), QStringLiteral("1"));
  EXPECT_EQ(Edit("x")->text(), QStringLiteral("20.00"));  // a decimal point under the comma locale too
  EXPECT_EQ(Edit("y")->text(), QStringLiteral("-15.00"));
  EXPECT_EQ(Edit("z")->text(), QStringLiteral("0.00"));
  EXPECT_EQ(Edit("winkel")->text(), QStringLiteral("0.00"));
  EXPECT_EQ(Edit("laenge")->text(), QStringLiteral("24.00"));
  EXPECT_EQ(Edit("breite")->text(), QStringLiteral("12.00"));

  Click(Radio("aendern"));
  // Typing appends to the text that the exact values have put there, so the field has to be
  // emptied first. The field for the new name is still empty and needs no clearing.
  Edit("x")->clear();
  TypeText(Edit("x"), QStringLiteral("21.5"));
  Edit("winkel")->clear();
  TypeText(Edit("winkel"), QStringLiteral("45"));
  TypeText(Edit("neu"), QStringLiteral("Gebäude\\Post"));
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.all,
            (std::vector<Recorded>{
                {Recorded::kInfo, "Operation ausgeführt.\n1 Immobilie geändert"}}));  // also turned, renamed
  // The fields take over the chosen radio button when the page is applied.
  EXPECT_EQ(page_->fields().mode, ImmoMode::kChange);

  const fs::path viaCli = CopyOfSample("befehl.anl");
  // Y and Z are passed exactly as the page shows them, "-15.00" and "0.00", so that both ways read
  // the same texts.
  const CliResult r = Cli({"immobilien", viaCli.string(), "--aendern", "--immobilie", "Gebäude\\Bahnhof", "--neu",
                           "Gebäude\\Post", "--x", "21.5", "--y", "-15.00", "--z", "0.00", "--winkel", "45"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Without this check, a page and a command that both changed nothing would agree as well.
  EXPECT_FALSE(SameBytes(ReadBytes(layout_), original_));
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), ReadBytes(viaCli)));
}

// Numbers as they are typed: a decimal comma, and Z and Winkel left empty keep the model's
// height and heading (the hint beside them says so); a text that is no number is refused
// before anything is loaded.
TEST_F(ImmoPageGuiTest, TypedNumbersMeanWhatTheUserMeant) {
  EXPECT_EQ(page_->findChild<QLabel*>("leerHinweis")->text(),
            QStringLiteral("Z, Winkel beim Ändern: leer = unverändert"));
  Click(Radio("aendern"));
  TypeText(NameEdit(), QStringLiteral("Gebäude\\Bahnhof"));
  // The comma is typed on purpose: the command further down gets "21.5", and both must mean the
  // same number.
  TypeText(Edit("x"), QStringLiteral("21,5"));
  TypeText(Edit("y"), QStringLiteral("-15"));
  Click(page_->applyButton());
  // The shift is the typed position less the old one: 21.5 - 20 = 1.50 in X, and -15 - (-15) = 0
  // in Y. Z was left empty and adds nothing.
  EXPECT_EQ(h_.messages.all,
            (std::vector<Recorded>{
                {Recorded::kInfo, "Operation ausgeführt.\n1 Immobilie um (1,50 | 0,00 | 0,00) m verschoben"}}));
  const fs::path viaCli = CopyOfSample("befehl.anl");
  // Z and Winkel are left off here just as they are left empty on the page; in both cases the
  // model keeps its values.
  const CliResult r =
      Cli({"immobilien", viaCli.string(), "--aendern", "--immobilie", "Gebäude\\Bahnhof", "--x", "21.5", "--y", "-15"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), ReadBytes(viaCli)));

  // "vierzig" is refused naming the field, nothing loaded: a missing layout is not opened.
  const std::vector<uint8_t> moved = ReadBytes(layout_);
  h_.messages.clear();
  Edit("x")->clear();
  TypeText(Edit("x"), QStringLiteral("vierzig"));
  // Points the state at a file that does not exist. Had the page tried to load it, a message about
  // the missing file would appear instead of the one about the field.
  h_.state.currentLayoutPath = (dir_ / "fehlt.anl").string();
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.all,
            (std::vector<Recorded>{
                {Recorded::kWarn, "Das Feld „X“ enthält „vierzig“: bitte eine Zahl in Metern eingeben."}}));
  // Compared with the state after the first change, since the layout no longer holds the original
  // bytes.
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), moved));
}

TEST_F(ImmoPageGuiTest, DropDownListsEachNameOnceAndKeepsTheTypedText) {
  // Typed before the list is opened, to show that filling the list neither overwrites the text nor
  // is narrowed by it: all four names appear although one alone begins with it.
  TypeText(NameEdit(), QStringLiteral("nat"));
  // The entries are counted after the popup has been opened, as the test expects opening to fill
  // the list.
  page_->immobilieBox()->showPopup();
  QStringList items;
  for (int i = 0; i < page_->immobilieBox()->count(); ++i) items << page_->immobilieBox()->itemText(i);
  page_->immobilieBox()->hidePopup();
  EXPECT_EQ(items,
            (QStringList{"..\\Bruecken\\Bruecke1", "..\\Prellbock\\Prellbock1", "Gebäude\\Bahnhof", "Natur\\Baum"}));
  EXPECT_EQ(NameEdit()->text(), QStringLiteral("nat"));
}

TEST_F(ImmoPageGuiTest, AuswaehlenTakesTheModelNameFromTheHostFolder) {
  // Answers are used in order, one for a dialog: the first click gets a file, the second gets
  // nullopt, which stands for a cancelled dialog.
  h_.files.answers = {(DemoHost() / "Modelle" / "Natur" / "Tanne.mod").string(), std::nullopt};
  TypeText(Edit("x"), QStringLiteral("3"));
  Click(Button("auswaehlen"));
  // Neither the folder "Natur" nor the ending of the chosen file is part of the name that is taken
  // over.
  EXPECT_EQ(Edit("neu")->text(), QStringLiteral("Tanne"));
  EXPECT_EQ(Edit("x")->text(), QStringLiteral("3"));  // typed text survives the refresh
  ASSERT_EQ(h_.files.requests.size(), 1u);
  // The dialog starts in the model folder, with the file pattern as the last part of the path.
  EXPECT_EQ(h_.files.requests[0].initialPath, (DemoHost() / "Modelle" / "*.mod").string());
  EXPECT_EQ(h_.files.requests[0].nameFilters.front(), QStringLiteral("Modelldatei (*.mod)"));
  Click(Button("auswaehlen"));  // cancelled: the name stays
  EXPECT_EQ(Edit("neu")->text(), QStringLiteral("Tanne"));

  SetHostInstallDirOption("");
  Click(Button("auswaehlen"));
  // The option is shared by the whole program and not held by the fixture, so it is set back right
  // after the click, before any check, or later tests would run without a host folder.
  SetHostInstallDirOption(DemoHost().string());
  EXPECT_EQ(h_.messages.Warnings(),
            std::vector<std::string>{std::string("UBEK nicht richtig installiert!\n") + std::string(kHostDirHint)});
  // Still the two requests from before: the missing installation is noticed before a dialog opens.
  EXPECT_EQ(h_.files.requests.size(), 2u);
}

TEST_F(ImmoPageGuiTest, ListButtonsWriteWhatTheCommandWrites) {
  const fs::path viaPage = dir_ / "seite.csv", viaCli = dir_ / "befehl.csv";
  h_.files.answers = {viaPage.string()};
  Click(Button("listeSpeichern"));
  EXPECT_EQ(h_.files.saveDialogs, 1);
  ASSERT_EQ(h_.files.requests.size(), 1u);
  // The suggested name is that of the layout with .txt in place of its own ending, in the same
  // folder.
  EXPECT_EQ(h_.files.requests[0].initialPath, (dir_ / "anlage.txt").string());
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kInfo, "Immobilienliste wurde erstellt."}}));
  // Saving a list leaves the layout as it was, so the command can read the very file the page used
  // and needs no copy.
  const CliResult saved = Cli({"immobilien", layout_.string(), "--liste-speichern", viaCli.string()});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_TRUE(SameBytes(ReadBytes(viaPage), ReadBytes(viaCli)));

  // Edit the list as a builder would, and read it back through the page and the command.
  std::vector<uint8_t> list = ReadBytes(viaPage);
  // The columns follow the header Nr;Name;X;Y;Z;Winkel;Laenge;Breite, so this row puts the model
  // at X 1,5 and Y 2 with an angle of 90, 5 long and 3 wide. Semicolons separate the columns,
  // which leaves the comma free for decimals.
  const std::string more = "0;Natur\\Tanne;1,5;2;0;90;5;3\n";
  list.insert(list.end(), more.begin(), more.end());
  WriteBytes(viaPage, list);
  // Taken from the untouched sample, so the page and the command start reading the list from equal
  // layouts.
  const fs::path cliLayout = CopyOfSample("befehl.anl");
  h_.messages.clear();
  // The second answer is kept for the cancelled load further down.
  h_.files.answers = {viaPage.string(), std::nullopt};
  Click(Button("listeLaden"));
  // The count is unchanged from the saving step: loading must ask with an open dialog and not with
  // a save dialog.
  EXPECT_EQ(h_.files.saveDialogs, 1);
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).size(), 1u);
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{});
  const CliResult loaded = Cli({"immobilien", cliLayout.string(), "--liste-laden", viaPage.string()});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_FALSE(SameBytes(ReadBytes(layout_), original_));
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), ReadBytes(cliLayout)));

  // The new reference for the two refusals below, as the layout now contains the loaded list.
  const auto before = ReadBytes(layout_);
  h_.messages.clear();
  Click(Button("listeLaden"));  // cancelled
  EXPECT_EQ(h_.messages.all, std::vector<Recorded>{});
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), before));

  // The layout itself picked in the save dialog: refused, the layout stays.
  h_.files.answers = {layout_.string()};
  // Picking the layout as the target would replace it with text. The page has to refuse that even
  // though a save dialog returned the path.
  Click(Button("listeSpeichern"));
  EXPECT_EQ(
      h_.messages.Warnings(),
      std::vector<std::string>{layout_.string() +
                               " ist eine Anlage und wird nicht mit der Immobilienliste überschrieben! Die Liste "
                               "wurde nicht gespeichert; bitte eine Datei mit der Endung .txt oder .csv wählen.\n"});
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), before));
}

// A list of only its header asks before it deletes every placed model; "Nein" keeps them,
// "Ja" writes what the command writes with --alle-loeschen.
TEST_F(ImmoPageGuiTest, ListWithoutRowsAsksFirst) {
  const fs::path list = dir_ / "leer.csv";
  const std::string header = "Nr;Name;X;Y;Z;Winkel;Laenge;Breite\n";
  WriteBytes(list, std::vector<uint8_t>(header.begin(), header.end()));
  // The number is that of the models placed in the sample. It is five although the drop-down shows
  // four names, because a name used twice is listed once.
  const std::string question = DeleteAllImmosQuestion(5);
  h_.files.answers = {list.string()};
  // Answers the coming question with "Nein".
  h_.messages.answers = {false};
  Click(Button("listeLaden"));
  // The question stands alone: after a "Nein" there is no success message, and the file keeps its
  // bytes.
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kAsk, question}}));
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), original_));

  h_.messages.clear();
  // The first load has used up both answers, so the file and the reply are supplied again, this
  // time with a "Ja".
  h_.files.answers = {list.string()};
  h_.messages.answers = {true};
  Click(Button("listeLaden"));
  EXPECT_EQ(h_.messages.all, (std::vector<Recorded>{{Recorded::kAsk, question},
                                                    {Recorded::kInfo, "Immobilienliste wurde eingelesen."}}));
  const fs::path viaCli = CopyOfSample("befehl.anl");
  // The option takes the place of the "Ja" given on the page, so both runs delete with the same
  // consent.
  const CliResult r = Cli({"immobilien", viaCli.string(), "--liste-laden", list.string(), "--alle-loeschen"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(SameBytes(ReadBytes(layout_), original_));
  EXPECT_TRUE(SameBytes(ReadBytes(layout_), ReadBytes(viaCli)));
}

}  // namespace
}  // namespace nahtstein::test
