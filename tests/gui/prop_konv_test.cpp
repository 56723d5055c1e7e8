#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_konv.h"
#include "pages/convert_page.h"
#include "support/host_dir.h"
#include "testkit/layout_builder.h"
#include "testkit/run_cli.h"

namespace nahtstein::test {
namespace {

// Marker 1 -> bridge 2 -> end track 3; a quarter circle 4; a buffer-stop element 5; a
// bridge 6 whose model differs from 2's only in case.
std::vector<uint8_t> Layout() {
  LayoutSpec s;
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec b2 = MakeTrack(2, 6, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Bruecke");
  GleisRec e3 = MakeTrack(3, 2, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Abstellgleis");
  GleisRec q4 = MakeTrack(4, 1, {0, 5000, 0}, {1000, 6000, 0});
  GleisRec p5 = MakeTrack(5, 6, {0, 9000, 0}, {400, 9000, 0}, {1, 0, 0}, "Prellbock");
  p5.SetModel("\\Bruecken\\Holz.mod");
  GleisRec b6 = MakeTrack(6, 6, {0, 12000, 0}, {1000, 12000, 0}, {1, 0, 0}, "Bruecke");
  b6.SetModel("\\bruecken\\BRUECKE1.mod");
  Connect(m1, 2, b2, 1);
  Connect(b2, 2, e3, 1);
  s.tracks = {m1, b2, e3, q4, p5, b6};
  return BuildLayout(s);
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Chooses an item of a drop-down list by keyboard, as a user does.
void ChooseByKeys(QComboBox* list, int index) {
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex(), index);
}

class KonvPageTest : public PageTest<CPropKonv> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(host_ / "Prellbock");
    for (const char* f : {"Holz.mod", "beton.mod"}) WriteBytes(host_ / "Prellbock" / f, {});
    std::filesystem::create_directories(bareHost_.path());
    UseLayout(Layout());
    OpenSheetWith(host_);
  }
  void TearDown() override {
    sheet_.reset();
    SetHostInstallDirOption(NAHTSTEIN_SOURCE_DIR "/examples/ubek");
  }
  // The sheet on the given host folder.
  void OpenSheetWith(const TempDir& host) {
    SetHostInstallDirOption(host.path().string());
    sheet_.reset();
    ShowPage(QStringLiteral("Konvertieren"));
  }
  std::vector<uint8_t> ByLibrary(const KonvParams& p, const MarkerSpec& spec = {}) {
    const auto copy = dir_ / "kopie.anl";
    WriteBytes(copy, original_);
    RecordingMessages quiet;
    EXPECT_TRUE(ApplyKonvPage(p, page_->bufferStops(), spec, copy.string(), quiet));
    return ReadBytes(copy);
  }

  TempDir host_, bareHost_;
};

TEST_F(KonvPageTest, FourthTabWithItsControls) {
  EXPECT_EQ(sheet_->tabs()->indexOf(page_), 3);
  EXPECT_EQ(Items(page_->conversionList()), (QStringList{"", "Immobilie", "Gleis", "Prellbock"}));
  EXPECT_EQ(page_->conversionList()->currentIndex(), -1);
  EXPECT_TRUE(page_->bufferStopCombo()->isEnabled());
  EXPECT_EQ(Items(page_->bufferStopCombo()), (QStringList{"", "beton", "Holz"}));
  EXPECT_EQ(page_->bufferStopCombo()->currentText(), "");
  EXPECT_EQ(Items(page_->kindList()), (QStringList{"Abstellgleis", "Gleis", "Weiche", QStringLiteral("Dreierweiche")}));
  EXPECT_EQ(page_->kindList()->currentIndex(), -1);
  EXPECT_TRUE(page_->lengthEdit()->isReadOnly());
  EXPECT_EQ(page_->valuesButton()->text(), "&Werte aus Anlage");
  EXPECT_EQ(page_->markerBox()->text(), "M&arker benutzen");
  EXPECT_EQ(page_->markerButton()->text(), "Marker &def.");

  // A host without buffer-stop models: the combo is off and "Prellbock" is not offered.
  OpenSheetWith(bareHost_);
  EXPECT_FALSE(page_->bufferStopCombo()->isEnabled());
  EXPECT_EQ(page_->bufferStopCombo()->count(), 0);
  EXPECT_EQ(Items(page_->conversionList()), (QStringList{"", "Immobilie", "Gleis"}));
  EXPECT_TRUE(page_->bufferStops().Empty());
}

TEST_F(KonvPageTest, ModelListFilledWhenOpenedKeepsTheTypedText) {
  CFillingCombo* model = page_->modelCombo();
  TypeText(model->lineEdit(), "Ste");
  EXPECT_EQ(model->count(), 0);
  model->showPopup();
  EXPECT_EQ(Items(model), (QStringList{"_Marker01", "Bruecke1", "Holz"}));  // BRUECKE1 counts once
  model->hidePopup();
  EXPECT_EQ(model->currentText(), "Ste");

  // A layout that does not load: the message, and the list stays as it was.
  WriteBytes(layout_, std::vector<uint8_t>(original_.begin(), original_.end() - 5));
  model->showPopup();
  model->hidePopup();
  ASSERT_FALSE(h_.messages.Warnings().empty());
  EXPECT_EQ(h_.messages.Warnings().back(), "Anlage " + layout_.string() + " nicht OK!");
  EXPECT_EQ(model->count(), 3);
}

TEST_F(KonvPageTest, ApplyWritesWhatThePageOperationWrites) {
  ChooseByKeys(page_->conversionList(), kKonvToImmo);
  TypeText(page_->modelCombo()->lineEdit(), "bruecke1");
  TypeText(page_->bufferStopCombo()->lineEdit(), "Holz");
  Click(page_->markerBox());  // a title converts the whole layout all the same
  Click(page_->applyButton());
  EXPECT_EQ(
      h_.messages.all,
      (std::vector<Recorded>{{Recorded::kInfo, "Operation ausgeführt.\n3 Immobilien hinzugefügt; 3 Gleise geändert"}}));
  const KonvParams p{kKonvToImmo, true, "bruecke1", "Holz"};
  EXPECT_EQ(page_->params().conversion, p.conversion);
  EXPECT_EQ(page_->params().modelName, p.modelName);
  EXPECT_EQ(page_->params().bufferStopTitle, p.bufferStopTitle);
  EXPECT_TRUE(page_->params().useMarker);
  const auto written = ReadBytes(layout_);
  EXPECT_EQ(written, ByLibrary(p));
  EXPECT_NE(written, original_);
  // The command with the same values writes the same bytes.
  const auto viaCli = dir_ / "befehl.anl";
  WriteBytes(viaCli, original_);
  const CliResult r = RunCli({"--ubek-dir", host_.path().string(), "konvertieren", viaCli.string(), "--nach",
                              "immobilie", "--modell", "bruecke1", "--prellbock", "Holz", "--marker-benutzen"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(viaCli), written);

  // "Prellbock" with a title that is no buffer-stop model: its message, nothing written.
  WriteBytes(layout_, original_);
  h_.messages.clear();
  ChooseByKeys(page_->conversionList(), kKonvBufferStopModels);
  Click(page_->applyButton());
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{"Prellbock-Modell bruecke1 nicht gefunden!\n"});
  EXPECT_TRUE(h_.messages.Texts(Recorded::kInfo).empty());
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(KonvPageTest, ValuesFromTheLayoutChangeNothing) {
  TypeText(page_->nrEdit(), "4");
  Click(page_->valuesButton());
  EXPECT_EQ(page_->lengthEdit()->text(), "15.708");
  EXPECT_EQ(page_->kindList()->currentText(), "Gleis");
  // An unknown number is said, and the group keeps what it shows.
  page_->nrEdit()->clear();
  TypeText(page_->nrEdit(), "99");
  Click(page_->valuesButton());
  EXPECT_EQ(page_->lengthEdit()->text(), "15.708");
  EXPECT_EQ(page_->kindList()->currentIndex(), 1);
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{"Gleis Nr. 99 nicht gefunden!\n"});
  h_.messages.clear();
  EXPECT_EQ(ReadBytes(layout_), original_);

  // A kind chosen by hand is only shown; applying with nothing chosen rewrites the layout.
  ChooseByKeys(page_->kindList(), 3);
  Click(page_->applyButton());
  EXPECT_EQ(ReadBytes(layout_), original_);
}

}  // namespace
}  // namespace nahtstein::test
