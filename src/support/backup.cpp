/*
 * Identifies versions of a file by size and checksum, and writes and parses the short text record
 * that pairs a backup with its layout. Bytes from memory and bytes read from disk in chunks both
 * pass through ContentStamper, so their stamps can be compared. Paths given as a layout have links
 * resolved first, while the "Beside" variants take the file as named. The record's writer and
 * reader share their keys and line order, so a change to one needs the same change in the other.
 */
#include "support/backup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/hash.h"

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr std::string_view kRecordHead = "Nahtstein-Sicherung 1";

// Folds whole little-endian words into a checksum.
uint64_t AddWords(uint64_t hash, const uint8_t* data, size_t words) {
  for (size_t i = 0; i < words; ++i) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Copied rather than cast, because data may start at any address. Both branches give the
      // same word: bytes 01 02 followed by six zeros become 0x0201.
      std::memcpy(&w, data + 8 * i, 8);
    } else {
      for (int k = 7; k >= 0; --k) w = (w << 8) | data[8 * i + static_cast<size_t>(k)];
    }
    hash = HashWord(hash, w);
  }
  return hash;
}

// NAME.bak or NAME.bak.id beside file, a long NAME shortened so that the longer of the two
// still fits. The folder keeps the separators it was given with.
fs::path Beside(const fs::path& file, std::string_view end) {
  // Both endings reserve the seven units of ".bak.id", so backup and record share one base name.
  // With the 255-unit limit, names up to 248 units stay whole.
  const fs::path::string_type base = ShortenedName(file.filename().native(), std::string_view(".bak.id").size());
  fs::path p = file;
  return p.replace_filename(base + fs::path::string_type(end.begin(), end.end()));
}

std::string StampText(const ContentStamp& s) { return fmt::format("{} {:016x}", s.size, s.hash); }

bool ParseStamp(const std::string& line, std::string_view key, ContentStamp& s) {
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') return false;
  unsigned long long size = 0, hash = 0;
  char rest = 0;
  // The trailing %c catches leftovers: "12 00ff" converts two fields and passes, "12 00ffx"
  // converts three and is refused, as is a 17th hex digit.
  if (std::sscanf(line.c_str() + key.size() + 1, "%llu %16llx%c", &size, &hash, &rest) != 2) return false;
  s.size = size;
  s.hash = hash;
  return true;
}

bool ParseAside(const std::string& line, BackupRecord::Aside& aside) {
  constexpr std::string_view key = "Zwischenname ";
  if (!line.starts_with(key)) return false;
  unsigned long pid = 0;
  unsigned n = 0;
  char rest = 0;
  // Numbers above 99 are refused because ParseTemporaryName takes at most two digits there.
  if (std::sscanf(line.c_str() + key.size(), "%lu-%u%c", &pid, &n, &rest) != 2 || n > 99) return false;
  aside = {pid, n};
  return true;
}

}  // namespace

ContentStamper::ContentStamper() : hash_(kHashSeed) {}

// Eight bytes at a time (little-endian words), the bytes after the last whole word one by
// one; a piece that ends inside a word keeps its start until the word is complete, so the
// checksum does not depend on how the bytes were cut into pieces.
void ContentStamper::Add(const uint8_t* data, size_t size) {
  // An empty span may carry a null pointer, which must not reach memcpy.
  if (size == 0) return;
  size_ += size;
  if (pendingSize_ > 0) {
    // With 3 bytes pending and 10 arriving, 5 complete the word and the other 5 become the new
    // pending bytes.
    const size_t take = std::min(size, sizeof pending_ - pendingSize_);
    std::memcpy(pending_ + pendingSize_, data, take);
    pendingSize_ += take;
    data += take;
    size -= take;
    if (pendingSize_ < sizeof pending_) return;
    hash_ = AddWords(hash_, pending_, 1);
    pendingSize_ = 0;
  }
  hash_ = AddWords(hash_, data, size / 8);
  pendingSize_ = size % 8;
  std::memcpy(pending_, data + size - pendingSize_, pendingSize_);
}

ContentStamp ContentStamper::Stamp() const {
  // Works on a copy of the checksum, so more bytes can still be added after a stamp is taken.
  uint64_t hash = hash_;
  for (size_t i = 0; i < pendingSize_; ++i) hash = HashByte(hash, pending_[i]);
  return {size_, hash};
}

ContentStamp StampOfBytes(std::span<const uint8_t> bytes) {
  ContentStamper s;
  s.Add(bytes.data(), bytes.size());
  return s.Stamp();
}

std::optional<ContentStamp> StampOfFile(const fs::path& path, FileStamp* identity, const SystemCalls& calls,
                                        OpenFailure* why) {
  InputFile in(calls);
  if (in.Open(path, why) != FileError::kNone) return std::nullopt;
  // Set before reading starts, so it is filled even when a later read fails and no stamp is
  // returned.
  if (identity) *identity = in.Stamp();
  ContentStamper s;
  std::vector<uint8_t> buf(kChunk);
  for (;;) {
    size_t got = 0;
    if (in.Read(buf.data(), buf.size(), got) != FileError::kNone) return std::nullopt;
    if (got == 0) return s.Stamp();
    s.Add(buf.data(), got);
  }
}

fs::path BackupPathFor(const fs::path& layout) { return Beside(ResolveLink(layout), ".bak"); }

fs::path BackupRecordPathFor(const fs::path& layout) { return Beside(ResolveLink(layout), ".bak.id"); }

BackupFiles BackupFilesBeside(const fs::path& file) { return {Beside(file, ".bak"), Beside(file, ".bak.id")}; }

std::optional<BackupRecord> ReadBackupRecord(const fs::path& layout, const SystemCalls& calls) {
  return ReadBackupRecordBeside(ResolveLink(layout, calls), calls);
}

std::optional<BackupRecord> ReadBackupRecordBeside(const fs::path& file, const SystemCalls& calls) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(Beside(file, ".bak.id"), bytes, nullptr, calls) != FileError::kNone || bytes.size() > 4096)
    return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Accepts records whose lines end in CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  BackupRecord r;
  if (lines.size() < 3 || lines[0] != kRecordHead || !ParseStamp(lines[1], "Sicherung", r.backup) ||
      !ParseStamp(lines[2], "Anlage", r.layout))
    return std::nullopt;
  // The step under way, when the record was written for it.
  BackupRecord::Aside aside;
  BackupPair before;
  bool beforeBackup = false, beforeLayout = false;
  // Later lines may come in any order and unknown ones are skipped. Of repeated lines, the last
  // valid "Zwischenname" counts, but the first valid stamp of each "Vorher" key.
  for (size_t i = 3; i < lines.size(); ++i) {
    if (ParseAside(lines[i], aside)) r.aside = aside;
    beforeBackup = beforeBackup || ParseStamp(lines[i], "Vorher-Sicherung", before.backup);
    beforeLayout = beforeLayout || ParseStamp(lines[i], "Vorher-Anlage", before.layout);
  }
  // Half a previous pair, or one without the version taken aside, is dropped; the new pair is
  // still returned.
  if (r.aside && beforeBackup && beforeLayout) r.before = before;
  return r;
}

std::string FormatBackupRecord(const BackupRecord& r) {
  std::string text =
      fmt::format("{}\nSicherung {}\nAnlage {}\n", kRecordHead, StampText(r.backup), StampText(r.layout));
  if (r.aside) text += fmt::format("Zwischenname {}-{}\n", r.aside->pid, r.aside->n);
  if (r.aside && r.before)
    text += fmt::format("Vorher-Sicherung {}\nVorher-Anlage {}\n", StampText(r.before->backup),
                        StampText(r.before->layout));
  return text;
}

}  // namespace nahtstein
