// The keys both windows give their pages. Return in a text field runs "Übernehmen", never
// "OK", which would end the program; Escape ends the program as "Abbrechen" does, but asks
// first when a field was typed in since the page last ran its operation, so that a slip of
// the finger does not throw away what was typed.
#pragma once

#include <string_view>

namespace nahtstein {

class Messages;

// The texts of every page's three buttons, with the mnemonic of Windows' own "Übernehmen".
// "OK" and "Abbrechen" carry none: their keys are Return and Escape in a dialog, and here
// Escape is "Abbrechen" while Return is "Übernehmen".
inline constexpr std::string_view kOkButtonText = "OK";
inline constexpr std::string_view kApplyButtonText = "Ü&bernehmen";
inline constexpr std::string_view kCancelButtonText = "Abbrechen";

inline constexpr std::string_view kDiscardTypedQuestion = "Eingaben verwerfen und beenden?";

// Whether Escape may end the program: always when nothing was typed since the last run of
// a page's operation, else only when the user answers "Ja" to kDiscardTypedQuestion.
bool MayEndOnEscape(bool typedSinceApply, Messages& messages);

}  // namespace nahtstein
