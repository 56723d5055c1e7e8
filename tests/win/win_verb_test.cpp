// The Verbinden page of the Windows sheet: the layout path every page works on, the file
// choosers, and the join.
#include <string>
#include <vector>

#include "pages/join_page.h"
#include "pages/move_page.h"
#include "support/host_dir.h"
#include "support/paths.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// The offset x makes layouts with different bytes that the tests can tell apart. The track runs
// from x to x + 1000, so Layout(0) covers 0 to 1000 and Layout(5000) covers 5000 to 6000, and the
// two don't touch.
std::vector<uint8_t> Layout(int x) {
  LayoutSpec s;
  s.tracks.push_back(MakeTrack(1, 1, {x, 0, 0}, {x + 1000, 0, 0}));
  s.immos.push_back(MakeImmo(1, "..\\Haus", {x, 400, 0}));
  return BuildLayout(s);
}

class JoinSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    UseLayout(Layout(0));  // before the sheet: the page starts with the current layout
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Verbinden"));
  }
  void TearDown() override {
    SetHostInstallDirOption(std::nullopt);
    WinSheetTest::TearDown();
  }
};

TEST_F(JoinSheetTest, StartsOnTheCurrentLayoutAndATypedPathIsTheLayoutOfEveryPage) {
  EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet_->hwnd()), sheet_->Page(0).hwnd()) << "first tab";
  EXPECT_EQ(Text(IDC_VERB_ANLAGE1), layout_.string());
  const auto other = dir_ / "andere.anl";
  WriteBytes(other, Layout(50));
  SetText(IDC_VERB_ANLAGE1, win::Wide(Utf8FromPath(other)));
  EXPECT_EQ(state_.currentLayoutPath, Utf8FromPath(other));
  // Pasted as Explorer's "Als Pfad kopieren" gives it: the file inside the quotes.
  SetText(IDC_VERB_ANLAGE1, L"\"" + win::Wide(Utf8FromPath(other)) + L"\"");
  EXPECT_EQ(state_.currentLayoutPath, Utf8FromPath(other));

  ShowPage(L"Verschieben");
  Click(IDC_MOVE_GLEISE);
  SetText(IDC_MOVE_X, L"1");
  Click(IDC_APPLY);
  EXPECT_EQ(ReadBytes(layout_), original_);
  EXPECT_NE(ReadBytes(other), Layout(50));
}

TEST_F(JoinSheetTest, DirectJoinGivesTheBytesOfThePageFunction) {
  const auto second = dir_ / "zweite.anl";
  WriteBytes(second, Layout(5000));
  SetText(IDC_VERB_ANLAGE2, win::Wide(Utf8FromPath(second)));
  Click(IDC_VERB_DIREKT);
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.all, (std::vector<Recorded>{{Recorded::kInfo, Done("1 Gleis und 1 Immobilie hinzugefügt")}}));

  const auto copy = dir_ / "copy.anl";
  WriteBytes(copy, original_);
  RecordingMessages quiet;
  // The joined result is written into the first path, so the copy takes the part of layout_ and is
  // read back for the comparison.
  ASSERT_TRUE(JoinLayoutFiles({Utf8FromPath(copy), Utf8FromPath(second), true, false}, quiet));
  EXPECT_EQ(ReadBytes(layout_), ReadBytes(copy));
  EXPECT_NE(ReadBytes(layout_), original_);

  // Without "Direkt" and without connectors the join fails and writes nothing.
  messages_.clear();
  // The first join changed layout_, so the original is restored. The second path is still in its
  // field, and the next click takes the "Direkt" tick away again.
  UseLayout(original_);
  Click(IDC_VERB_DIREKT);
  Click(IDOK);
  EXPECT_EQ(messages_.Warnings(), std::vector<std::string>{"1: Nahtstein nicht gefunden!\n"});
  EXPECT_EQ(programEnds_, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(JoinSheetTest, ChoosersStartWhereTheFieldsPointAndCancelKeepsThePath) {
  TempDir host;
  std::filesystem::create_directories(host / "Anlagen");
  SetHostInstallDirOption(Utf8FromPath(host.path()) + "\\");

  SetText(IDC_VERB_ANLAGE1, L"");
  const auto chosen = dir_ / "gewählt.anl";
  files_.answers = {Utf8FromPath(chosen), std::nullopt, std::nullopt};
  Click(IDC_VERB_BROWSE1);
  ASSERT_EQ(files_.requests.size(), 1u);
  EXPECT_EQ(files_.requests[0].initialPath, Anlage1BrowseStart(""));
  EXPECT_NE(files_.requests[0].initialPath.find("*.anl"), std::string::npos);
  EXPECT_EQ(files_.requests[0].defaultExt, L"anl");
  EXPECT_EQ(files_.requests[0].filter, std::wstring(L"Anlagen\0*.anl\0", 14));
  EXPECT_EQ(Text(IDC_VERB_ANLAGE1), Utf8FromPath(chosen));
  EXPECT_EQ(state_.currentLayoutPath, Utf8FromPath(chosen));

  // Cancelled: the path stays, and a tick made before browsing too.
  Click(IDC_VERB_DOPPELTE);
  Click(IDC_VERB_BROWSE1);
  EXPECT_EQ(files_.requests[1].initialPath, Utf8FromPath(chosen));
  EXPECT_EQ(Text(IDC_VERB_ANLAGE1), Utf8FromPath(chosen));
  EXPECT_TRUE(Checked(IDC_VERB_DOPPELTE));

  // The second chooser starts beside the first layout.
  Click(IDC_VERB_BROWSE2);
  EXPECT_EQ(files_.requests[2].initialPath, Utf8FromPath((chosen.parent_path() / "*.anl").make_preferred()));
  EXPECT_EQ(Text(IDC_VERB_ANLAGE2), "");
  EXPECT_EQ(files_.saveDialogs, 0);
}

}  // namespace
}  // namespace nahtstein::test
