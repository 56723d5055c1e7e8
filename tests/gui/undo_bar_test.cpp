#include "gui/undo_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>
#include <QToolButton>

#include "gui/gui_test_support.h"
#include "gui/prop_move.h"
#include "pages/page_cycle.h"

namespace nahtstein::test {
namespace {

class UndoBarTest : public PageTest<CPropMove> {
 protected:
  void SetUp() override {
    UseLayout(SampleLayoutBytes());
    ShowPage(QStringLiteral("Verschieben"));
    bar_ = sheet_->undoBar();
    ASSERT_NE(bar_, nullptr);
    bar_->backupAction()->setChecked(true);
  }
  void TearDown() override { bar_->backupAction()->setChecked(true); }
  void MoveByOneMetre() {
    Box("gleise")->setChecked(true);
    Edit("x")->setText(QStringLiteral("1"));
    Click(page_->applyButton());
  }
  CUndoBar* bar_ = nullptr;
};

TEST_F(UndoBarTest, RueckgaengigPutsThePreviousVersionBack) {
  MoveByOneMetre();
  const std::vector<uint8_t> moved = ReadBytes(layout_);
  ASSERT_NE(moved, original_);
  h_.messages.clear();
  Click(bar_->undoButton());
  EXPECT_EQ(h_.messages.Texts(Recorded::kInfo),
            std::vector<std::string>{"Operation ausgeführt.\nSchritt 1 rückgängig gemacht (25 Gleise und 2 Immobilien um "
                                     "(1,00 | 0,00 | 0,00) m verschoben); die Anlage ist jetzt die Ausgangsfassung des "
                                     "Verlaufs."});
  EXPECT_EQ(ReadBytes(layout_), original_);
  Click(bar_->redoButton());
  EXPECT_EQ(ReadBytes(layout_), moved);
}

TEST_F(UndoBarTest, TheSettingSwitchesTheBackupOffAndIsKept) {
  bar_->backupAction()->trigger();
  EXPECT_FALSE(bar_->backupAction()->isChecked());
  EXPECT_FALSE(h_.state.cycle.keepBackup);
  EXPECT_FALSE(QSettings().value("Sicherung").toBool());
  MoveByOneMetre();
  EXPECT_FALSE(std::filesystem::exists(layout_.string() + ".bak"));
  h_.messages.clear();
  Click(bar_->undoButton());
  EXPECT_EQ(h_.messages.Warnings(),
            std::vector<std::string>{"Für die Anlage " + layout_.string() + " gibt es keine Sicherung (" +
                                     layout_.string() + ".bak). Nichts wurde verändert.\n"});
  bar_->backupAction()->trigger();
  EXPECT_TRUE(h_.state.cycle.keepBackup);
  EXPECT_TRUE(QSettings().value("Sicherung").toBool());
}

}  // namespace
}  // namespace nahtstein::test
