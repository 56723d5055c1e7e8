// Start-up of nahtstein-gui: its command line and the check for a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nahtstein {

struct GuiArguments {
  std::optional<std::string> ubekDir;  // from "--ubek-dir DIR" or "--ubek-dir=DIR"
  std::string layoutPath;              // the first other argument, verbatim; empty without one
  std::string output;                  // not empty: print this (help, version) and end
  std::string error;                   // not empty: the command line is unusable (exit 2)
};

// args: the arguments after the program name, once the toolkit has taken its own
// options. Options come before the layout ("--" ends them, so that a layout may start
// with a dash): --ubek-dir, --help (-h), --version; any other is an error. Arguments
// after the layout are ignored.
GuiArguments ParseGuiArguments(const std::vector<std::string>& args);

// The help or version text when args (all of them, the toolkit's options included)
// ask for it before a "--"; empty otherwise. Checked before anything needs a display.
std::string HelpOrVersionRequest(const std::vector<std::string>& args);

// The usage error for a --ubek-dir that names no existing folder; empty when it does or
// when the option was not given.
std::string UbekDirError(const std::optional<std::string>& ubekDir);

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
