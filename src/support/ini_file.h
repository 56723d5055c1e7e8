// Reader of the host's sectioned text files (vehicle data sheets, track-style files).
//
// Line rules: trailing blanks, tabs, CR and LF are removed; a value ending in a
// backslash continues on the next line (the whole next line, leading blanks included,
// is appended; an empty line only removes the backslash); "[]" ends the reading;
// "[name]rest" starts a section; "key=value" adds an entry with neither side trimmed;
// other lines are ignored. Lines longer than 1023 characters arrive in pieces, each
// handled as a line. Lookups compare ignoring ASCII case; only the first section of a
// name is searched.
//
// Files are read piece by piece and never held whole; a file larger than
// kMaxHostTextFileSize is not read at all. ReadIniValue keeps only the one value it is
// asked for, so it costs the same memory for any file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_io.h"

namespace nahtstein {

class DiagnosticSink;
class Messages;

// What reading a host text file gave.
enum class HostTextRead : uint8_t { kRead, kCantOpen, kTooLarge };

// The largest host text file that is read: data sheets and track-style files hold a few
// kilobytes, so anything beyond this is not one of them.
inline constexpr uint64_t kMaxHostTextFileSize = 1 << 20;
// The message for a file beyond it, with the path.
std::string HostTextFileTooLargeMessage(const std::filesystem::path& path);

class IniFile {
 public:
  struct Entry {
    std::string key;
    std::optional<std::string> value;  // none: a section header named by key
  };

  // Adds the entries of the file. A file that cannot be opened adds none: kCantOpen, with
  // why (where given) the reason. A file larger than kMaxHostTextFileSize is kTooLarge: one
  // that is larger when it is opened adds nothing, one that grows beyond it adds what came
  // before. With startLine, nothing before the first line equal to it (ignoring case) is
  // read.
  HostTextRead Load(const std::filesystem::path& path, OpenFailure* why = nullptr,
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

// How ReadIniValue reads a file.
struct IniReadOptions {
  // Nothing before the first line equal to it (ignoring case) is read.
  std::optional<std::string_view> startLine;
  // Where a file larger than kMaxHostTextFileSize is reported; with reportMissing also a
  // file that cannot be opened ("Can't open %s!\n"). Nothing is reported without it.
  Messages* messages = nullptr;
  bool reportMissing = false;
  // The same as diagnostic lines, for a reader whose findings are lines of its caller's
  // diagnostics (the layout's data sheets while it loads).
  DiagnosticSink* diagnostics = nullptr;
};

// What IniFile::Load and then Get(section, key) give, without keeping the other entries:
// the file is read only as far as the answer can still change. None for a missing or
// too large file.
std::optional<std::string> ReadIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key, const IniReadOptions& options = {});
// The same for a text held in memory.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key,
                                        std::optional<std::string_view> startLine = std::nullopt);

}  // namespace nahtstein
