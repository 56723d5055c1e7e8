// The recent layouts offered in "Anlage1:" as the user types, and all of them on the down
// arrow: the shell's autocompletion on the edit field, fed from the window's settings each
// time it asks (win_settings.h).
#pragma once

#include <windows.h>

namespace nahtstein::win {

// Attaches the autocompletion to the edit field; false when the shell offers none (the
// field then works as a plain edit). Needs COM on the thread.
bool OfferRecentLayouts(HWND edit);

}  // namespace nahtstein::win
