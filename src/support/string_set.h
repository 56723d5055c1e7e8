// A set of strings compared ignoring ASCII case, in insertion order.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/text.h"

namespace nahtstein {

class StringSet {
 public:
  StringSet() = default;
  // The index holds views into items_, so a copy must build its own.
  StringSet(const StringSet& other);
  StringSet& operator=(const StringSet& other);
  StringSet(StringSet&&) = default;
  StringSet& operator=(StringSet&&) = default;

  // Appends a copy, also when an equal one is stored already.
  void Add(std::string_view text);
  // The stored string equal to text ignoring case; if there is none, a stored copy.
  const std::string& Intern(std::string_view text);
  bool Contains(std::string_view text) const;
  size_t size() const { return items_.size(); }
  const std::string& operator[](size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<std::string> items_;  // stable addresses for the references Intern returns
  std::unordered_map<std::string_view, size_t, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual> first_;
};

}  // namespace nahtstein
