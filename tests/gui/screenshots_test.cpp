// Writes pictures of the main sheet, each page and the about box for the documentation.
// Runs only when NAHTSTEIN_SCREENSHOT_DIR names the folder to write to, so that normal
// test runs never touch docs/.
#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "gui/about_dlg.h"
#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/marker_dlg.h"
#include "gui/preview.h"
#include "gui/prop_del.h"
#include "gui/prop_roll.h"
#include "gui/prop_verb.h"
#include "testkit/temp_dir.h"

namespace nahtstein::test {
namespace {

// "Löschen" -> "loeschen": file names stay ASCII.
QString FileStem(const QString& caption) {
  // Lower case comes first, so only the small umlauts need replacing: "Ü" becomes "ü" and then
  // "ue".
  QString stem = caption.toLower();
  stem.replace(QStringLiteral("ä"), "ae").replace(QStringLiteral("ö"), "oe").replace(QStringLiteral("ü"), "ue");
  stem.replace(QStringLiteral("ß"), "ss");
  return stem;
}

// Renders the widget into a pixmap and writes it as PNG. A failed assertion leaves only this
// function; the calling test is marked as failed but goes on to its next picture.
void Save(QWidget& widget, const std::filesystem::path& file) {
  const QPixmap picture = widget.grab();
  ASSERT_FALSE(picture.isNull());
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
}

TEST(Screenshots, WriteSheetPagesAndAboutBox) {
  const QByteArray folder = qgetenv("NAHTSTEIN_SCREENSHOT_DIR");
  // qgetenv gives an empty array for an unset variable as well as for an empty one, so both skip
  // the test.
  if (folder.isEmpty()) GTEST_SKIP() << "set NAHTSTEIN_SCREENSHOT_DIR to write the pictures";
  const std::filesystem::path out(folder.toStdString());
  std::filesystem::create_directories(out);

  // The font belongs to the whole application. It is set before the widgets are built, so that
  // their sizes follow it, and is put back at the end for the tests that come after.
  const QFont oldFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));

  SheetHarness h;
  h.state.currentLayoutPath = "meine.anl";
  CMainSheet sheet(h.context());
  sheet.previewButton()->setChecked(false);  // the pages alone; the preview has its own pictures
  sheet.resize(sheet.sizeHint());
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  Save(sheet, out / "main_sheet.png");
  // Fills the page before the loop below takes its picture. If the page has another type or is
  // missing, the loop still runs and nothing is filled in.
  if (auto* roll = qobject_cast<CPropRoll*>(sheet.page(QStringLiteral("Rollmaterial")))) {
    RollFields f;
    f.mode = RollMode::kChangeOne;
    f.oldName = "V 100";
    f.newName = "V 100 Ost";
    f.oldRolFile = f.newRolFile = "Diesel\\V100.rol";
    f.wheelbase = "900", f.overhangFront = "150", f.overhangRear = "150", f.mass = "60", f.driveForce = "3000";
    f.brakeForce = "75";
    roll->SetFields(f);
  }
  // Each file is named after its tab, so "Löschen" gives loeschen.png. Two captions with the same
  // stem would overwrite each other's picture.
  for (int i = 0; i < sheet.tabs()->count(); ++i) {
    sheet.tabs()->setCurrentIndex(i);
    Save(sheet, out / (FileStem(sheet.tabs()->tabText(i)).toStdString() + ".png"));
  }

  CAboutDlg about(&sheet);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  Save(about, out / "about.png");
  about.close();

  h.state.markerSpec = {12, 1, 20};  // "+ (vorwärts)" from 12 to 20
  CMarkerDlg marker(h.state.markerSpec, &sheet);
  marker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker));
  Save(marker, out / "marker.png");
  marker.close();

  QApplication::setFont(oldFont);
  // Opening and closing the windows must not have ended the program.
  EXPECT_EQ(h.programEnds, 0);
}

// The sheet with the "Vorschau" on the demo layout: the Löschen box, then a join.
TEST(Screenshots, WritePreview) {
  const QByteArray folder = qgetenv("NAHTSTEIN_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set NAHTSTEIN_SCREENSHOT_DIR to write the pictures";
  const std::filesystem::path out(folder.toStdString());
  const QFont oldFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));

  // The program works on copies, so the example files stay as they are. The folder is declared
  // before the sheet and thus outlives it.
  TempDir dir;
  const std::filesystem::path examples = std::filesystem::path(NAHTSTEIN_SOURCE_DIR) / "examples";
  std::filesystem::copy_file(examples / "demo.anl", dir / "demo.anl");
  std::filesystem::copy_file(examples / "demo2.anl", dir / "demo2.anl");
  SheetHarness h;
  h.state.currentLayoutPath = (dir / "demo.anl").string();
  CMainSheet sheet(h.context());
  sheet.resize(1560, 680);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

  // The page is looked up by its caption. The cast gives null if it is missing or of another type,
  // so the check comes before any use.
  auto* del = qobject_cast<CPropDel*>(sheet.page(QStringLiteral("Löschen")));
  ASSERT_NE(del, nullptr);
  sheet.tabs()->setCurrentWidget(del);
  DeleteFields f;
  f.gleise = f.immobilien = f.rollmaterial = true;
  f.xmin = "-5";
  f.xmax = "40";
  f.ymin = "-30";
  f.ymax = "10";
  del->SetFields(f);
  // Refreshes explicitly between setting the fields and grabbing, so that the picture belongs to
  // the fields just set.
  sheet.preview()->Refresh();
  Save(sheet, out / "vorschau.png");

  auto* verb = qobject_cast<CPropVerb*>(sheet.page(QStringLiteral("Verbinden")));
  ASSERT_NE(verb, nullptr);
  sheet.tabs()->setCurrentWidget(verb);
  JoinFields j;
  // The first layout of the join is the one already open; only the second is new.
  j.anlage1 = h.state.currentLayoutPath;
  j.anlage2 = (dir / "demo2.anl").string();
  verb->SetFields(j);
  sheet.preview()->Refresh();
  // Comes after the refresh, so that the view is fitted to the joined scene and not to the one
  // before it.
  sheet.preview()->FitToWindow();
  Save(sheet, out / "vorschau_verbinden.png");

  // Bearbeiten with the demo's marked strand, zoomed in, and an element clicked.
  sheet.tabs()->setCurrentWidget(sheet.page(QStringLiteral("Bearbeiten")));
  CPreview* preview = sheet.preview();
  preview->Refresh();
  // Turns the wheel four notches over a point 35 % across and 45 % down the preview; an angle of
  // 120 is one notch of a common mouse wheel. sendEvent delivers directly, so the zoom is handled
  // before the next step.
  for (int i = 0; i < 4; ++i) {
    const QPointF at(preview->width() * 0.35, preview->height() * 0.45);
    QWheelEvent wheel(at, preview->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &wheel);
  }
  // Picks element 5 by the middle point of its path: index 2 of five points, index 1 of two. The
  // path must not be empty. ToWidget is called after the zoom because the widget position of a
  // point depends on the current view.
  for (const SceneTrack& t : preview->scene().tracks)
    if (t.id == 5) preview->SelectAt(preview->ToWidget(t.path[t.path.size() / 2]));
  Save(sheet, out / "vorschau_bearbeiten.png");

  QApplication::setFont(oldFont);
  EXPECT_EQ(h.programEnds, 0);
}

// The toolkit's own file dialog (the one used where the desktop offers none), in German.
TEST(Screenshots, WriteGermanFileDialog) {
  const QByteArray folder = qgetenv("NAHTSTEIN_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set NAHTSTEIN_SCREENSHOT_DIR to write the pictures";
  const std::filesystem::path out(folder.toStdString());
  std::filesystem::create_directories(out);
  const QFont oldFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));

  TempDir dir;
  // A small folder of its own, with one subfolder and two layouts, keeps the listing in the
  // picture the same on every machine.
  const std::filesystem::path layouts = dir / "Anlagen";
  std::filesystem::create_directories(layouts / "Entwürfe");
  for (const char* name : {"demo.anl", "demo2.anl"})
    std::filesystem::copy_file(std::filesystem::path(NAHTSTEIN_SOURCE_DIR) / "examples" / name, layouts / name);
  QFileDialog dialog;
  // Set before the other properties. A native dialog would have no button box to find below and
  // nothing of its own to grab.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Anlagen (*.anl)"), QStringLiteral("Alle Dateien (*)")});
  dialog.setDirectory(QString::fromStdString(layouts.string()));
  // Given as a bare name, so the directory has to be set first.
  dialog.selectFile(QStringLiteral("demo.anl"));
  dialog.resize(820, 420);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::qWait(300);  // the folder is listed in the background
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  // Shows that the German texts are loaded. The check is not fatal, so the picture is written even
  // if it fails.
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
  Save(dialog, out / "datei_dialog.png");
  dialog.close();
  QApplication::setFont(oldFont);
}

}  // namespace
}  // namespace nahtstein::test
