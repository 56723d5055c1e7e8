/*
 * Drives the main sheet as a user would, over a sample layout in a temporary folder, and checks
 * its tabs, closing, About box, help and button order. The fixture writes the layout and puts its
 * path into the harness state; a test then opens its own sheet with Open, clicks and types, and
 * reads the outcome from the harness, which records messages and program ends. Where a test must
 * prove that the layout was left alone, it compares the file with the bytes kept in original_. A
 * stub page and a short page table stand in where the real pages do not matter.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/about_dlg.h"
#include "gui/gui_test_support.h"
#include "gui/main_sheet.h"
#include "gui/prop_move.h"
#include "gui/undo_bar.h"

namespace nahtstein::test {
namespace {

// A page that does nothing, with an extra button as the marker pages will have.
class StubPage : public CPropPage {
 public:
  // Hands SetTabOrder the edit alone. The extra button and the standard buttons are not listed
  // here, yet the last test expects them after the edit in the tab chain, so the base class has to
  // append them.
  explicit StubPage(const PageContext& context) : CPropPage(context) {
    edit = new QLineEdit(this);
    body()->addWidget(edit);
    marker = AddButton(QStringLiteral("Marker def."));
    SetTabOrder({edit});
  }
  QLineEdit* edit = nullptr;
  QPushButton* marker = nullptr;

 protected:
  // Both overrides succeed without doing anything, so Apply and OK run their whole course. The
  // empty text in the result is why the last test expects the bare "Operation ausgeführt." with no
  // second line.
  bool UpdateFields() override { return true; }
  PageResult PageOperation() override { return {true, {}}; }
};

// Gives a page constructor the form of a plain function, because the address of a constructor
// cannot be taken. A pointer to it is a constant expression and can therefore stand in a constexpr
// table.
template <class Page>
CPropPage* MakeTest(const PageContext& context) {
  return new Page(context);
}

// The null factory in the middle is deliberate: that page is left out and those behind it move up.
// "Verschieben" is slot 2 here but tab 1 on the sheet, which is the index the tests click.
constexpr PageSlot kTwoPages[] = {
    {"Verbinden", &MakeTest<StubPage>},
    {"Rollmaterial", nullptr},
    {"Verschieben", &MakeTest<CPropMove>},
};

QStringList TabTexts(const CMainSheet& sheet) {
  QStringList texts;
  for (int i = 0; i < sheet.tabs()->count(); ++i) texts << sheet.tabs()->tabText(i);
  return texts;
}

class MainSheetTest : public ::testing::Test {
 protected:
  // The path has to be in the state before Open, since the sheet is built from the harness
  // context.
  void SetUp() override {
    original_ = SampleLayoutBytes();
    WriteBytes(layout_, original_);
    h_.state.currentLayoutPath = layout_.string();
  }

  // Waits until the window is really on screen, because the tests send mouse clicks and ask for
  // visibility. EXPECT is used since a gtest ASSERT needs a function returning void. The caller
  // owns the sheet; being local to the test, it is destroyed before the harness it refers to.
  std::unique_ptr<CMainSheet> Open(std::span<const PageSlot> pages = SheetPages()) {
    auto sheet = std::make_unique<CMainSheet>(h_.context(), pages);
    sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    return sheet;
  }

  // Declaration order matters: layout_ is initialised from dir_, so dir_ must come first.
  TempDir dir_;
  std::filesystem::path layout_ = dir_ / "anlage.anl";
  std::vector<uint8_t> original_;
  SheetHarness h_;
};

TEST_F(MainSheetTest, ShowsTheBuiltPagesInTheFixedTabOrder) {
  // Compared twice, with the table and with the tabs of the open sheet. A slot with a null factory
  // would still pass the first check but be missing from the second, so together they show that
  // all seven pages are built.
  const QStringList fixed = {"Verbinden",    "Rollmaterial", "Immobilien",
                             "Konvertieren", "Verschieben",  QStringLiteral("Löschen"),
                             "Bearbeiten"};
  QStringList table;
  for (const PageSlot& slot : SheetPages()) table << QString::fromUtf8(slot.caption);
  EXPECT_EQ(table, fixed);

  auto sheet = Open();
  EXPECT_EQ(sheet->windowTitle(), QStringLiteral("UBEK Anlagen Nahtstein"));
  EXPECT_FALSE(sheet->windowIcon().isNull());
  EXPECT_EQ(TabTexts(*sheet), fixed);
  EXPECT_EQ(sheet->tabs()->currentIndex(), 0);

  // Tables may leave pages out; the others keep their order.
  auto small = Open(kTwoPages);
  EXPECT_EQ(TabTexts(*small), (QStringList{"Verbinden", "Verschieben"}));
}

TEST_F(MainSheetTest, FieldsSurviveTabSwitchesAndTheNextApplyUsesThem) {
  auto sheet = Open(kTwoPages);
  auto* move = qobject_cast<CPropMove*>(sheet->page("Verschieben"));
  ASSERT_NE(move, nullptr);
  QTabBar* bar = sheet->tabs()->tabBar();
  // Switches with a real click on the tab rather than setCurrentIndex, so the path a user takes is
  // the one tested.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  ASSERT_EQ(sheet->tabs()->currentWidget(), move);

  Click(move->findChild<QCheckBox*>("kameras"));
  QTest::keyClicks(move->findChild<QLineEdit*>("x"), "1.5");
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  ASSERT_EQ(sheet->tabs()->currentIndex(), 0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  ASSERT_EQ(sheet->tabs()->currentWidget(), move);

  // Checks the widgets before Apply and the page's fields after it. A page that kept its display
  // but applied stale values would pass the first pair and fail the second.
  EXPECT_TRUE(move->findChild<QCheckBox*>("kameras")->isChecked());
  EXPECT_EQ(move->findChild<QLineEdit*>("x")->text(), "1.5");
  Click(move->applyButton());
  EXPECT_TRUE(move->fields().kameras);
  EXPECT_EQ(move->fields().x, "1.5");
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).size(), 1u);
}

TEST_F(MainSheetTest, ClosingTheWindowEndsTheProgramAndWritesNothing) {
  auto sheet = Open();
  auto* move = qobject_cast<CPropMove*>(sheet->page("Verschieben"));
  ASSERT_NE(move, nullptr);
  sheet->tabs()->setCurrentWidget(move);
  // Leaves ticked boxes and typed text that are not applied, so that closing has something it
  // could wrongly save or ask about.
  Click(move->findChild<QCheckBox*>("gleise"));
  Click(move->findChild<QCheckBox*>("kameras"));
  QTest::keyClicks(move->findChild<QLineEdit*>("x"), "3");

  // A true result means that no handler refused to close. The empty message list below shows that
  // the user is not asked about the unapplied input either.
  EXPECT_TRUE(sheet->close());
  EXPECT_EQ(h_.programEnds, 1);
  EXPECT_TRUE(h_.messages.all.empty());
  EXPECT_EQ(ReadBytes(layout_), original_);
}

TEST_F(MainSheetTest, AboutEntryOpensTheAboutBoxAndReturnsToTheSheet) {
  auto sheet = Open();
  EXPECT_EQ(sheet->aboutAction()->text(), QStringLiteral("Inf&o über Nahtstein..."));
  // Qt fills the context menu from the widget's own action list when the policy is
  // ActionsContextMenu, so both this membership and the policy are needed for the entry to appear.
  EXPECT_TRUE(sheet->actions().contains(sheet->aboutAction()));
  EXPECT_EQ(sheet->contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_TRUE(sheet->aboutButton()->isVisible());
  EXPECT_EQ(sheet->aboutButton()->text(), sheet->aboutAction()->text());

  // An ASSERT inside the lambda leaves just the lambda, not the test. This flag stays false if the
  // box does not open or is of another type, and the check after the click then fails.
  bool seen = false;
  // Has to be set up before the button is clicked: the code that drives and closes the modal box
  // must be waiting when it opens.
  WhenModalOpens([&](QWidget* modal) {
    auto* about = qobject_cast<CAboutDlg*>(modal);
    ASSERT_NE(about, nullptr);
    seen = true;
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Info über nahtstein"));
    QStringList texts;
    bool hasIcon = false;
    // Sorts the labels by content: the one with the icon has no text and sets hasIcon, so texts
    // should end up holding the version line alone.
    for (QLabel* label : about->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) texts << label->text();
      if (!label->pixmap().isNull()) hasIcon = true;
    }
    EXPECT_EQ(texts, QStringList{"UBEK Anlagennahtstein 1.7d"});
    EXPECT_TRUE(hasIcon);
    EXPECT_EQ(about->okButton()->text(), "OK");
    EXPECT_TRUE(about->okButton()->isDefault());
    QTest::mouseClick(about->okButton(), Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
  });
  Click(sheet->aboutButton());
  EXPECT_TRUE(seen);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(h_.programEnds, 0);
  EXPECT_EQ(ReadBytes(layout_), original_);
}

// F1 anywhere in the sheet and "Hilfe" on the bar hand the handbook beside the program to the
// system's browser; without a handbook a warning names the missing file.
TEST_F(MainSheetTest, F1AndHilfeOpenTheHandbook) {
  auto sheet = Open();
  // The folder does not exist yet, which makes the first F1 the case without a handbook.
  const std::filesystem::path programDir = dir_ / "Nahtstein";
  const std::filesystem::path handbook = programDir / "handbuch" / "handbuch.html";
  std::vector<std::filesystem::path> opened;
  // The opener notes the file and reports success, so no browser is started. It captures the local
  // vector by reference, so no help may be asked for after the test has ended.
  sheet->SetHelpOpener(
      [&](const std::filesystem::path& file) {
        opened.push_back(file);
        return true;
      },
      programDir);
  EXPECT_EQ(sheet->helpAction()->text(), QStringLiteral("&Hilfe"));
  EXPECT_TRUE(sheet->actions().contains(sheet->helpAction()));
  // "Sicherung anlegen" in the context menu too: reachable while "Rückgängig" is disabled.
  EXPECT_TRUE(sheet->actions().contains(sheet->undoBar()->backupAction()));
  // Looks the button up by its visible text, which lacks the ampersand that the action's text
  // carries.
  QToolButton* helpButton = nullptr;
  for (QToolButton* b : sheet->findChildren<QToolButton*>())
    if (b->text() == QStringLiteral("Hilfe")) helpButton = b;
  ASSERT_NE(helpButton, nullptr);
  ASSERT_TRUE(helpButton->isVisible());

  QTest::keyClick(sheet.get(), Qt::Key_F1);
  ASSERT_EQ(h_.messages.Warnings().size(), 1u);
  EXPECT_EQ(h_.messages.Warnings()[0], "Das Handbuch wurde nicht gefunden: " + handbook.string() + " fehlt.\n");
  EXPECT_TRUE(opened.empty());

  // The content is arbitrary; the file merely has to exist at the path that the warning named.
  std::filesystem::create_directories(handbook.parent_path());
  WriteBytes(handbook, {'<', '/', '>'});
  h_.messages.clear();
  // F1 from a field of the page in front, then the button.
  auto* move = sheet->page("Verschieben");
  // Brings the page to the front first, since a field on a hidden tab cannot take the focus. The
  // key goes to the field and not to the sheet, which shows that the shortcut also works while the
  // user is typing.
  sheet->tabs()->setCurrentWidget(move);
  QLineEdit* field = move->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_F1);
  Click(helpButton);
  // Two equal entries: one from F1 in the field, one from the button.
  EXPECT_EQ(opened, (std::vector<std::filesystem::path>{handbook, handbook}));
  EXPECT_TRUE(h_.messages.all.empty());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(h_.programEnds, 0);
}

TEST_F(MainSheetTest, ExtraPageButtonsSitBeforeOkAndInTheTabOrder) {
  auto sheet = Open(kTwoPages);
  // StubPage has no Q_OBJECT macro, so qobject_cast cannot be used. The static cast holds because
  // kTwoPages builds "Verbinden" from StubPage.
  auto* stub = static_cast<StubPage*>(sheet->page("Verbinden"));
  ASSERT_NE(stub, nullptr);
  // A smaller x at the same y means left of OK in the same row.
  EXPECT_LT(stub->marker->x(), stub->okButton()->x());
  EXPECT_EQ(stub->marker->y(), stub->okButton()->y());

  const std::vector<QWidget*> expected = {stub->edit, stub->marker, stub->okButton(), stub->applyButton(),
                                          stub->cancelButton()};
  EXPECT_EQ(TabChain(stub, stub->edit), expected);

  Click(stub->applyButton());
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo), std::vector<std::string>{"Operation ausgeführt."});
  // The count is checked after both clicks: a total of 1 means that OK ended the program and the
  // earlier Apply did not.
  Click(stub->okButton());
  EXPECT_EQ(h_.programEnds, 1);
}

}  // namespace
}  // namespace nahtstein::test
