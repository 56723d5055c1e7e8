/*
 * Tests the undo bar against real files: the page moves the layout by one metre, the bar undoes
 * and redoes steps by button or menu, and the bytes are compared with versions saved along the
 * way. The bar's buttons are refreshed by UpdateState, its menus when they are about to open. The
 * backup switch and the number of history steps are kept in QSettings, which outlives a test, so
 * the fixture sets them back.
 */
#include "gui/undo_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

#include "gui/gui_test_support.h"
#include "gui/prop_move.h"
#include "pages/page_cycle.h"
#include "pages/undo_page.h"
#include "support/history.h"

namespace nahtstein::test {
namespace {

class UndoBarTest : public PageTest<CPropMove> {
 protected:
  void SetUp() override {
    UseLayout(SampleLayoutBytes());
    ShowPage(QStringLiteral("Verschieben"));
    bar_ = sheet_->undoBar();
    ASSERT_NE(bar_, nullptr);
    // The switch is a stored setting and may have been left off earlier, while undo needs the
    // backup.
    bar_->backupAction()->setChecked(true);
  }
  void TearDown() override {
    // Both settings would otherwise carry over into the next test through QSettings.
    bar_->backupAction()->setChecked(true);
    ChooseHistorySteps(kDefaultHistorySteps);
  }
  // Triggers the action whose data equals n, as a click in the menu would. If no action holds that
  // number, nothing changes.
  void ChooseHistorySteps(unsigned n) {
    for (QAction* a : bar_->historyStepActions())
      if (a->data().toUInt() == n) a->trigger();
  }
  // The step items of a menu as it opens (the settings after them left out).
  std::vector<QAction*> StepItems(QMenu* menu) {
    // The menus are filled in answer to this signal, so emitting it by hand brings them up to date
    // without opening a popup. The tests fetch the list anew after each step for that reason.
    emit menu->aboutToShow();
    std::vector<QAction*> items;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) break;
      items.push_back(a);
    }
    return items;
  }
  void MoveByOneMetre() {
    // setChecked leaves the box ticked when this runs repeatedly; a click would untick it the
    // second time.
    Box("gleise")->setChecked(true);
    Edit("x")->setText(QStringLiteral("1"));
    Click(page_->applyButton());
    // Refreshes the buttons, whose enabled state the tests check right after a move.
    bar_->UpdateState();
  }
  CUndoBar* bar_ = nullptr;
};

TEST_F(UndoBarTest, RueckgaengigPutsThePreviousVersionBack) {
  EXPECT_FALSE(bar_->undoButton()->isEnabled()) << "nothing to undo yet";
  EXPECT_FALSE(bar_->redoButton()->isEnabled());
  MoveByOneMetre();
  ASSERT_TRUE(bar_->undoButton()->isEnabled());
  const std::vector<uint8_t> moved = ReadBytes(layout_);
  // If the move had changed nothing, the comparison after undo would prove nothing.
  ASSERT_NE(moved, original_);
  h_.messages.clear();
  Click(bar_->undoButton());
  EXPECT_EQ(
      h_.messages.Texts(Recorded::kInfo),
      std::vector<std::string>{"Operation ausgeführt.\nSchritt 1 rückgängig gemacht (25 Gleise und 2 Immobilien um "
                               "(1,00 | 0,00 | 0,00) m verschoben); die Anlage ist jetzt die Ausgangsfassung des "
                               "Verlaufs."});
  EXPECT_EQ(ReadBytes(layout_), original_);
  // At the oldest version only "Wiederherstellen" has a step to go.
  EXPECT_FALSE(bar_->undoButton()->isEnabled());
  ASSERT_TRUE(bar_->redoButton()->isEnabled());
  Click(bar_->redoButton());
  EXPECT_EQ(ReadBytes(layout_), moved);
  EXPECT_TRUE(bar_->undoButton()->isEnabled());
  EXPECT_FALSE(bar_->redoButton()->isEnabled());
}

// Each menu lists its steps with the report of each, the nearest first; an item goes that
// many steps.
TEST_F(UndoBarTest, TheMenusListTheStepsAndAnItemGoesThatFar) {
  // versions[i] is the file after step i, with the original at index 0, so three moves make four
  // entries.
  std::vector<std::vector<uint8_t>> versions = {original_};
  std::string report;
  for (int i = 0; i < 3; ++i) {
    h_.messages.clear();
    MoveByOneMetre();
    versions.push_back(ReadBytes(layout_));
    const std::vector<std::string> infos = h_.messages.Texts(Recorded::kInfo);
    ASSERT_EQ(infos.size(), 1u);
    // Keeps the text after the first newline, which is the report without the "Operation
    // ausgeführt." line. The three moves are alike, so the last report fits every menu entry.
    report = infos[0].substr(infos[0].find('\n') + 1);
  }
  std::vector<QAction*> redo = StepItems(bar_->redoMenu());
  // A menu without steps still has one item, a disabled placeholder, so a size of 1 does not mean
  // there is a step.
  ASSERT_EQ(redo.size(), 1u);
  EXPECT_EQ(redo[0]->text(), QStringLiteral("(keine Schritte)"));
  EXPECT_FALSE(redo[0]->isEnabled());
  std::vector<QAction*> undo = StepItems(bar_->undoMenu());
  ASSERT_EQ(undo.size(), 3u);
  // The nearest step comes first: i = 0 expects "Schritt 3", i = 2 expects "Schritt 1".
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(undo[i]->text().toStdString(), "Schritt " + std::to_string(3 - i) + ": " + report);

  // The second entry is step 2. Choosing it takes back steps 3 and 2 together, which leads to
  // versions[1].
  undo[1]->trigger();
  EXPECT_EQ(ReadBytes(layout_), versions[1]);
  undo = StepItems(bar_->undoMenu());
  ASSERT_EQ(undo.size(), 1u);
  EXPECT_EQ(undo[0]->text().toStdString(), "Schritt 1: " + report);
  redo = StepItems(bar_->redoMenu());
  ASSERT_EQ(redo.size(), 2u);
  EXPECT_EQ(redo[0]->text().toStdString(), "Schritt 2: " + report);
  // From version 1, the second entry is step 3, so steps 2 and 3 are redone at once and
  // versions[3] is back.
  redo[1]->trigger();
  EXPECT_EQ(ReadBytes(layout_), versions[3]);
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo).back(),
            "Operation ausgeführt.\nSchritte 2 bis 3 wiederhergestellt; die Anlage ist jetzt die Fassung nach Schritt "
            "3.");
}

TEST_F(UndoBarTest, TheSettingSwitchesTheBackupOffAndIsKept) {
  // SetUp left the switch on, so one trigger turns it off; the second one further down turns it on
  // again.
  bar_->backupAction()->trigger();
  EXPECT_FALSE(bar_->backupAction()->isChecked());
  EXPECT_FALSE(h_.state.cycle.keepBackup);
  EXPECT_FALSE(QSettings().value("Sicherung").toBool());
  MoveByOneMetre();
  EXPECT_FALSE(std::filesystem::exists(layout_.string() + ".bak"));
  // Nothing to undo: the button is disabled, and the undo itself would refuse.
  EXPECT_FALSE(bar_->undoButton()->isEnabled());
  h_.messages.clear();
  // Called directly, because a disabled button does not react to a click.
  bar_->Undo();
  EXPECT_EQ(h_.messages.Warnings(),
            std::vector<std::string>{"Für die Anlage " + layout_.string() + " gibt es keine Sicherung (" +
                                     layout_.string() + ".bak). Nichts wurde verändert.\n"});
  bar_->backupAction()->trigger();
  EXPECT_TRUE(h_.state.cycle.keepBackup);
  EXPECT_TRUE(QSettings().value("Sicherung").toBool());

  // "Schritte im Verlauf": 0 keeps the backup only, so undo puts it back.
  ChooseHistorySteps(0);
  EXPECT_EQ(h_.state.cycle.historySteps, 0u);
  EXPECT_EQ(QSettings().value("Verlauf").toUInt(), 0u);
  MoveByOneMetre();
  EXPECT_FALSE(std::filesystem::exists(HistoryFilesBeside(layout_).folder));
  h_.messages.clear();
  // Without a history there is no step number to report, so the message is the fixed kUndoDone
  // text.
  Click(bar_->undoButton());
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo),
            std::vector<std::string>{"Operation ausgeführt.\n" + std::string(kUndoDone)});
}

}  // namespace
}  // namespace nahtstein::test
