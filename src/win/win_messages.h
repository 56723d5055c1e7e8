// The message boxes of the Windows window, captioned "UBEK-Anlagennahtstein": warnings
// with the warning icon and no owner (they stop every window of the program until closed),
// information and the choice box owned by the active window, without icon; a question
// with the question icon, "Ja" and "Nein", "Nein" preselected, owned by the active window.
#pragma once

#include "support/messages.h"

namespace nahtstein::win {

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
