// The message boxes of the Windows window, captioned "UBEK-Anlagennahtstein": warnings
// with the warning icon and no owner (they stop every window of the program until closed),
// information and the choice box owned by the active window, without icon; a question
// with the question icon, "Ja" and "Nein", "Nein" preselected, owned by the active window.
#pragma once

#include <windows.h>

#include "support/messages.h"

namespace nahtstein::win {

// The width a window needs to show its whole caption beside its icon and close button.
int CaptionWidth(HWND window);
// Makes a message box at least that wide, its buttons kept in the middle.
void WidenToCaption(HWND box);

class WinMessages final : public Messages {
 public:
  void Warn(std::string_view text) override;
  void Info(std::string_view text) override;
  void Choice(std::string_view text) override;
  bool Ask(std::string_view question) override;
  // The expect-readers' lines go to standard output, as on the command line.
  void Diagnostic(std::string_view line) override;
};

}  // namespace nahtstein::win
