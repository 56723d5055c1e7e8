// The main window "UBEK Anlagen Nahtstein": the operation pages as tabs in their fixed
// order, the about entry, the choice of the UBEK folder and the window icon. It keeps its
// place and size between runs and takes a layout file dropped onto it as Anlage1.
#pragma once

#include <filesystem>
#include <functional>
#include <span>

#include <QWidget>

#include "gui/prop_page.h"

class QAction;
class QTabWidget;
class QToolButton;

namespace nahtstein {

class CPreview;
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
  // "Inf&o über Nahtstein...", in the sheet's context menu and on the bar above the tabs.
  QAction* aboutAction() const { return about_; }
  QToolButton* aboutButton() const { return aboutButton_; }
  // "Vorschau" beside the tabs, following the open page; its button shows and hides it.
  CPreview* preview() const { return preview_; }
  QToolButton* previewButton() const { return previewButton_; }
  // "&Hilfe" (F1), on the bar above the tabs and in the context menu: opens the handbook.
  QAction* helpAction() const { return help_; }
  // "UBEK-&Verzeichnis...": chooses the UBEK folder, kept for later runs.
  QAction* ubekDirAction() const { return ubekDir_; }
  // "Rückgängig" and the backup setting, for every page.
  CUndoBar* undoBar() const { return undoBar_; }

  void ShowAbout();
  void ShowHelp();
  // How the handbook is opened (default: the system's browser) and the folder it is looked
  // for from (default: the program's own); tests set both.
  void SetHelpOpener(std::function<bool(const std::filesystem::path&)> open, std::filesystem::path programDir);
  void ChooseUbekDir();
  // Makes the file the layout every page works on (Anlage1 of "Verbinden").
  void OpenLayout(const std::string& nativePath);

 protected:
  // Closing the window ends the program like "Abbrechen": nothing is written.
  void closeEvent(QCloseEvent* event) override;
  // Escape closes the window, after asking when a page holds typed text not yet applied.
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  PageContext context_;
  QTabWidget* tabs_ = nullptr;
  QAction* about_ = nullptr;
  QToolButton* aboutButton_ = nullptr;
  CPreview* preview_ = nullptr;
  QToolButton* previewButton_ = nullptr;
  QAction* ubekDir_ = nullptr;
  QAction* help_ = nullptr;
  std::function<bool(const std::filesystem::path&)> openHelp_;
  std::filesystem::path programDir_;
  CUndoBar* undoBar_ = nullptr;
};

}  // namespace nahtstein
