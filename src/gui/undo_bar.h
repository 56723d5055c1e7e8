// "Rückgängig" and "Wiederherstellen" beside the tabs, on the current layout. The drop-down
// menu of each lists its steps (the report of each, the nearest first): an item goes that many
// steps back or forward. The menu of "Rückgängig" holds the settings too, kept with
// QSettings: "Sicherung anlegen" switches the backup and the history before every save on or
// off, "Schritte im Verlauf" sets how many steps the history keeps. Each button is disabled
// while it has nothing to do. The logic is the pages' (pages/undo_page.h).
#pragma once

#include <QWidget>

#include "gui/prop_page.h"

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

namespace nahtstein {

class CUndoBar : public QWidget {
  Q_OBJECT

 public:
  explicit CUndoBar(const PageContext& context, QWidget* parent = nullptr);

  QToolButton* undoButton() const { return undo_; }
  QToolButton* redoButton() const { return redo_; }
  QAction* backupAction() const { return backup_; }
  // The choices of "Schritte im Verlauf", one per entry of kHistoryStepChoices.
  QList<QAction*> historyStepActions() const;
  // Fills both menus with the steps of the current layout (as they do when they open).
  void FillMenus();
  QMenu* undoMenu() const { return undoMenu_; }
  QMenu* redoMenu() const { return redoMenu_; }

  // Goes the given number of steps back or forward and tells the result.
  void Undo(unsigned steps = 1);
  void Redo(unsigned steps = 1);
  // Enables each button while it has something to do on the current layout; also on a short
  // timer, so that a change made on a page or by another program shows.
  void UpdateState();

 private:
  void FillUndoMenu();
  void FillRedoMenu();

  PageContext context_;
  QToolButton* undo_ = nullptr;
  QToolButton* redo_ = nullptr;
  QMenu* undoMenu_ = nullptr;
  QMenu* redoMenu_ = nullptr;
  QAction* backup_ = nullptr;
  QActionGroup* historySteps_ = nullptr;
  // Where the steps end in the undo menu: the settings follow.
  QAction* settingsStart_ = nullptr;
};

}  // namespace nahtstein
