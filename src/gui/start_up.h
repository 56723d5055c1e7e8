// Start-up of nahtstein-gui: its command line and the check for a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nahtstein {

struct GuiArguments {
  std::optional<std::string> ubekDir;  // from a leading "--ubek-dir DIR" or "--ubek-dir=DIR"
  std::string layoutPath;              // the first other argument, verbatim; empty without one
  std::string error;                   // not empty: the command line is unusable
};

// args: the arguments after the program name, once the toolkit has taken its own
// options. Arguments after the layout are ignored.
GuiArguments ParseGuiArguments(const std::vector<std::string>& args);

// Whether a window can be shown: on X11/Wayland desktops DISPLAY, WAYLAND_DISPLAY or an
// explicit QT_QPA_PLATFORM (or a "-platform" option) must be there, since the toolkit
// would otherwise abort. Always true on other systems.
bool DisplayAvailable(const std::vector<std::string>& args, const std::function<const char*(const char*)>& getEnv);

// What nahtstein-gui says on standard error when there is no display.
std::string NoDisplayMessage();

}  // namespace nahtstein
