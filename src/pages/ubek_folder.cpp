/*
 * Accepts a directory when at least one of four folder names resolves below it to a directory, and
 * otherwise returns the German message that refuses it.
 */
#include "pages/ubek_folder.h"

#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "support/host_dir.h"
#include "support/paths.h"

namespace nahtstein {

std::string UbekFolderError(const std::string& dir) {
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(PathFromUtf8(dir), ec))
    return fmt::format("Das Verzeichnis {} gibt es nicht.\n", dir);
  std::string root = dir;
  // back() needs a non-empty string, which the check above ensures. "C:/U" gains a separator,
  // "C:/U/" stays as it is.
  if (root.back() != '/' && root.back() != '\\') root += static_cast<char>(std::filesystem::path::preferred_separator);
  for (std::string_view folder : {"Rollmaterial", "Modelle", "Gleise", "Prellbock"}) {
    const auto found = ResolveHostFile(root, folder);
    if (found && std::filesystem::is_directory(*found, ec)) return {};
  }
  return fmt::format(
      "Im Verzeichnis {} ist kein UBEK installiert: es enthält keinen der Ordner Rollmaterial, Modelle, Gleise "
      "und Prellbock.\nBitte das Verzeichnis wählen, in dem UBEK installiert ist.\n",
      dir);
}

}  // namespace nahtstein
