// Messages as the main sheet shows them: modal boxes captioned "UBEK-Anlagennahtstein"
// that wait for their one "OK", or for "Ja" or "Nein" of a question; diagnostic lines go to
// standard output.
#pragma once

#include <memory>
#include <string_view>

#include "support/messages.h"

class QAbstractButton;
class QFont;
class QMessageBox;
class QString;
class QWidget;

namespace nahtstein {

enum class BoxKind {
  kWarning,      // every error message: warning icon
  kInformation,  // "Operation ausgeführt." and the pages' notices: no icon
  kChoice,       // "Bitte Operation auswählen!": no icon
};

// The width a box needs for the whole caption beside the window's icon and buttons.
int MessageBoxMinimumWidth(const QString& caption, const QFont& font);

// The box ready to be shown: caption, icon, a single "OK", the UTF-8 text as plain text
// without its one trailing newline.
std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, std::string_view text, QWidget* parent);
// The box of a question: caption, question icon, "Ja" and "Nein" (Alt+J, Alt+N), "Nein"
// preselected and taken by Escape, so that a hurried Enter keeps everything.
std::unique_ptr<QMessageBox> MakeQuestionBox(std::string_view question, QWidget* parent);

class QtMessages final : public Messages {
 public:
  // The main window: boxes open centred on the active window of the program, else on
  // this one, never in the middle of the screen, and take the keyboard focus.
  void SetWindow(QWidget* window) { window_ = window; }

  void Warn(std::string_view text) override;
  void Info(std::string_view text) override;
  void Choice(std::string_view text) override;
  bool Ask(std::string_view question) override;
  void Diagnostic(std::string_view line) override;

 private:
  // Shows the box over the active window (the sheet whose page reports) and waits; the
  // button it was closed with.
  QAbstractButton* Show(QMessageBox& box);
  // The window a box belongs to.
  QWidget* Parent() const;

  QWidget* window_ = nullptr;
};

}  // namespace nahtstein
