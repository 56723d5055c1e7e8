/*
 * Looks for the handbook in two places relative to the program and hands the first file found to
 * the caller's open function. OpenHandbook calls open only after FindHandbook has succeeded; a
 * missing file and a failed open each end in one warning and false.
 */
#include "pages/handbook.h"

#include <array>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// The order is the search order. For /usr/bin the second entry becomes
// /usr/share/doc/nahtstein/handbuch/handbuch.html; the ".." is removed textually, without
// resolving links.
std::array<std::filesystem::path, 2> Candidates(const std::filesystem::path& programDir) {
  const std::filesystem::path file = std::filesystem::path("handbuch") / "handbuch.html";
  return {programDir / file, (programDir / ".." / "share" / "doc" / "nahtstein" / file).lexically_normal()};
}

}  // namespace

std::optional<std::filesystem::path> FindHandbook(const std::filesystem::path& programDir) {
  for (const std::filesystem::path& candidate : Candidates(programDir)) {
    std::error_code ec;
    // With the error code, a place that cannot be queried counts as absent and the search goes on.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

bool OpenHandbook(const std::filesystem::path& programDir, Messages& messages,
                  const std::function<bool(const std::filesystem::path&)>& open) {
  const std::optional<std::filesystem::path> handbook = FindHandbook(programDir);
  if (!handbook) {
    // The place beside the program is the one that every package of Nahtstein fills.
    messages.Warn(fmt::format("Das Handbuch wurde nicht gefunden: {} fehlt.\n",
                              ShownPath(Utf8FromPath(Candidates(programDir).front()))));
    return false;
  }
  if (!open(*handbook)) {
    messages.Warn(
        fmt::format("Das Handbuch {} konnte nicht geöffnet werden. Bitte die Datei in einem "
                    "Browser öffnen.\n",
                    ShownPath(Utf8FromPath(*handbook))));
    return false;
  }
  return true;
}

}  // namespace nahtstein
