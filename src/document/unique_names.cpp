#include "document/unique_names.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

namespace {

inline constexpr size_t kMaxRenamedLength = 250;  // room for "_999" in a short string
inline constexpr int kLastSuffix = 999;

// The name without a trailing "_" followed by digits only (or by nothing).
std::string_view NameStem(std::string_view name) {
  const size_t us = name.rfind('_');
  if (us == std::string_view::npos) return name;
  const std::string_view tail = name.substr(us + 1);
  const bool digits = std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? name.substr(0, us) : name;
}

}  // namespace

bool MakeRollNamesUnique(AnlageDoc& doc, Messages& messages) {
  auto& rolls = doc.rolls;
  if (rolls.size() < 2) return true;
  // Renaming only ever adds a name to the list (the old name stays with the earlier
  // vehicle that it repeated), so the set of all names only grows, and the smallest free
  // suffix of a stem never goes down: it is remembered per stem.
  std::unordered_set<std::string> allNames, earlierNames;
  std::unordered_map<std::string, int> nextSuffix;
  allNames.reserve(rolls.size() * 2);
  earlierNames.reserve(rolls.size());
  for (const auto& r : rolls) allNames.insert(AsciiLowerCopy(r.name));
  earlierNames.insert(AsciiLowerCopy(rolls[0].name));

  for (size_t j = 1; j < rolls.size(); ++j) {
    std::string& name = rolls[j].name;
    std::string lower = AsciiLowerCopy(name);
    if (!earlierNames.contains(lower)) {
      earlierNames.insert(std::move(lower));
      continue;
    }
    if (name.size() > kMaxRenamedLength) {
      messages.Warn(fmt::format("Name zu lang: {}!\n", ShownName(name)));
      return false;
    }
    const std::string stem(NameStem(name));
    int& k = nextSuffix.try_emplace(AsciiLowerCopy(stem), 2).first->second;
    bool renamed = false;
    for (; k <= kLastSuffix && !renamed; ++k) {
      std::string candidate = fmt::format("{}_{}", stem, k);
      std::string candidateLower = AsciiLowerCopy(candidate);
      if (allNames.contains(candidateLower)) continue;
      name = std::move(candidate);
      allNames.insert(candidateLower);
      earlierNames.insert(std::move(candidateLower));
      renamed = true;
    }
    if (!renamed) {
      messages.Warn("Interner Fehler 2013!\n");
      return false;
    }
  }
  return true;
}

}  // namespace nahtstein
