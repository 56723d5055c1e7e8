// The list of recent layouts both windows keep and offer in "Anlage1:".
#pragma once

#include <string>
#include <vector>

namespace nahtstein {

inline constexpr int kRecentLayoutLimit = 10;

// list with path at the top, newest first: an earlier entry of the same path (ignoring
// letter case where the file system does, as on Windows) is dropped, and the list is cut to
// kRecentLayoutLimit entries.
std::vector<std::string> WithRecentLayout(std::vector<std::string> list, const std::string& path, bool ignoreCase);

}  // namespace nahtstein
