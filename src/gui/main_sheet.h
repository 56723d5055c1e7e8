// The main window "UBEK Anlagen Nahtstein": the operation pages as tabs in their fixed
// order, the about entry and the window icon.
#pragma once

#include <span>

#include <QWidget>

#include "gui/prop_page.h"

class QAction;
class QTabWidget;
class QToolButton;

namespace nahtstein {

class CUndoBar;

// One tab of the sheet. make is null for a page that is not built yet; its tab is left out.
struct PageSlot {
  const char* caption;  // UTF-8
  CPropPage* (*make)(const PageContext& context);
};

// All seven tabs in their fixed order.
std::span<const PageSlot> SheetPages();

class CMainSheet : public QWidget {
  Q_OBJECT

 public:
  explicit CMainSheet(const PageContext& context, std::span<const PageSlot> pages = SheetPages(),
                      QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  // The page under a tab caption, or null.
  CPropPage* page(const QString& caption) const;
  // "Inf&o über Nahtstein...", in the sheet's context menu and on the button beside the tabs.
  QAction* aboutAction() const { return about_; }
  QToolButton* aboutButton() const { return aboutButton_; }
  CUndoBar* undoBar() const { return undoBar_; }

  void ShowAbout();

 protected:
  // Closing the window ends the program like "Abbrechen": nothing is written.
  void closeEvent(QCloseEvent* event) override;

 private:
  PageContext context_;
  QTabWidget* tabs_ = nullptr;
  QAction* about_ = nullptr;
  QToolButton* aboutButton_ = nullptr;
  CUndoBar* undoBar_ = nullptr;
};

}  // namespace nahtstein
