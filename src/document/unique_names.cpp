#include "document/unique_names.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
  // A vehicle keeps its name when no earlier vehicle has it. The first vehicle with a name
  // therefore keeps it for good, since renaming only gives names that no vehicle has; so
  // the names in use are those firsts, which never change, plus the names given here. The
  // firsts are indexed by a sorted list of their positions, which holds no copy of a name:
  // a join of two large layouts holds both at once, and names of their own would cost
  // more than the vehicles' list.
  std::vector<uint32_t> firsts(rolls.size());
  std::iota(firsts.begin(), firsts.end(), uint32_t{0});
  const auto less = [&](uint32_t a, uint32_t b) { return LessIgnoreAsciiCase(rolls[a].name, rolls[b].name); };
  std::stable_sort(firsts.begin(), firsts.end(), less);
  firsts.erase(std::unique(firsts.begin(), firsts.end(),
                           [&](uint32_t a, uint32_t b) { return EqualsIgnoreAsciiCase(rolls[a].name, rolls[b].name); }),
               firsts.end());
  // The position of the first vehicle named name, if any.
  const auto firstNamed = [&](std::string_view name) -> std::optional<uint32_t> {
    const auto it = std::lower_bound(firsts.begin(), firsts.end(), name, [&](uint32_t i, std::string_view n) {
      return LessIgnoreAsciiCase(rolls[i].name, n);
    });
    if (it == firsts.end() || !EqualsIgnoreAsciiCase(rolls[*it].name, name)) return std::nullopt;
    return *it;
  };
  std::unordered_set<std::string> given;  // lower case
  // The smallest free suffix of a stem never goes down: it is remembered per stem.
  std::unordered_map<std::string, int> nextSuffix;

  for (size_t j = 1; j < rolls.size(); ++j) {
    std::string& name = rolls[j].name;
    if (firstNamed(name) == j) continue;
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
      if (firstNamed(candidate) || given.contains(candidateLower)) continue;
      name = std::move(candidate);
      given.insert(std::move(candidateLower));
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
