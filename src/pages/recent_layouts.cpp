/*
 * Moves a path to the front of a bounded list, removing equal entries first, so that a repeated
 * path neither appears twice nor pushes another one out.
 */
#include "pages/recent_layouts.h"

#include <algorithm>

#include "support/text.h"

namespace nahtstein {

std::vector<std::string> WithRecentLayout(std::vector<std::string> list, const std::string& path, bool ignoreCase) {
  std::erase_if(list, [&](const std::string& entry) {
    return ignoreCase ? FoldFileNameCase(entry) == FoldFileNameCase(path) : entry == path;
  });
  list.insert(list.begin(), path);
  if (list.size() > static_cast<size_t>(kRecentLayoutLimit)) list.resize(static_cast<size_t>(kRecentLayoutLimit));
  return list;
}

}  // namespace nahtstein
