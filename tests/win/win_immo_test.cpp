// The Immobilien page of the Windows sheet.
#include <string>
#include <vector>

#include "pages/immo_page.h"
#include "support/host_dir.h"
#include "support/paths.h"
#include "support/text.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// Three models under two names: the two called Haus lie far apart, so a test can address both by
// name or a single one by its position.
std::vector<uint8_t> Layout() {
  LayoutSpec s;
  s.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  s.immos = {MakeImmo(1, "..\\Haus", {500, 200, -100}), MakeImmo(2, "..\\Baum", {3000, 0, 0}),
             MakeImmo(3, "..\\Haus", {9000, 0, 0})};
  return BuildLayout(s);
}

// Works the page through its controls and holds the layout file against what the page functions
// make of the same bytes.
class ImmoSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(Layout());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Immobilien"));
  }
  void TearDown() override {
    // The folder option is cleared after the sheet is gone, because one test sets it and later
    // ones must not inherit it.
    WinSheetTest::TearDown();
    SetHostInstallDirOption(std::nullopt);
  }
  // The expected bytes, worked out on a copy of original_, so the result is the same before and
  // after the page has written to layout_.
  std::vector<uint8_t> ByLibrary(const ImmoFields& fields) {
    const auto copy = dir_ / "copy.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyImmoPage(fields, copy.string(), quiet));
    return ReadBytes(copy);
  }
};

TEST_F(ImmoSheetTest, NoModeAsksForOneAndEachModeGivesTheBytesOfThePageFunction) {
  for (int id : {IDC_IMMO_AENDERN, IDC_IMMO_EINFUEGEN, IDC_IMMO_LOESCHEN}) EXPECT_FALSE(Checked(id));
  SetText(IDC_IMMO_NAME, L"..\\Haus");
  // OK without a chosen mode must only ask for one: the program stays open and the file is not
  // written.
  Click(IDOK);
  EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kChoice, "Bitte Operation auswählen!"}}));
  EXPECT_EQ(programEnds_, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);

  // The page's input and the page function's fields describe the same request. The model name is
  // missing from texts because it is typed once for all cases.
  struct Case {
    int mode;
    std::vector<std::pair<int, std::wstring>> texts;
    ImmoFields fields;
    const char* report;
  };
  // 5 and 2 metres are 500 and 200 units, the place of the first Haus, so of the two models with
  // that name just one is deleted.
  ImmoFields del;
  del.mode = ImmoMode::kDelete;
  del.immobilie = "..\\Haus";
  del.x = "5";
  del.y = "2";
  // No position is given, so the name alone decides and both Haus models change.
  ImmoFields change;
  change.mode = ImmoMode::kChange;
  change.immobilie = "..\\Haus";
  change.neu = "..\\Villa";
  change.winkel = "90";
  ImmoFields insert;
  insert.mode = ImmoMode::kInsert;
  insert.immobilie = "..\\Haus";
  insert.neu = "..\\Turm";
  // The decimal comma goes to the page function unchanged, so both sides have to read it as 1.5.
  insert.x = "1,5";
  insert.y = "2";
  insert.z = "3";
  const std::vector<Case> cases = {
      {IDC_IMMO_LOESCHEN, {{IDC_IMMO_X, L"5"}, {IDC_IMMO_Y, L"2"}}, del, "1 Immobilie gelöscht"},
      {IDC_IMMO_AENDERN, {{IDC_IMMO_NEU, L"..\\Villa"}, {IDC_IMMO_WINKEL, L"90"}}, change, "2 Immobilien geändert"},
      {IDC_IMMO_EINFUEGEN,
       {{IDC_IMMO_NEU, L"..\\Turm"}, {IDC_IMMO_X, L"1,5"}, {IDC_IMMO_Y, L"2"}, {IDC_IMMO_Z, L"3"}},
       insert,
       "1 Immobilie hinzugefügt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    UseLayout(original_);
    messages_.clear();
    // Each case leaves its texts behind, and a leftover X or Y would narrow the next one. The name
    // field stays as it is, because the cases share it.
    for (int id : {IDC_IMMO_NEU, IDC_IMMO_X, IDC_IMMO_Y, IDC_IMMO_Z, IDC_IMMO_WINKEL}) SetText(id, L"");
    Click(c.mode);
    for (const auto& [id, text] : c.texts) SetText(id, text);
    Click(IDC_APPLY);
    EXPECT_EQ(messages_.Texts(Recorded::kInfo), std::vector<std::string>{Done(c.report)});
    const std::vector<uint8_t> expected = ByLibrary(c.fields);
    EXPECT_EQ(ReadBytes(layout_), expected);
    EXPECT_NE(expected, original_);
  }
}

// Numbers as typed: a decimal comma, Z and Winkel left empty keep the model's height and
// heading (the hint beside them says so), and a text that is no number is refused naming
// its field before anything is loaded.
TEST_F(ImmoSheetTest, TypedNumbersMeanWhatTheUserMeant) {
  EXPECT_EQ(Text(IDC_IMMO_LEER_HINWEIS), "Z, Winkel beim Ändern: leer = unverändert");
  Click(IDC_IMMO_AENDERN);
  SetText(IDC_IMMO_NAME, L"..\\Haus");
  // The nearest Haus stands at 5.00 and 2.00 m, so 5,5 moves it by 0.50 m along X and by nothing
  // along Y. The empty Z leaves its height of -100 units alone.
  SetText(IDC_IMMO_X, L"5,5");
  SetText(IDC_IMMO_Y, L"2");
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.Texts(Recorded::kInfo),
            std::vector<std::string>{Done("1 Immobilie um (0,50 | 0,00 | 0,00) m verschoben")});
  ImmoFields f;
  f.mode = ImmoMode::kChange;
  f.immobilie = "..\\Haus";
  // Written with a point here and with a comma on the page; equal bytes show that both mean the
  // same number.
  f.x = "5.5";
  f.y = "2";
  EXPECT_EQ(ReadBytes(layout_), ByLibrary(f));

  const std::vector<uint8_t> moved = ReadBytes(layout_);
  messages_.clear();
  SetText(IDC_IMMO_X, L"vierzig");
  // If the page opened the layout before it checked the numbers, the missing file would give a
  // different message from the one expected.
  state_.currentLayoutPath = Utf8FromPath(dir_.path() / "fehlt.anl");  // not even opened
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.all,
            (std::vector<Recorded>{
                {Recorded::kWarn, "Das Feld „X“ enthält „vierzig“: bitte eine Zahl in Metern eingeben."}}));
  EXPECT_EQ(ReadBytes(layout_), moved);
}

TEST_F(ImmoSheetTest, NamesExactValuesModelChooserAndTheList) {
  SetText(IDC_IMMO_NAME, L"xyz");
  // The names are asked for by opening the drop-down, as a user would. Three models give two
  // entries because equal names are listed once, and the text typed before has to survive the
  // filling.
  SendMessageW(Control(IDC_IMMO_NAME), CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(Control(IDC_IMMO_NAME), CB_SHOWDROPDOWN, FALSE, 0);
  Pump();
  EXPECT_EQ(SendMessageW(Control(IDC_IMMO_NAME), CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Text(IDC_IMMO_NAME), "xyz");

  // Exakte Werte: the model nearest to X/Y of that name; the page shows its values.
  SetText(IDC_IMMO_NAME, L"..\\Haus");
  // 80 m is 8000 units: the Haus at 9000 is 1000 away and the one at 500 is 7500 away, so the
  // values shown must be those of the far one.
  SetText(IDC_IMMO_X, L"80");
  SetText(IDC_IMMO_Y, L"0");
  Click(IDC_IMMO_EXAKT);
  ImmoFields expected;
  expected.immobilie = "..\\Haus";
  expected.x = "80";
  expected.y = "0";
  RecordingMessages quiet;
  // Fills expected in place, from the same input that the page was given.
  ASSERT_EQ(FetchExactImmoPage(expected, layout_.string(), quiet), ExactImmoResult::kFilled);
  // The fields hold Windows-1252 text while the controls are read as UTF-8, so the expected side
  // is converted.
  EXPECT_EQ(Text(IDC_IMMO_NR), Cp1252ToUtf8(expected.nr));
  EXPECT_EQ(Text(IDC_IMMO_X), Cp1252ToUtf8(expected.x));
  EXPECT_EQ(Text(IDC_IMMO_WINKEL), Cp1252ToUtf8(expected.winkel));
  EXPECT_EQ(Text(IDC_IMMO_LAENGE), Cp1252ToUtf8(expected.laenge));
  // Without this, a page and a function that both found nothing would agree on empty texts.
  EXPECT_FALSE(expected.nr.empty());

  // Auswählen: starts in the host's model folder; "Neu:" takes the file name.
  TempDir host;
  std::filesystem::create_directories(host / "Modelle");
  SetHostInstallDirOption(Utf8FromPath(host.path()) + "\\");
  // Only the answer of the replaced file dialog; the model file itself is never created, since the
  // page takes just its name.
  files_.answers = {Utf8FromPath(host / "Modelle" / PathFromUtf8("Br\u00fccke.mod"))};
  Click(IDC_IMMO_AUSWAEHLEN);
  ASSERT_EQ(files_.requests.size(), 1u);
  EXPECT_EQ(files_.requests[0].initialPath, *ModelChooserStart(quiet));
  EXPECT_EQ(files_.requests[0].defaultExt, L"mod");
  EXPECT_EQ(Text(IDC_IMMO_NEU), "Br\u00fccke");
  // The chosen model goes to the new name and must not overwrite the one being searched for.
  EXPECT_EQ(Text(IDC_IMMO_NAME), "..\\Haus");

  // The list: proposed next to the layout, written by the library's export.
  messages_.clear();
  const auto list = dir_ / "liste.csv";
  files_.answers = {Utf8FromPath(list)};
  Click(IDC_IMMO_SPEICHERN);
  EXPECT_EQ(files_.saveDialogs, 1);
  // Index 1, because the request of the model chooser is still at the front of the record.
  EXPECT_EQ(files_.requests[1].initialPath, ProposedListPath(layout_.string()));
  EXPECT_EQ(files_.requests[1].defaultExt, L"txt");
  EXPECT_EQ(messages_.Texts(Recorded::kInfo), std::vector<std::string>{"Immobilienliste wurde erstellt."});
  const auto copy = dir_ / "liste2.csv";
  // Exports the same layout a second time through the page function, with a chooser that names the
  // second file, as the reference for the page's list.
  ASSERT_TRUE(ExportImmoListPage(
      layout_.string(), [&](const std::string&) { return std::optional<std::string>(Utf8FromPath(copy)); }, quiet));
  EXPECT_EQ(ReadBytes(list), ReadBytes(copy));
  EXPECT_EQ(ReadBytes(layout_), original_);

  messages_.clear();
  // An empty answer stands for a cancelled dialog, which must cause neither a message nor a
  // change.
  files_.answers = {std::nullopt};
  Click(IDC_IMMO_LADEN);
  EXPECT_TRUE(messages_.all.empty());
  EXPECT_EQ(ReadBytes(layout_), original_);

  // The layout itself picked in the save dialog: refused, the layout stays.
  files_.answers = {Utf8FromPath(layout_)};
  Click(IDC_IMMO_SPEICHERN);
  EXPECT_EQ(
      messages_.Warnings(),
      std::vector<std::string>{Utf8FromPath(layout_) +
                               " ist eine Anlage und wird nicht mit der Immobilienliste überschrieben! Die Liste "
                               "wurde nicht gespeichert; bitte eine Datei mit der Endung .txt oder .csv wählen.\n"});
  EXPECT_EQ(ReadBytes(layout_), original_);
}

// A list of only its header asks before it deletes every placed model; "Nein" keeps them,
// "Ja" gives the bytes of the page function told yes.
TEST_F(ImmoSheetTest, ListWithoutRowsAsksFirst) {
  const auto list = dir_ / "leer.txt";
  // The eight column names and a line end, with no row after them: a valid list that describes no
  // models at all.
  const std::string header = "Nr\tName\tX\tY\tZ\tWinkel\tLaenge\tBreite\r\n";
  WriteBytes(list, std::vector<uint8_t>(header.begin(), header.end()));
  // The 3 is the number of models in Layout() and has to follow it.
  const Recorded question{Recorded::kAsk, DeleteAllImmosQuestion(3)};
  files_.answers = {Utf8FromPath(list)};
  messages_.answers = {false};
  Click(IDC_IMMO_LADEN);
  // After a no the question is the only message; a report of success would mean that the import
  // went on.
  EXPECT_EQ(messages_.all, std::vector<Recorded>{question});
  EXPECT_EQ(ReadBytes(layout_), original_);

  messages_.clear();
  files_.answers = {Utf8FromPath(list)};
  // The answer is given anew, as the first question has used up the earlier one.
  messages_.answers = {true};
  Click(IDC_IMMO_LADEN);
  EXPECT_EQ(messages_.all, (std::vector<Recorded>{question, {Recorded::kInfo, "Immobilienliste wurde eingelesen."}}));
  const auto copy = dir_ / "copy.anl";
  WriteBytes(copy, original_);
  // The page function asks the same question, so its recorder needs a yes of its own.
  RecordingMessages yes;
  yes.answers = {true};
  ASSERT_TRUE(ImportImmoListPage(
      Utf8FromPath(copy), [&](const std::string&) { return std::optional<std::string>(Utf8FromPath(list)); }, yes));
  // Shows that the yes really removed something, so that the comparison below is not between two
  // unchanged files.
  EXPECT_NE(ReadBytes(layout_), original_);
  EXPECT_EQ(ReadBytes(layout_), ReadBytes(copy));
}

}  // namespace
}  // namespace nahtstein::test
