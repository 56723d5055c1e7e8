// The "Vorschau" beside the sheet: clicking an element, following the Löschen page, and
// reloading after the file changed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "document/anlage_doc.h"
#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/marker_dlg.h"
#include "gui/preview.h"
#include "gui/prop_del.h"
#include "operations/delete.h"
#include "support/paths.h"
#include "testkit/temp_dir.h"

namespace nahtstein::test {
namespace {

// Shows a whole sheet over a sample layout and works on its preview. preview_ is a borrowed
// pointer obtained from the sheet, usable as long as sheet_ lives. The harness is declared before
// sheet_ and so outlives it.
class PreviewTest : public ::testing::Test {
 protected:
  // The layout path is set before the sheet is built, and the fixed size keeps the drawing area
  // alike from run to run. Refresh loads the scene at once instead of leaving the tests to wait
  // for it. With too few tracks the preview's status is printed, which tells why loading failed.
  void SetUp() override {
    WriteBytes(dir_ / "demo.anl", SampleLayoutBytes());
    h_.state.currentLayoutPath = (dir_ / "demo.anl").string();
    sheet_ = std::make_unique<CMainSheet>(h_.context());
    sheet_->resize(1200, 640);
    sheet_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet_.get()));
    preview_ = sheet_->preview();
    ASSERT_NE(preview_, nullptr);
    preview_->Refresh();
    ASSERT_GT(preview_->scene().tracks.size(), 3u) << preview_->status().toStdString();
  }

  // The widget point in the middle of an element's drawn curve.
  QPoint MiddleOf(const SceneTrack& t) const {
    // With an odd number of points both references are the middle one: 5 points give index 2
    // twice. With an even number they are the two around the middle: 4 points give 1 and 2, and
    // the click falls halfway between them. The path must not be empty, or the index would
    // underflow.
    const ScenePoint& a = t.path[t.path.size() / 2 - (t.path.size() % 2 == 0 ? 1 : 0)];
    const ScenePoint& b = t.path[t.path.size() / 2];
    return preview_->ToWidget({(a.x + b.x) / 2, (a.y + b.y) / 2}).toPoint();
  }

  TempDir dir_;
  SheetHarness h_;
  std::unique_ptr<CMainSheet> sheet_;
  CPreview* preview_ = nullptr;
};

TEST_F(PreviewTest, ClickingAnElementShowsItsNumberAndPutsItIntoTheMarkerDialog) {
  // The longest element is the easiest to hit alone.
  const auto& tracks = preview_->scene().tracks;
  size_t longest = 0;
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].length > tracks[longest].length) longest = i;
  const SceneTrack& t = tracks[longest];
  QTest::mouseClick(preview_, Qt::LeftButton, {}, MiddleOf(t));
  EXPECT_EQ(preview_->info().toStdString(), TrackLabel(t));
  EXPECT_NE(preview_->info().indexOf(QStringLiteral("Gleis Nr. %1 ").arg(t.id)), -1);

  // Triggering the action is what brings up the marker dialog, so the dialog can be looked up
  // among the sheet's children only afterwards. The number must arrive both in its edit and in the
  // shared marker spec.
  preview_->startAction()->trigger();
  auto* dialog = sheet_->findChild<CMarkerDlg*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->startEdit()->text(), QString::number(t.id));
  EXPECT_EQ(h_.state.markerSpec.startId, t.id);
  EXPECT_EQ(h_.state.markerSpec.direction, kStrandForward);
  preview_->endAction()->trigger();
  EXPECT_EQ(h_.state.markerSpec.endId, t.id);

  // Empty paper: nothing is selected.
  QTest::mouseClick(preview_, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(preview_->info(), QString());
}

TEST_F(PreviewTest, FollowsTheTypedLoeschenBox) {
  sheet_->tabs()->setCurrentWidget(sheet_->page(QStringLiteral("Löschen")));
  auto* page = qobject_cast<CPropDel*>(sheet_->page(QStringLiteral("Löschen")));
  ASSERT_NE(page, nullptr);
  // Ticks tracks alone, matching the single deleteTracks flag set for the comparison below.
  Click(page->findChild<QCheckBox*>(QStringLiteral("gleise")));
  TypeText(page->findChild<QLineEdit*>(QStringLiteral("xmin")), QStringLiteral("0"));
  TypeText(page->findChild<QLineEdit*>(QStringLiteral("xmax")), QStringLiteral("20"));
  preview_->Refresh();
  ASSERT_TRUE(preview_->overlay().box);
  // Typed values are scaled by 100 on the way to layout units: 20 becomes 2000.
  EXPECT_EQ(preview_->overlay().box->min.x, 0);
  EXPECT_EQ(preview_->overlay().box->max.x, 2000);

  // Exactly what the page's operation would delete.
  RecordingMessages messages;
  // Loads a second copy of the document from disk and deletes there in memory. It is not saved, so
  // the file shown by the preview stays as it was.
  AnlageDoc doc;
  ASSERT_TRUE(doc.Load(dir_ / "demo.anl", messages));
  DeleteParams params;
  params.deleteTracks = true;
  params.box.min.x = 0;
  params.box.max.x = 2000;
  ASSERT_TRUE(DeleteArea(doc, params, MarkerSpec{}, messages));
  // Deleted elements keep their place in the vector and get id 0. The positions collected here can
  // therefore be compared directly with the overlay, which holds positions and not element
  // numbers.
  std::vector<size_t> gone;
  for (size_t i = 0; i < doc.tracks.size(); ++i)
    if (doc.tracks[i].id == 0) gone.push_back(i);
  ASSERT_FALSE(gone.empty());
  EXPECT_EQ(preview_->overlay().deleteTracks, gone);

  // Another keystroke moves the box along.
  TypeText(page->findChild<QLineEdit*>(QStringLiteral("xmax")), QStringLiteral("0"));
  preview_->Refresh();
  // TypeText adds to what the field holds: "20" and the new "0" make "200", hence 20000.
  EXPECT_EQ(preview_->overlay().box->max.x, 20000);
  EXPECT_TRUE(h_.messages.all.empty());
}

TEST_F(PreviewTest, FollowsTheMarkerDialogOnBearbeiten) {
  sheet_->tabs()->setCurrentWidget(sheet_->page(QStringLiteral("Bearbeiten")));
  CMarkerDlg* dialog = CMarkerDlg::ShowShared(sheet_.get(), h_.state.markerSpec);
  dialog->modeCombo()->setCurrentIndex(1);  // "nur ein Gleis"
  TypeText(dialog->startEdit(), QStringLiteral("4"));
  preview_->Refresh();
  ASSERT_EQ(preview_->overlay().strand.size(), 1u);
  // The strand holds entry numbers, not scene positions. trackEntry translates one into the index
  // of the drawn track, whose id must then be the typed 4.
  EXPECT_EQ(preview_->scene().tracks[preview_->scene().trackEntry[preview_->overlay().strand[0]]].id, 4);
  // A number no element has: nothing marked, the walk's message shown in the preview only.
  dialog->startEdit()->clear();
  // The field was cleared just before, as typing appends: without that the number would read 499.
  TypeText(dialog->startEdit(), QStringLiteral("99"));
  preview_->Refresh();
  EXPECT_TRUE(preview_->overlay().strand.empty());
  EXPECT_EQ(preview_->status(), QStringLiteral("Gleis Nr. 99 nicht gefunden!"));
  EXPECT_TRUE(h_.messages.all.empty());
}

// The messages are UTF-8: a path with umlauts is shown as it is written.
TEST_F(PreviewTest, StatusShowsAMessageAsItIsWritten) {
  // The file is not created, so loading has to fail. The path is converted to UTF-8 explicitly
  // because path::string() may use another narrow encoding, depending on the platform.
  const std::string missing = Utf8FromPath(dir_.path() / PathFromUtf8("M\u00fcll.anl"));
  h_.state.currentLayoutPath = missing;
  preview_->Refresh();
  EXPECT_EQ(preview_->status(), QString::fromUtf8(missing + " kann nicht ge\u00f6ffnet werden: Datei nicht gefunden."));
  EXPECT_TRUE(h_.messages.all.empty());
}

TEST_F(PreviewTest, ReloadsWhenTheFileChangesAndDrawsOnlyWhatIsInView) {
  const size_t before = preview_->scene().tracks.size();
  // Another program writes the layout: one element fewer.
  RecordingMessages messages;
  AnlageDoc doc;
  ASSERT_TRUE(doc.Load(dir_ / "demo.anl", messages));
  // Id 0 marks the element as deleted, which is why the reloaded scene is expected to have one
  // track fewer.
  doc.tracks.back().id = 0;
  ASSERT_TRUE(doc.Save(dir_ / "demo.anl"));
  // No Refresh here: the preview has to notice the change by itself. The macro keeps the event
  // loop running while it checks, for up to three seconds, so the notification can arrive.
  QTRY_COMPARE_WITH_TIMEOUT(preview_->scene().tracks.size(), before - 1, 3000);

  QImage image(preview_->size(), QImage::Format_RGB32);
  {
    // The block ends the painter's life before the image is painted on again, since a paint device
    // takes one active painter at a time.
    QPainter p(&image);
    preview_->Render(p, image.size());
  }
  // Before any zooming the whole layout is in view, so the count equals the number of tracks left.
  EXPECT_EQ(preview_->drawnTracks(), before - 1);
  // Zoomed far into one corner, few elements remain to be drawn.
  for (int i = 0; i < 12; ++i) {
    // An angle of 120 is one notch of an ordinary wheel, so the loop turns it twelve notches at a
    // point close to the corner.
    QWheelEvent wheel(QPointF(1, 1), preview_->mapToGlobal(QPointF(1, 1)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    // Delivered directly, so the handler has finished before the next notch is built.
    QApplication::sendEvent(preview_, &wheel);
  }
  {
    QPainter p(&image);
    preview_->Render(p, image.size());
  }
  EXPECT_LT(preview_->drawnTracks(), before - 1);

  // Hidden by its button, shown again.
  sheet_->previewButton()->click();
  EXPECT_FALSE(preview_->isVisible());
  sheet_->previewButton()->click();
  EXPECT_TRUE(preview_->isVisible());
}

}  // namespace
}  // namespace nahtstein::test
