// The frame every page of the main sheet shares: its controls above, the buttons "OK",
// "Übernehmen" and "Abbrechen" below, and the apply cycle behind them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "pages/page_cycle.h"

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QVBoxLayout;

namespace nahtstein {

class FileChooser;
class Messages;

// What the pages share: the layout they work on, the message boxes, the file chooser,
// and how the program ends (the application leaves its event loop; tests record it).
struct PageContext {
  AppState& state;
  Messages& messages;
  FileChooser& fileChooser;
  std::function<void()> endProgram;
};

class CPropPage : public QWidget {
  Q_OBJECT

 public:
  explicit CPropPage(const PageContext& context, QWidget* parent = nullptr);

  QPushButton* okButton() const { return ok_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* cancelButton() const { return cancel_; }

  // Copies the controls into the page's fields and runs the page operation under the
  // wait cursor. False when either step failed after showing its message, or when an
  // operation is already running.
  PageResult RunOperation();
  // Copies the controls into the page's fields without any message (a text a layout
  // cannot hold gives false), for views that follow what is typed.
  bool PeekFields();

  // The UBEK folder was chosen anew: lists the page took from it are filled again.
  virtual void HostDirChanged() {}

  // True when the user typed in a text field of the page since its operation last
  // succeeded (Escape asks before it throws that away).
  bool typedSinceApply() const { return typed_; }

 protected:
  // Return in a text field of the page runs "Übernehmen".
  void keyPressEvent(QKeyEvent* event) override;
  // The first time the page is shown, its text fields are watched for typing.
  void showEvent(QShowEvent* event) override;

  // Copies the controls into the fields; false after a message for a text that a
  // layout cannot hold.
  virtual bool UpdateFields() = 0;
  // Loads the current layout afresh, changes it by the fields and saves it.
  virtual PageResult PageOperation() = 0;

  const PageContext& context() const { return context_; }
  // Where the page puts its controls.
  QVBoxLayout* body() const { return body_; }
  // An extra button at the left of the button row (e.g. "Marker def.").
  QPushButton* AddButton(const QString& text);
  // Tab order: the page's controls as given, then the extra buttons, then "OK",
  // "Übernehmen", "Abbrechen". Made again each time the page is shown: putting the page
  // into the window's tabs gives its controls the order in which they were made.
  void SetTabOrder(std::vector<QWidget*> controls);
  // The edit's text as Windows-1252 for the page fields; none after a warning naming
  // the field's label when the text holds a character outside Windows-1252.
  std::optional<std::string> TypedText(const QLineEdit* edit, const QString& label) const;

 private:
  void OnOk();
  void OnApply();
  void OnCancel();

  PageContext context_;
  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* buttonRow_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<QPushButton*> extraButtons_;
  std::vector<QWidget*> tabChain_;
  bool running_ = false;
  bool quiet_ = false;
  bool watching_ = false;
  bool typed_ = false;
};

}  // namespace nahtstein
