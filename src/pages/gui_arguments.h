// The command line of both windows (nahtstein-gui on Linux and on Windows):
// [--ubek-dir DIR] [ANLAGE].
#pragma once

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

}  // namespace nahtstein
