#include "support/ini_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/file_io.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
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

size_t TrailingBackslashes(std::string_view text) {
  const size_t last = text.find_last_not_of('\\');
  return last == std::string_view::npos ? text.size() : text.size() - last - 1;
}

// What one line does under the line rule. The texts view the line given to Next.
struct LineStep {
  enum Kind {
    kNothing,   // skipped, empty or ignored
    kStop,      // "[]": the reading ends
    kSection,   // first: the section's name
    kEntry,     // first: key, second: value
    kContinue,  // the last entry's value loses its final backslash and gets first appended
  } kind = kNothing;
  std::string_view first, second;
};

// The line rule, line by line. It keeps of the entries only what the continuation rule
// needs: how many backslashes end the last entry's value (0 after a section).
class LineRule {
 public:
  // trailingBackslashes: those of a last entry read before (IniFile adds to its entries).
  LineRule(std::optional<std::string_view> startLine, size_t trailingBackslashes)
      : startLine_(startLine), trailingBackslashes_(trailingBackslashes) {}

  LineStep Next(std::string_view rawLine) {
    const std::string_view line = TrimTrailingBlanks(rawLine);
    if (startLine_) {
      if (!EqualsIgnoreAsciiCase(line, *startLine_)) return {};
      startLine_.reset();
    }
    if (trailingBackslashes_ > 0) {
      --trailingBackslashes_;
      if (!line.empty()) {
        const size_t own = TrailingBackslashes(line);
        trailingBackslashes_ = own == line.size() ? trailingBackslashes_ + own : own;
      }
      return {LineStep::kContinue, line, {}};
    }
    if (line.empty()) return {};
    if (line.front() == '[') {
      if (line.size() > 1 && line[1] == ']') return {LineStep::kStop, {}, {}};
      const size_t close = line.find(']');
      if (close == std::string_view::npos) return {};
      trailingBackslashes_ = 0;
      return {LineStep::kSection, line.substr(1, close - 1), {}};
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view value = line.substr(eq + 1);
    trailingBackslashes_ = TrailingBackslashes(value);
    return {LineStep::kEntry, line.substr(0, eq), value};
  }

 private:
  std::optional<std::string_view> startLine_;
  size_t trailingBackslashes_ = 0;
};

// Keeps every entry (IniFile).
class AllEntries {
 public:
  AllEntries(std::vector<IniFile::Entry>& entries, std::optional<std::string_view> startLine)
      : entries_(entries),
        rule_(startLine, !entries.empty() && entries.back().value ? TrailingBackslashes(*entries.back().value) : 0) {}

  // False when the reading must stop.
  bool Handle(std::string_view piece) {
    const LineStep step = rule_.Next(piece);
    switch (step.kind) {
      case LineStep::kStop:
        return false;
      case LineStep::kSection:
        entries_.push_back({std::string(step.first), std::nullopt});
        break;
      case LineStep::kEntry:
        entries_.push_back({std::string(step.first), std::string(step.second)});
        break;
      case LineStep::kContinue: {
        std::string& value = *entries_.back().value;
        value.pop_back();
        value.append(step.first);
        break;
      }
      case LineStep::kNothing:
        break;
    }
    return true;
  }

 private:
  std::vector<IniFile::Entry>& entries_;
  LineRule rule_;
};

// Keeps only the value that Get(section, key) would give, and says when no later line can
// change it any more.
class OneValue {
 public:
  OneValue(std::string_view section, std::string_view key, std::optional<std::string_view> startLine)
      : section_(section), key_(key), rule_(startLine, 0) {}

  bool Handle(std::string_view piece) {
    const LineStep step = rule_.Next(piece);
    switch (step.kind) {
      case LineStep::kStop:
        return false;
      case LineStep::kSection:
        inSection_ = !sectionSeen_ && EqualsIgnoreAsciiCase(step.first, section_);
        sectionSeen_ = sectionSeen_ || inSection_;
        valueIsLast_ = false;
        // Only the first section of the name is searched.
        return !value_ && (inSection_ || !sectionSeen_);
      case LineStep::kEntry:
        if (inSection_ && !value_ && EqualsIgnoreAsciiCase(step.first, key_)) {
          value_ = std::string(step.second);
          valueIsLast_ = true;
          return true;
        }
        valueIsLast_ = false;
        // Only continuation lines could still change a found value.
        return !value_;
      case LineStep::kContinue:
        if (valueIsLast_) {
          value_->pop_back();
          value_->append(step.first);
        }
        return true;
      case LineStep::kNothing:
        break;
    }
    return true;
  }

  std::optional<std::string> Take() { return std::move(value_); }

 private:
  std::string_view section_, key_;
  LineRule rule_;
  bool sectionSeen_ = false, inSection_ = false, valueIsLast_ = false;
  std::optional<std::string> value_;
};

using PieceHandler = std::function<bool(std::string_view)>;

// Cuts a text that arrives in chunks into the pieces the line rule sees: up to and
// including the next LF, at most kMaxPiece characters, with CR LF read as one LF as a
// Windows text stream reads it. Every character is looked at a bounded number of times,
// so a file of one long line is read in linear time.
class PieceSplitter {
 public:
  explicit PieceSplitter(PieceHandler handle) : handle_(std::move(handle)) {}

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
    stopped_ = !handle_(piece_);
    piece_.clear();
    return !stopped_;
  }

  PieceHandler handle_;
  std::string piece_, joined_, normalized_;
  bool pendingCR_ = false;
  bool stopped_ = false;
};

using ReadResult = HostTextRead;

// Feeds the file to handle piece by piece, never more than kMaxHostTextFileSize bytes: a
// file that is larger when it is opened is not read, one that grows beyond that while it
// is read ends there; both are too large. Only a regular file is read: a FIFO or a device
// would block or never end. A read error ends the file where it stopped, like its end. why,
// where given, receives the reason of kCantOpen.
ReadResult ReadPieces(const std::filesystem::path& path, PieceHandler handle, OpenFailure* why = nullptr) {
  InputFile in;
  if (in.Open(path, why) != FileError::kNone) return ReadResult::kCantOpen;
  if (in.Stamp().size > kMaxHostTextFileSize) return ReadResult::kTooLarge;
  PieceSplitter splitter(std::move(handle));
  std::vector<char> chunk(1 << 16);
  uint64_t total = 0;
  for (;;) {
    size_t got = 0;
    if (in.Read(chunk.data(), chunk.size(), got) != FileError::kNone || got == 0) break;
    total += got;
    if (total > kMaxHostTextFileSize) return ReadResult::kTooLarge;
    if (!splitter.Feed(std::string_view(chunk.data(), got))) return ReadResult::kRead;
  }
  splitter.Finish();
  return ReadResult::kRead;
}

std::string ReportText(ReadResult result, const std::filesystem::path& path, bool reportMissing) {
  if (result == ReadResult::kTooLarge) return HostTextFileTooLargeMessage(path);
  if (result == ReadResult::kCantOpen && reportMissing) return fmt::format("Can't open {}!\n", Utf8FromPath(path));
  return {};
}

void Report(ReadResult result, const std::filesystem::path& path, Messages* messages, bool reportMissing) {
  if (!messages) return;
  if (const std::string text = ReportText(result, path, reportMissing); !text.empty()) messages->Warn(text);
}

}  // namespace

std::string HostTextFileTooLargeMessage(const std::filesystem::path& path) {
  return fmt::format("Die Datei {} ist größer als 1 MB und wird nicht gelesen.\n",
                     Utf8FromPath(std::filesystem::path(path).make_preferred()));
}

HostTextRead IniFile::Load(const std::filesystem::path& path, OpenFailure* why,
                           std::optional<std::string_view> startLine) {
  AllEntries all(entries_, startLine);
  return ReadPieces(
      path, [&](std::string_view piece) { return all.Handle(piece); }, why);
}

void IniFile::LoadText(std::string_view text, std::optional<std::string_view> startLine) {
  AllEntries all(entries_, startLine);
  PieceSplitter splitter([&](std::string_view piece) { return all.Handle(piece); });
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

std::optional<std::string> ReadIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key, const IniReadOptions& options) {
  OneValue one(section, key, options.startLine);
  const ReadResult result = ReadPieces(path, [&](std::string_view piece) { return one.Handle(piece); });
  Report(result, path, options.messages, options.reportMissing);
  if (options.diagnostics)
    if (const std::string text = ReportText(result, path, options.reportMissing); !text.empty())
      options.diagnostics->Diagnostic(text);
  if (result != ReadResult::kRead) return std::nullopt;
  return one.Take();
}

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key,
                                        std::optional<std::string_view> startLine) {
  OneValue one(section, key, startLine);
  PieceSplitter splitter([&](std::string_view piece) { return one.Handle(piece); });
  if (splitter.Feed(text)) splitter.Finish();
  return one.Take();
}

}  // namespace nahtstein
