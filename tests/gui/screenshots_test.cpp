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

#include "gui/about_dlg.h"
#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/marker_dlg.h"
#include "gui/prop_roll.h"

namespace nahtstein::test {
namespace {

// "Löschen" -> "loeschen": file names stay ASCII.
QString FileStem(const QString& caption) {
  QString stem = caption.toLower();
  stem.replace(QStringLiteral("ä"), "ae").replace(QStringLiteral("ö"), "oe").replace(QStringLiteral("ü"), "ue");
  stem.replace(QStringLiteral("ß"), "ss");
  return stem;
}

void Save(QWidget& widget, const std::filesystem::path& file) {
  const QPixmap picture = widget.grab();
  ASSERT_FALSE(picture.isNull());
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
}

TEST(Screenshots, WriteSheetPagesAndAboutBox) {
  const QByteArray folder = qgetenv("NAHTSTEIN_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set NAHTSTEIN_SCREENSHOT_DIR to write the pictures";
  const std::filesystem::path out(folder.toStdString());
  std::filesystem::create_directories(out);

  const QFont oldFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));

  SheetHarness h;
  h.state.currentLayoutPath = "meine.anl";
  CMainSheet sheet(h.context());
  sheet.resize(sheet.sizeHint());
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  Save(sheet, out / "main_sheet.png");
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
  const std::filesystem::path layouts = dir / "Anlagen";
  std::filesystem::create_directories(layouts / "Entwürfe");
  for (const char* name : {"demo.anl", "demo2.anl"})
    std::filesystem::copy_file(std::filesystem::path(NAHTSTEIN_SOURCE_DIR) / "examples" / name, layouts / name);
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Anlagen (*.anl)"), QStringLiteral("Alle Dateien (*)")});
  dialog.setDirectory(QString::fromStdString(layouts.string()));
  dialog.selectFile(QStringLiteral("demo.anl"));
  dialog.resize(820, 420);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::qWait(300);  // the folder is listed in the background
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
  Save(dialog, out / "datei_dialog.png");
  dialog.close();
  QApplication::setFont(oldFont);
}

}  // namespace
}  // namespace nahtstein::test
