// What the window keeps between runs: recent layouts (offered in Anlage1), its place and
// size, the UBEK folder; and a layout file dropped onto it.
#include "gui/app_settings.h"

#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_verb.h"
#include "gui/prop_work.h"
#include "pages/ubek_folder.h"
#include "support/host_dir.h"

namespace nahtstein::test {
namespace {

namespace fs = std::filesystem;

// Each test runs against the application's QSettings store, cleared before and after it, with
// three layout files in a temporary folder. A test either calls the settings functions directly or
// drives a real CMainSheet with key presses, drag events or a triggered action. Results are read
// from the window, from h_.state and from the stored settings, which carry values from one sheet
// to the next. The host folder is a setting of the whole process, so the test that changes it also
// puts it back.
QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings().clear();
    // The files must exist, because AddRecentLayout leaves out a path that is not a file.
    for (const char* name : {"a.anl", "b.anl", "c.anl"}) WriteBytes(dir_ / name, SampleLayoutBytes());
    h_.state.currentLayoutPath = (dir_ / "a.anl").string();
  }
  void TearDown() override { QSettings().clear(); }

  std::unique_ptr<CMainSheet> Open() {
    auto sheet = std::make_unique<CMainSheet>(h_.context());
    sheet->show();
    // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not compile in
    // a function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    return sheet;
  }
  QLineEdit* Anlage1(CMainSheet& sheet) { return sheet.page("Verbinden")->findChild<QLineEdit*>("anlage1"); }

  TempDir dir_;
  SheetHarness h_;
};

TEST_F(AppSettingsTest, RecentLayoutsAreNewestFirstWithoutDuplicatesAndLimited) {
  AddRecentLayout((dir_ / "a.anl").string());
  AddRecentLayout((dir_ / "b.anl").string());
  // Adding a.anl again moves it instead of repeating it: a, then b gives b, a; a once more gives
  // a, b.
  AddRecentLayout((dir_ / "a.anl").string());
  AddRecentLayout((dir_ / "fehlt.anl").string());  // not a file: left out
  AddRecentLayout("");
  EXPECT_EQ(RecentLayouts(), (QStringList{Q(dir_ / "a.anl"), Q(dir_ / "b.anl")}));

  // Overfills the list by three. With a limit of 5 this would add n0 to n7, keep five entries and
  // have n7, that is limit + 2, in front.
  for (int i = 0; i < kRecentLayoutLimit + 3; ++i) {
    const fs::path p = dir_ / ("n" + std::to_string(i) + ".anl");
    // An empty file is enough: what counts for the list is that the file exists, not that it holds
    // a layout.
    WriteBytes(p, {});
    AddRecentLayout(p.string());
  }
  ASSERT_EQ(RecentLayouts().size(), kRecentLayoutLimit);
  EXPECT_EQ(RecentLayouts().front(), Q(dir_ / ("n" + std::to_string(kRecentLayoutLimit + 2) + ".anl")));
}

TEST_F(AppSettingsTest, Anlage1OffersTheRecentLayoutsAndTakesOne) {
  AddRecentLayout((dir_ / "c.anl").string());
  AddRecentLayout((dir_ / "b.anl").string());
  // A successful operation puts its layout at the top.
  h_.state.currentLayoutPath = (dir_ / "a.anl").string();
  // Opening the sheet is what records a.anl, the current layout. The two calls above left b, c, so
  // the list becomes a, b, c.
  auto sheet = Open();
  auto* verb = qobject_cast<CPropVerb*>(sheet->page("Verbinden"));
  ASSERT_NE(verb, nullptr);
  EXPECT_EQ(RecentLayouts(), (QStringList{Q(dir_ / "a.anl"), Q(dir_ / "b.anl"), Q(dir_ / "c.anl")}));

  // The down arrow shows them all; typing part of a name narrows them.
  QLineEdit* edit = Anlage1(*sheet);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Down);
  QAbstractItemView* popup = verb->recentCompleter()->popup();
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->model()->rowCount(), 3);
  // Closes the popup, so that finding it visible further down can only be the result of typing.
  QTest::keyClick(popup, Qt::Key_Escape);

  edit->clear();
  // Differs in case from c.anl and sits at the end of a full path, so the match must ignore case
  // and look inside the text.
  TypeText(edit, QStringLiteral("C.AN"));
  ASSERT_TRUE(popup->isVisible());
  ASSERT_EQ(popup->model()->rowCount(), 1);
  // Down makes the single row current, then Return takes it into the field and the shared state
  // without any button being clicked.
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(edit->text(), Q(dir_ / "c.anl"));
  EXPECT_EQ(h_.state.currentLayoutPath, (dir_ / "c.anl").string());
}

TEST_F(AppSettingsTest, DroppedLayoutBecomesAnlage1) {
  auto sheet = Open();
  const fs::path dropped = dir_ / "b.anl";
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Q(dropped))});
  const QPoint at = sheet->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once and bypasses Qt's own drag handling, so the test itself must check
  // that the enter was accepted before it sends the drop.
  QApplication::sendEvent(sheet.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sheet.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(Anlage1(*sheet)->text(), Q(dropped));
  EXPECT_EQ(h_.state.currentLayoutPath, dropped.string());
  EXPECT_EQ(RecentLayouts().front(), Q(dropped));

  // Two files, or something that is no file, are not taken.
  for (const QList<QUrl>& urls : {QList<QUrl>{QUrl::fromLocalFile(Q(dir_ / "a.anl")), QUrl::fromLocalFile(Q(dropped))},
                                  QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/x.anl"))}}) {
    QMimeData other;
    other.setUrls(urls);
    QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that an accepted event could only come from the sheet.
    refused.setAccepted(false);
    QApplication::sendEvent(sheet.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
  }
  EXPECT_EQ(h_.state.currentLayoutPath, dropped.string());
}

TEST_F(AppSettingsTest, WindowComesBackWithItsSizeAndPlace) {
  auto first = Open();
  first->setGeometry(140, 120, 820, 640);
  QTest::qWait(20);
  // Read back after the short wait, because the window system may grant a different geometry from
  // the one requested.
  const QRect placed = first->geometry();
  first->close();
  // The first sheet is gone before the second is built, so the place can only come from what was
  // stored.
  first.reset();

  auto second = Open();
  EXPECT_EQ(second->geometry().size(), placed.size());
  EXPECT_EQ(second->geometry().topLeft(), placed.topLeft());
}

TEST_F(AppSettingsTest, UbekFolderChosenInTheWindowIsKept) {
  // ScriptedFileChooser has no answer for folders. This one notes where the dialog would start and
  // returns the same answer until it is changed; an unset answer means cancelled.
  class FolderChooser : public FileChooser {
   public:
    std::optional<std::string> ChooseFileToOpen(QWidget*, const OpenFileRequest&) override { return std::nullopt; }
    std::optional<std::string> ChooseFileToSave(QWidget*, const SaveFileRequest&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder(QWidget*, const std::string& initial) override {
      started = initial;
      return answer;
    }
    std::string started;
    std::optional<std::string> answer;
  } folders;
  // Started with a folder that holds no track styles: "nach:" offers the built-in ones.
  SetHostInstallDirOption(dir_.path().string());
  // Built after the host folder is set, since the style list read below depends on it, and after
  // folders, which it uses and which must outlive it.
  CMainSheet sheet(PageContext{h_.state, h_.messages, folders, [] {}});
  EXPECT_EQ(sheet.ubekDirAction()->text(), QStringLiteral("UBEK-&Verzeichnis..."));
  EXPECT_TRUE(sheet.actions().contains(sheet.ubekDirAction()));
  auto* work = qobject_cast<CPropWork*>(sheet.page("Bearbeiten"));
  ASSERT_NE(work, nullptr);
  // Reads the combo box afresh on each call, so a later call sees a refilled list while builtIn
  // keeps the earlier one.
  const auto items = [work] {
    QStringList list;
    for (int i = 0; i < work->targetStyleCombo()->count(); ++i) list << work->targetStyleCombo()->itemText(i);
    return list;
  };
  const QStringList builtIn = items();

  sheet.ubekDirAction()->trigger();  // cancelled: nothing kept
  EXPECT_EQ(folders.started, dir_.path().string() + "/");
  EXPECT_EQ(StoredUbekDir(), std::nullopt);

  // A folder without Rollmaterial, Modelle, Gleise or Prellbock is refused with a message.
  folders.answer = dir_.path().string();
  sheet.ubekDirAction()->trigger();
  EXPECT_EQ(h_.messages.Warnings(), std::vector<std::string>{UbekFolderError(dir_.path().string())});
  EXPECT_EQ(StoredUbekDir(), std::nullopt);
  // A refused folder leaves the one in use unchanged as well as the stored one.
  EXPECT_EQ(HostInstallDir(), dir_.path().string() + "/");
  h_.messages.clear();

  const std::string demoHost = NAHTSTEIN_SOURCE_DIR "/examples/ubek";
  folders.answer = demoHost;
  sheet.ubekDirAction()->trigger();
  EXPECT_EQ(StoredUbekDir(), demoHost);
  // The stored path stays as chosen, while the host folder in use ends with a slash.
  EXPECT_EQ(HostInstallDir(), demoHost + "/");
  // The pages take their lists from the new folder at once.
  EXPECT_NE(items(), builtIn);
  // An emptied list would also differ from builtIn, so the check above is not enough alone.
  EXPECT_FALSE(items().isEmpty());

  // TearDown clears only QSettings. This restores the folder set in main, which the demo layout of
  // later tests needs for its vehicles.
  SetHostInstallDirOption(NAHTSTEIN_SOURCE_DIR "/examples/ubek");
}

}  // namespace
}  // namespace nahtstein::test
