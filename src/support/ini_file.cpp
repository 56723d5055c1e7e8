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

// Cuts a text that arrives in chunks into the pieces the line rule sees: up to and
// including the next LF, at most kMaxPiece characters, with CR LF read as one LF as a
// Windows text stream reads it. Every character is looked at a bounded number of times,
// so a file of one long line is read in linear time.
class PieceSplitter {
 public:
  explicit PieceSplitter(LineReader& reader) : reader_(reader) {}

  // False once the line rule has ended the reading.
  bool Feed(std::string_view chunk) {
    if (stopped_ || chunk.empty()) return !stopped_;
    joined_.clear();
    if (pendingCR_) joined_.push_back('\r');
    joined_.append(chunk);
    pendingCR_ = joined_.back() == '\r';  // it may start a CR LF in the next chunk
    if (pendingCR_) joined_.pop_back();
    std::string_view text = joined_;
    if (text.find("\r\n") != std::string_view::npos) {
      normalized_.clear();
      for (std::string_view rest = text; !rest.empty();) {
        const size_t cr = rest.find("\r\n");
        normalized_.append(rest.substr(0, cr));
        if (cr == std::string_view::npos) break;
        rest.remove_prefix(cr + 1);  // drop the CR, keep the LF
      }
      text = normalized_;
    }
    while (!text.empty()) {
      const std::string_view window = text.substr(0, kMaxPiece - piece_.size());
      const size_t lf = window.find('\n');
      const size_t len = lf == std::string_view::npos ? window.size() : lf + 1;
      piece_.append(text.substr(0, len));
      text.remove_prefix(len);
      if ((lf != std::string_view::npos || piece_.size() == kMaxPiece) && !Flush()) return false;
    }
    return true;
  }

  void Finish() {
    if (pendingCR_ && !stopped_) {
      pendingCR_ = false;
      piece_.push_back('\r');
      if (piece_.size() == kMaxPiece && !Flush()) return;
    }
    if (!piece_.empty() && !stopped_) Flush();
  }

 private:
  bool Flush() {
    stopped_ = !reader_.Handle(piece_);
    piece_.clear();
    return !stopped_;
  }

  LineReader& reader_;
  std::string piece_, joined_, normalized_;
  bool pendingCR_ = false;
  bool stopped_ = false;
};

}  // namespace

void IniFile::Load(const std::filesystem::path& path, Messages* reportMissing,
                   std::optional<std::string_view> startLine) {
  // Read piece by piece, so that a huge sheet is never held in memory at once. Only a
  // regular file is read: a FIFO or a device would block or never end.
  InputFile in;
  if (in.Open(path) != FileError::kNone) {
    if (reportMissing) {
      const std::u8string name = path.u8string();
      reportMissing->Warn(fmt::format("Can't open {}!\n", std::string(name.begin(), name.end())));
    }
    return;
  }
  LineReader reader(entries_, startLine);
  PieceSplitter splitter(reader);
  std::vector<char> chunk(1 << 16);
  for (;;) {
    size_t got = 0;
    // A read error ends the file where it stopped, like its end.
    if (in.Read(chunk.data(), chunk.size(), got) != FileError::kNone || got == 0) break;
    if (!splitter.Feed(std::string_view(chunk.data(), got))) return;
  }
  splitter.Finish();
}

void IniFile::LoadText(std::string_view text, std::optional<std::string_view> startLine) {
  LineReader reader(entries_, startLine);
  PieceSplitter splitter(reader);
  if (splitter.Feed(text)) splitter.Finish();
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
