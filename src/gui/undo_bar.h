// "Rückgängig" beside the tabs: puts the current layout's backup back. Beside it the
// setting "Sicherung anlegen" (kept with QSettings) that switches the backup before every
// save on or off.
#pragma once

#include <QWidget>

#include "gui/prop_page.h"

class QCheckBox;
class QToolButton;

namespace nahtstein {

class CUndoBar : public QWidget {
  Q_OBJECT

 public:
  explicit CUndoBar(const PageContext& context, QWidget* parent = nullptr);

  QToolButton* undoButton() const { return undo_; }
  QCheckBox* backupBox() const { return backup_; }

  // Undoes the last change of the current layout and tells the result.
  void Undo();

 private:
  PageContext context_;
  QToolButton* undo_ = nullptr;
  QCheckBox* backup_ = nullptr;
};

}  // namespace nahtstein
