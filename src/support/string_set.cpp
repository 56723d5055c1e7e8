/*
 * Keeps strings in insertion order beside an index of views into them, through which lookups
 * ignore ASCII case.
 */
#include "support/string_set.h"

#include <utility>

namespace nahtstein {

StringSet::StringSet(const StringSet& other) {
  for (const std::string& s : other.items_) Add(s);
}

StringSet& StringSet::operator=(const StringSet& other) {
  if (this != &other) {
    StringSet copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void StringSet::Add(std::string_view text) {
  items_.emplace_back(text);
  // An earlier equal entry stays: after adding "Lok" and "LOK", Intern("lok") returns "Lok". The
  // key must view the stored string, not the argument.
  first_.try_emplace(std::string_view(items_.back()), items_.size() - 1);
}

const std::string& StringSet::Intern(std::string_view text) {
  if (const auto found = first_.find(text); found != first_.end()) return items_[found->second];
  Add(text);
  return items_.back();
}

bool StringSet::Contains(std::string_view text) const { return first_.contains(text); }

}  // namespace nahtstein
