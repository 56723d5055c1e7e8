// Reader of the host's sectioned text files (vehicle data sheets, track-style files).
//
// Line rules: trailing blanks, tabs, CR and LF are removed; a value ending in a
// backslash continues on the next line (the whole next line, leading blanks included,
// is appended; an empty line only removes the backslash); "[]" ends the reading;
// "[name]rest" starts a section; "key=value" adds an entry with neither side trimmed;
// other lines are ignored. Lines longer than 1023 characters arrive in pieces, each
// handled as a line. Lookups compare ignoring ASCII case; only the first section of a
// name is searched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nahtstein {

class Messages;

class IniFile {
 public:
  struct Entry {
    std::string key;
    std::optional<std::string> value;  // none: a section header named by key
  };

  // Adds the entries of the file. A missing file is reported ("Can't open %s!\n") only
  // when messages is given. With startLine, nothing before the first line equal to it
  // (ignoring case) is read.
  void Load(const std::filesystem::path& path, Messages* reportMissing = nullptr,
            std::optional<std::string_view> startLine = std::nullopt);
  // Adds the entries of a text held in memory, by the same line rules.
  void LoadText(std::string_view text, std::optional<std::string_view> startLine = std::nullopt);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // The value read like atoi, or defaultValue when there is none.
  int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace nahtstein
