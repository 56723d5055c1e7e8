// The command line of both windows (nahtstein-gui on Linux and on Windows):
// [--ubek-dir DIR] [--help] [--version] [--] [ANLAGE].
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nahtstein {

struct GuiArguments {
  std::optional<std::string> ubekDir;  // from "--ubek-dir DIR" or "--ubek-dir=DIR"
  std::string layoutPath;              // the first other argument, verbatim; empty without one
  std::string output;                  // not empty: show this (help, version) and end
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
// The same for a UBEK_DIR that names no existing folder (HostDirEnvironmentError); the
// windows check it when neither the option nor a stored choice gives the folder.
std::string UbekEnvironmentError();

}  // namespace nahtstein
