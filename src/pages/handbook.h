// The handbook: the HTML file that F1 and "Hilfe" open in the browser, in both windows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "support/messages.h"

namespace nahtstein {

// The handbook of a program in programDir: in the folder "handbuch" beside it (the zip, the
// Windows installer, a build folder), else, for a program in a "bin" folder, in
// "../share/doc/nahtstein/handbuch" (the Debian package, an installation below /usr/local).
// None when neither file is there.
std::optional<std::filesystem::path> FindHandbook(const std::filesystem::path& programDir);

// Opens the handbook through open (the system's handler of HTML files). When it is not
// there, or open fails, a warning says which file it is; false then.
bool OpenHandbook(const std::filesystem::path& programDir, Messages& messages,
                  const std::function<bool(const std::filesystem::path&)>& open);

}  // namespace nahtstein
