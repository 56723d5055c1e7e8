#include "support/backup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kHashStart = 14695981039346656037ull;
constexpr uint64_t kBytePrime = 1099511628211ull;
constexpr uint64_t kWordPrime = 0x9E3779B97F4A7C15ull;
constexpr size_t kChunk = 1 << 16;
constexpr std::string_view kRecordHead = "Nahtstein-Sicherung 1";

// Folds whole little-endian words into a checksum.
uint64_t AddWords(uint64_t hash, const uint8_t* data, size_t words) {
  for (size_t i = 0; i < words; ++i) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&w, data + 8 * i, 8);
    } else {
      for (int k = 7; k >= 0; --k) w = (w << 8) | data[8 * i + static_cast<size_t>(k)];
    }
    hash = (hash ^ w) * kWordPrime;
    hash ^= hash >> 32;
  }
  return hash;
}

// The file a link points to: the layout that is replaced, and beside which its backup
// lives.
fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target;
}

// A name beside the layout that no file has yet; the backup is made under it and then
// renamed, so that "NAME.anl.bak" is always a complete file. It is named like the new file
// of a save of "NAME.anl.bak" (with this process's id), so that a leftover of a killed run
// is found and removed by the next backup.
fs::path FreeAsideName(const fs::path& layout) {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const auto pid = static_cast<unsigned long>(_getpid());
#else
  const auto pid = static_cast<unsigned long>(::getpid());
#endif
  for (unsigned n = 0; n < 100; ++n) {
    fs::path p = TemporaryPathFor(BackupPathFor(layout), pid, counter++ % 100);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p, ec))) return p;
  }
  return {};
}

FileError CopyInPieces(const fs::path& from, const fs::path& to, ContentStamper& stamp) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return FileError::kCantOpen;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return FileError::kCantOpen;
  std::array<char, kChunk> buf;
  while (in) {
    in.read(buf.data(), buf.size());
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    errno = 0;
    out.write(buf.data(), static_cast<std::streamsize>(got));
    if (!out) break;
    stamp.Add(reinterpret_cast<const uint8_t*>(buf.data()), got);
  }
  if (out) {
    errno = 0;
    out.flush();
  }
  const bool wrote = static_cast<bool>(out);
  const int writeErrno = errno;
  out.close();
  if (!wrote || out.fail()) return writeErrno == ENOSPC ? FileError::kDiskFull : FileError::kWriteFailed;
  if (in.bad()) return FileError::kCantOpen;
  return FileError::kNone;
}

std::string StampText(const ContentStamp& s) { return fmt::format("{} {:016x}", s.size, s.hash); }

bool ParseStamp(const std::string& line, std::string_view key, ContentStamp& s) {
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') return false;
  unsigned long long size = 0, hash = 0;
  char rest = 0;
  if (std::sscanf(line.c_str() + key.size() + 1, "%llu %16llx%c", &size, &hash, &rest) != 2) return false;
  s.size = size;
  s.hash = hash;
  return true;
}

}  // namespace

ContentStamper::ContentStamper() : hash_(kHashStart) {}

// Eight bytes at a time (little-endian words), the bytes after the last whole word one by
// one; a piece that ends inside a word keeps its start until the word is complete, so the
// checksum does not depend on how the bytes were cut into pieces.
void ContentStamper::Add(const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_ += size;
  if (pendingSize_ > 0) {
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
  uint64_t hash = hash_;
  for (size_t i = 0; i < pendingSize_; ++i) hash = (hash ^ pending_[i]) * kBytePrime;
  return {size_, hash};
}

ContentStamp StampOfBytes(std::span<const uint8_t> bytes) {
  ContentStamper s;
  s.Add(bytes.data(), bytes.size());
  return s.Stamp();
}

std::optional<ContentStamp> StampOfFile(const fs::path& path, FileStamp* identity) {
  InputFile in;
  if (in.Open(path) != FileError::kNone) return std::nullopt;
  if (identity) *identity = in.Stamp();
  ContentStamper s;
  std::array<uint8_t, kChunk> buf;
  for (;;) {
    size_t got = 0;
    if (in.Read(buf.data(), buf.size(), got) != FileError::kNone) return std::nullopt;
    if (got == 0) return s.Stamp();
    s.Add(buf.data(), got);
  }
}

fs::path BackupPathFor(const fs::path& layout) {
  fs::path p = Resolved(layout);
  p += ".bak";
  return p;
}

fs::path BackupRecordPathFor(const fs::path& layout) {
  fs::path p = Resolved(layout);
  p += ".bak.id";
  return p;
}

std::optional<BackupRecord> ReadBackupRecord(const fs::path& layout) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(BackupRecordPathFor(layout), bytes) != FileError::kNone || bytes.size() > 4096) return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  BackupRecord r;
  if (lines.size() < 3 || lines[0] != kRecordHead || !ParseStamp(lines[1], "Sicherung", r.backup) ||
      !ParseStamp(lines[2], "Anlage", r.layout))
    return std::nullopt;
  return r;
}

PendingBackup::~PendingBackup() { Discard(); }

void PendingBackup::Discard() {
  if (aside_.empty()) return;
  std::error_code ec;
  fs::remove(aside_, ec);
  aside_.clear();
}

FileError PendingBackup::Prepare(const fs::path& layout, const KnownContents* read) {
  Discard();
  layout_ = Resolved(layout);
  std::error_code ec;
  if (!fs::exists(layout_, ec)) return FileError::kNone;
  if (!fs::is_regular_file(layout_, ec)) return FileError::kCantOpen;
  // A layout that cannot be replaced gets no backup: the save fails with its own message,
  // and a link made now could not be removed while another program holds the file.
  if (CheckReplaceable(layout_) != FileError::kNone) return FileError::kNone;
  RemoveStaleTemporariesOf(BackupPathFor(layout_));
  const fs::path aside = FreeAsideName(layout_);
  if (aside.empty()) return FileError::kCantOpen;
  fs::create_hard_link(layout_, aside, ec);
  if (!ec) {
    aside_ = aside;
    if (read) {
      InputFile linked;
      if (linked.Open(aside_) == FileError::kNone) {
        FileStamp now = linked.Stamp();
        now.changed = read->file.changed;
        if (now == read->file) {
          asideStamp_ = read->contents;
          return FileError::kNone;
        }
      }
    }
    const auto stamp = StampOfFile(aside_);
    if (!stamp) {
      Discard();
      return FileError::kCantOpen;
    }
    asideStamp_ = *stamp;
    return FileError::kNone;
  }
  // No hard links here (FAT, some network shares, another file system's limits).
  aside_ = aside;
  ContentStamper copied;
  const FileError err = CopyInPieces(layout_, aside_, copied);
  asideStamp_ = copied.Stamp();
  if (err != FileError::kNone) Discard();
  return err;
}

FileError PendingBackup::Commit(const ContentStamp& newLayout) {
  if (aside_.empty()) return FileError::kNone;
  fs::path backup = layout_;
  backup += ".bak";
  std::error_code ec;
  fs::rename(aside_, backup, ec);
  if (ec) {
    Discard();
    return FileError::kWriteFailed;
  }
  aside_.clear();
  const std::string text =
      fmt::format("{}\nSicherung {}\nAnlage {}\n", kRecordHead, StampText(asideStamp_), StampText(newLayout));
  fs::path record = layout_;
  record += ".bak.id";
  return WriteWholeFile(record, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace nahtstein
