#include "support/ini_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/file_io.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/text.h"

namespace nahtstein {
namespace {

// The host reads these files through a 1024-byte line buffer: a longer line arrives in
// pieces of 1023 characters, and every piece is a line of its own.
constexpr size_t kMaxPiece = 1023;

std::string_view TrimTrailingBlanks(std::string_view line) {
  const size_t end = line.find_last_not_of(" \t\r\n");
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

class LineReader {
 public:
  LineReader(std::vector<IniFile::Entry>& entries, std::optional<std::string_view> startLine)
      : entries_(entries), startLine_(startLine) {}

  // Returns false when the reading must stop.
  bool Handle(std::string_view rawLine) {
    const std::string_view line = TrimTrailingBlanks(rawLine);
    if (startLine_) {
      if (!EqualsIgnoreAsciiCase(line, *startLine_)) return true;
      startLine_.reset();
    }
    if (!entries_.empty()) {
      std::optional<std::string>& last = entries_.back().value;
      if (last && !last->empty() && last->back() == '\\') {
        last->pop_back();
        last->append(line);
        return true;
      }
    }
    if (line.empty()) return true;
    if (line.front() == '[') {
      if (line.size() > 1 && line[1] == ']') return false;
      const size_t close = line.find(']');
      if (close != std::string_view::npos) entries_.push_back({std::string(line.substr(1, close - 1)), std::nullopt});
      return true;
    }
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos)
      entries_.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    return true;
  }

 private:
  std::vector<IniFile::Entry>& entries_;
  std::optional<std::string_view> startLine_;
};

}  // namespace

void IniFile::Load(const std::filesystem::path& path, Messages* reportMissing,
                   std::optional<std::string_view> startLine) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, bytes) != FileError::kNone) {
    if (reportMissing) {
      const std::u8string name = path.u8string();
      reportMissing->Warn(fmt::format("Can't open {}!\n", std::string(name.begin(), name.end())));
    }
    return;
  }
  LoadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), startLine);
}

void IniFile::LoadText(std::string_view text, std::optional<std::string_view> startLine) {
  // Read as a text stream does on Windows: a CR LF pair is one line end.
  std::string normalized;
  normalized.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) normalized.push_back(text[i]);

  LineReader reader(entries_, startLine);
  std::string_view rest = normalized;
  while (!rest.empty()) {
    // One piece: up to and including the next LF, at most kMaxPiece characters.
    size_t len = rest.find('\n');
    len = len == std::string_view::npos ? rest.size() : len + 1;
    if (len > kMaxPiece) len = kMaxPiece;
    if (!reader.Handle(rest.substr(0, len))) return;
    rest.remove_prefix(len);
  }
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  size_t i = 0;
  while (i < entries_.size() && !(!entries_[i].value && EqualsIgnoreAsciiCase(entries_[i].key, section))) ++i;
  for (++i; i < entries_.size() && entries_[i].value; ++i)
    if (EqualsIgnoreAsciiCase(entries_[i].key, key)) return entries_[i].value;
  return std::nullopt;
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const {
  const std::optional<std::string> value = Get(section, key);
  return value ? ParseCInt(*value) : defaultValue;
}

}  // namespace nahtstein
