// The Konvertieren page of the Windows sheet.
#include <string>
#include <vector>

#include "pages/convert_page.h"
#include "support/host_dir.h"
#include "support/paths.h"
#include "support/text.h"
#include "testkit/layout_builder.h"
#include "win/resource.h"
#include "win_sheet_support.h"

namespace nahtstein::test {
namespace {

// Marker 1 -> bridge 2 -> end track 3; a quarter circle 4; a bridge 6 whose model
// differs from 2's only in case.
std::vector<uint8_t> Layout() {
  LayoutSpec s;
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec b2 = MakeTrack(2, 6, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Bruecke");
  GleisRec e3 = MakeTrack(3, 2, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Abstellgleis");
  GleisRec q4 = MakeTrack(4, 1, {0, 5000, 0}, {1000, 6000, 0});
  GleisRec b6 = MakeTrack(6, 6, {0, 12000, 0}, {1000, 12000, 0}, {1, 0, 0}, "Bruecke");
  b6.SetModel("\\bruecken\\BRUECKE1.mod");
  // Connect and SetModel change the local records, so they run before the list below copies them
  // into s.tracks.
  Connect(m1, 2, b2, 1);
  Connect(b2, 2, e3, 1);
  s.tracks = {m1, b2, e3, q4, b6};
  return BuildLayout(s);
}

// Shows the Konvertieren page for the layout above, with a host folder whose Prellbock subfolder
// holds two empty models. The folder and the host option come before the base SetUp, so whatever
// the sheet reads from there already finds both files.
class KonvSheetTest : public WinSheetTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(host_ / "Prellbock");
    for (const char* f : {"Holz.mod", "beton.mod"}) WriteBytes(host_ / "Prellbock" / f, {});
    SetHostInstallDirOption(Utf8FromPath(host_.path()) + "\\");
    ASSERT_NO_FATAL_FAILURE(WinSheetTest::SetUp());
    UseLayout(Layout());
    ASSERT_NO_FATAL_FAILURE(ShowPage(L"Konvertieren"));
  }
  // Runs even after a failed SetUp. The host option is set by a free function and outlives the
  // fixture, while host_ ends with it, so it is reset for the next test.
  void TearDown() override {
    WinSheetTest::TearDown();
    SetHostInstallDirOption(std::nullopt);
  }
  // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so code that hangs on that message
  // does not run here.
  void Choose(int id, int index) {
    SendMessageW(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Pump();
  }

  TempDir host_;
};

TEST_F(KonvSheetTest, ListsOfferTheHostsBufferStopsAndTheLayoutsModels) {
  EXPECT_EQ(Items(IDC_KONV_CONVERSION), (std::vector<std::string>{"", "Immobilie", "Gleis", "Prellbock"}));
  // File names without .mod, sorted regardless of case: by bytes, H (0x48) would come before b
  // (0x62).
  EXPECT_EQ(Items(IDC_KONV_BUFFER_STOP), (std::vector<std::string>{"", "beton", "Holz"}));
  EXPECT_TRUE(Enabled(IDC_KONV_BUFFER_STOP));
  EXPECT_EQ(Items(IDC_KONV_KIND), (std::vector<std::string>{"Abstellgleis", "Gleis", "Weiche", "Dreierweiche"}));

  // A text that no item starts with stays (the combo itself completes a prefix of an item).
  SetText(IDC_KONV_MODEL, L"xyz");
  SendMessageW(Control(IDC_KONV_MODEL), CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(Control(IDC_KONV_MODEL), CB_SHOWDROPDOWN, FALSE, 0);
  Pump();
  RecordingMessages quiet;
  std::vector<std::string> titles = *LayoutModelTitles(layout_.string(), quiet);
  std::vector<std::string> shown;
  for (const std::string& t : titles) shown.push_back(Cp1252ToUtf8(t));
  EXPECT_EQ(Items(IDC_KONV_MODEL), shown);
  // Two empty lists would pass the comparison above.
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(Text(IDC_KONV_MODEL), "xyz");
}

TEST_F(KonvSheetTest, ApplyGivesTheBytesOfThePageFunctionAndValuesChangeNothing) {
  // The kKonv constants serve both as index in the list and as the conversion handed to
  // ApplyKonvPage.
  Choose(IDC_KONV_CONVERSION, kKonvToImmo);
  SetText(IDC_KONV_MODEL, L"bruecke1");
  SetText(IDC_KONV_BUFFER_STOP, L"Holz");
  Click(IDC_KONV_MARKER);
  Click(IDC_APPLY);
  EXPECT_EQ(messages_.all,
            (std::vector<Recorded>{{Recorded::kInfo, Done("3 Immobilien hinzugefügt; 3 Gleise geändert")}}));
  BufferStopCatalog stops;
  ASSERT_TRUE(FillBufferStopCatalog(stops));
  const auto copy = dir_ / "kopie.anl";
  WriteBytes(copy, original_);
  RecordingMessages quiet;
  ASSERT_TRUE(ApplyKonvPage({kKonvToImmo, true, "bruecke1", "Holz"}, stops, {}, copy.string(), quiet));
  EXPECT_EQ(ReadBytes(layout_), ReadBytes(copy));
  // Equal bytes alone would also fit two runs that changed nothing.
  EXPECT_NE(ReadBytes(layout_), original_);

  // "Prellbock" with a title that is no buffer-stop model: its message, nothing written.
  UseLayout(original_);
  messages_.clear();
  // The model field still holds bruecke1 from above, the title the warning names.
  Choose(IDC_KONV_CONVERSION, kKonvBufferStopModels);
  Click(IDOK);
  EXPECT_EQ(messages_.Warnings(), std::vector<std::string>{"Prellbock-Modell bruecke1 nicht gefunden!\n"});
  EXPECT_EQ(programEnds_, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);

  messages_.clear();
  SetText(IDC_KONV_NR, L"4");
  Click(IDC_KONV_VALUES);
  // The quarter circle from (0, 5000) to (1000, 6000) has radius 1000 and length 1000 * pi / 2 =
  // 1570.8, shown divided by 100.
  EXPECT_EQ(Text(IDC_KONV_LENGTH), "15.708");
  EXPECT_EQ(SendMessageW(Control(IDC_KONV_KIND), CB_GETCURSEL, 0, 0), 1);
  // A number no element has is said; the group keeps what it shows.
  SetText(IDC_KONV_NR, L"99");
  Click(IDC_KONV_VALUES);
  EXPECT_EQ(Text(IDC_KONV_LENGTH), "15.708");
  // messages_ was last cleared before number 4 was looked up, so this single warning also shows
  // that 4 gave none.
  EXPECT_EQ(messages_.Warnings(), std::vector<std::string>{"Gleis Nr. 99 nicht gefunden!\n"});
  EXPECT_EQ(ReadBytes(layout_), original_);
}

}  // namespace
}  // namespace nahtstein::test
