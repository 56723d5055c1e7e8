// Start-up of nahtstein-gui: its command line and the check for a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/gui_arguments.h"

namespace nahtstein {

// Whether a window can be shown: on X11/Wayland desktops DISPLAY, WAYLAND_DISPLAY or an
// explicit QT_QPA_PLATFORM (or a "-platform" option) must be there, since the toolkit
// would otherwise abort. Always true on other systems.
bool DisplayAvailable(const std::vector<std::string>& args, const std::function<const char*(const char*)>& getEnv);

// What nahtstein-gui says on standard error when there is no display.
std::string NoDisplayMessage();

// Loads the toolkit's German texts (standard buttons, file dialog) for the whole
// program, from the toolkit's translation folder or "translations" beside the program.
// False when they are not installed; the toolkit then speaks English.
bool InstallGermanTranslations();

}  // namespace nahtstein
