/*
 * Turns the history index into text and back, and derives the names of its folder, index and
 * version files. Nothing here opens a file itself; callers read and write the text and use the
 * paths. The formatter and the parser must agree field by field, so a change to a line's form
 * belongs in both, and the same holds for the pair that makes and reads version file names.
 * Parsing gives a whole index or none, never the part read before a bad line.
 */
#include "support/history.h"

#include <charconv>
#include <set>

#include <fmt/format.h>

#include "support/file_io.h"

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

using NativeString = fs::path::string_type;

constexpr std::string_view kHead = "Nahtstein-Verlauf 1";
constexpr std::string_view kEnd = "Ende";
constexpr std::string_view kFolderEnd = ".verlauf";
constexpr std::string_view kVersionEnd = ".anl";
// A least width, not a limit: longer numbers keep their digits.
constexpr size_t kVersionDigits = 6;

// Widens unit by unit without decoding, which is right for ASCII only.
NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

// Reads one unsigned or signed number and the space after it (none after the last).
template <class T>
bool TakeNumber(std::string_view& rest, T& value, int base = 10) {
  // Without a space end is npos, and substr then takes all that is left.
  const size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  if (word.empty()) return false;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // The whole word must be used up, so "12x" fails, as does a number too large for T.
  if (ec != std::errc() || ptr != word.data() + word.size()) return false;
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return true;
}

// On failure e may be partly filled, so the caller must discard it.
bool ParseEntry(std::string_view line, HistoryEntry& e) {
  constexpr std::string_view key = "Fassung ";
  if (!line.starts_with(key)) return false;
  std::string_view rest = line.substr(key.size());
  uint64_t size = 0, hash = 0;
  const bool numbers = TakeNumber(rest, e.step) && TakeNumber(rest, e.file) && TakeNumber(rest, e.time) &&
                       TakeNumber(rest, size) && TakeNumber(rest, hash, 16);
  if (!numbers || e.file == 0) return false;
  e.stamp = {size, hash};
  // What follows the fifth number is the report, spaces included; it is copied because line only
  // views the caller's text.
  e.report = std::string(rest);
  return true;
}

bool ParseKeyed(std::string_view line, std::string_view key, uint64_t& value) {
  // The size test comes before line[key.size()], which would otherwise read past a line that is
  // just the key.
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') return false;
  std::string_view rest = line.substr(key.size() + 1);
  return TakeNumber(rest, value) && rest.empty();
}

}  // namespace

// Takes the maximum because file numbers need not rise with the steps: files 3, 7 and 5 give 8, an
// empty index 1.
uint64_t HistoryIndex::NextFile() const {
  uint64_t next = 1;
  for (const HistoryEntry& e : entries) next = std::max(next, e.file + 1);
  return next;
}

// The pointer leads into entries and is invalid once that vector reallocates or the entry is
// removed.
const HistoryEntry* HistoryIndex::Step(uint64_t step) const {
  for (const HistoryEntry& e : entries)
    if (e.step == step) return &e;
  return nullptr;
}

std::string HistoryReportLine(std::string_view report) {
  std::string line;
  for (const char c : report) line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  if (line.size() > kMaxHistoryReport) {
    // line[keep] is the first byte dropped. If a two-byte character fills bytes 399 and 400, byte
    // 400 is a continuation byte, so keep falls to 399 and the character goes entirely.
    size_t keep = kMaxHistoryReport;
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;  // not inside a character
    line.resize(keep);
  }
  return line;
}

// With entries present, current must be a valid position in them. Reports are flattened again
// here, since a line break in one would split its record.
std::string FormatHistoryIndex(const HistoryIndex& index) {
  std::string text = fmt::format("{}\n", kHead);
  if (!index.entries.empty()) text += fmt::format("Stand {}\n", index.entries[index.current].step);
  for (const HistoryEntry& e : index.entries)
    text += fmt::format("Fassung {} {} {} {} {:016x} {}\n", e.step, e.file, e.time, e.stamp.size, e.stamp.hash,
                        HistoryReportLine(e.report));
  text += std::string(kEnd) + "\n";
  return text;
}

std::optional<HistoryIndex> ParseHistoryIndex(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short: every line ends
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
  // Two lines are the least, head and end, so lines[1] below exists; in an empty index it is the
  // end line.
  if (lines.size() < 2 || lines.front() != kHead || lines.back() != kEnd) return std::nullopt;
  HistoryIndex index;
  uint64_t stand = 0;
  size_t at = 1;
  const bool hasStand = ParseKeyed(lines[at], "Stand", stand);
  if (hasStand) ++at;
  std::set<uint64_t> files;
  for (; at + 1 < lines.size(); ++at) {
    HistoryEntry e;
    if (!ParseEntry(lines[at], e) || !files.insert(e.file).second) return std::nullopt;
    // One chain: each version made by the step after the one before it.
    if (!index.entries.empty() && e.step != index.entries.back().step + 1) return std::nullopt;
    index.entries.push_back(std::move(e));
  }
  // Entries and the Stand line come together or not at all.
  if (index.entries.empty() != !hasStand) return std::nullopt;
  for (size_t i = 0; i < index.entries.size(); ++i)
    if (index.entries[i].step == stand) index.current = i;
  // An unmatched stand leaves current at 0: with steps 22 to 24 and stand 30, entry 0 has step 22,
  // so the index is refused.
  if (hasStand && index.entries[index.current].step != stand) return std::nullopt;
  return index;
}

fs::path HistoryFiles::Version(uint64_t file) const {
  std::string name = std::to_string(file);
  if (name.size() < kVersionDigits) name.insert(0, kVersionDigits - name.size(), '0');
  return folder / Native(name + std::string(kVersionEnd));
}

HistoryFiles HistoryFilesBeside(const fs::path& file) {
  HistoryFiles h;
  fs::path folder = file;
  // The second argument counts what is put round the name: the dot and the eight characters of the
  // ending, 9 in all.
  folder.replace_filename(Native(".") + ShortenedName(file.filename().native(), 1 + kFolderEnd.size()) +
                          Native(kFolderEnd));
  h.folder = folder;
  h.index = folder / Native("verlauf.txt");
  h.pending = folder / Native("verlauf.neu");
  return h;
}

bool ParseVersionFileName(const NativeString& name, uint64_t& file) {
  const NativeString end = Native(kVersionEnd);
  // The length test runs first, so that the subtraction in compare cannot wrap below zero. It also
  // refuses "17.anl", as Version pads 17 to "000017.anl".
  if (name.size() < kVersionDigits + end.size() || name.size() > 20 + end.size() ||
      name.compare(name.size() - end.size(), end.size(), end) != 0)
    return false;
  file = 0;
  for (size_t i = 0; i + end.size() < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    file = file * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  // Number 0 is refused here as in ParseEntry, since numbering starts at 1.
  return file != 0;
}

}  // namespace nahtstein
