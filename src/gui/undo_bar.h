// "Rückgängig" beside the tabs: puts the current layout's backup back. Its drop-down menu
// holds the setting "Sicherung anlegen" (kept with QSettings) that switches the backup
// before every save on or off.
#pragma once

#include <QWidget>

#include "gui/prop_page.h"

class QAction;
class QToolButton;

namespace nahtstein {

class CUndoBar : public QWidget {
  Q_OBJECT

 public:
  explicit CUndoBar(const PageContext& context, QWidget* parent = nullptr);

  QToolButton* undoButton() const { return undo_; }
  QAction* backupAction() const { return backup_; }

  // Undoes the last change of the current layout and tells the result.
  void Undo();

 private:
  PageContext context_;
  QToolButton* undo_ = nullptr;
  QAction* backup_ = nullptr;
};

}  // namespace nahtstein
