// What support/file_io.h does the same way on every platform: the names of our own files,
// reading a whole file, and a replacement made of its steps. The system calls are in
// file_io_posix.cpp and file_io_win.cpp.
#include "support/file_io.h"

#include <cstdio>
#include <string>

#include "support/hash.h"

namespace nahtstein {

namespace fs = std::filesystem;

namespace {

using NativeString = fs::path::string_type;
using NativeChar = fs::path::value_type;

NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

// Longest file name the file systems take: 255 bytes (Linux) or UTF-16 units (Windows).
constexpr size_t kMaxNameUnits = 255;
constexpr std::string_view kTempEnd = ".nahtstein-neu";
constexpr std::string_view kLockEnd = ".nahtstein-sperre";
// Room that the longest of our endings needs after the name: "." PID(10) "-" N(2) ".nahtstein-neu".
constexpr size_t kEndRoom = 1 + 10 + 1 + 2 + kTempEnd.size();

// A code unit of a file name as our long names have always hashed it: a UTF-16 unit as it
// is, a byte from 0x80 on sign-extended (as the signed char of the compilers that first
// wrote them gave it). Locks and new files left by earlier runs keep their names.
constexpr uint64_t NameUnit(NativeChar c) {
  if constexpr (sizeof(NativeChar) == 1) {
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
  } else {
    return static_cast<uint64_t>(c);
  }
}

// ".NAME", or for a long NAME its start, "~" and a hash of the whole name, so that the
// longest of our names beside it still fits.
NativeString SiblingBase(const NativeString& name) { return Native(".") + ShortenedName(name, 1 + kEndRoom); }

}  // namespace

NativeString ShortenedName(const NativeString& name, size_t extra) {
  if (name.size() + extra <= kMaxNameUnits) return name;
  uint64_t hash = kHashSeed;
  for (NativeChar c : name) hash = HashUnit(hash, NameUnit(c));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  size_t keep = kMaxNameUnits - extra - 1 - 16;
  // Never cut inside a character: a UTF-8 continuation byte or a UTF-16 low surrogate.
  while (keep > 0 && ((sizeof(NativeChar) == 1 && (static_cast<unsigned>(name[keep]) & 0xC0) == 0x80) ||
                      (sizeof(NativeChar) == 2 && static_cast<unsigned>(name[keep]) >= 0xDC00 &&
                       static_cast<unsigned>(name[keep]) <= 0xDFFF)))
    --keep;
  return name.substr(0, keep) + Native("~") + Native(hex);
}

fs::path FolderOf(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// Beside the layout as it is named: a bare name gets a bare name (no "./" in messages), and
// the folder keeps the separators it was given with.
fs::path TemporaryPathFor(const fs::path& layout, unsigned long pid, unsigned n) {
  fs::path p = layout;
  return p.replace_filename(SiblingBase(layout.filename().native()) +
                            Native("." + std::to_string(pid) + "-" + std::to_string(n) + std::string(kTempEnd)));
}

fs::path LockPathFor(const fs::path& layout) {
  fs::path p = layout;
  return p.replace_filename(SiblingBase(layout.filename().native()) + Native(kLockEnd));
}

bool ParseTemporaryName(const NativeString& name, const NativeString& layoutName, unsigned long& pid, unsigned& n) {
  const NativeString base = SiblingBase(layoutName);
  const NativeString end = Native(kTempEnd);
  if (name.size() <= base.size() + 1 + end.size() || name.compare(0, base.size(), base) != 0 ||
      name[base.size()] != '.' || name.compare(name.size() - end.size(), end.size(), end) != 0)
    return false;
  const NativeString middle = name.substr(base.size() + 1, name.size() - base.size() - 1 - end.size());
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == NativeString::npos || dash > 10 || dash + 1 == middle.size() || middle.size() - dash > 3)
    return false;
  pid = 0;
  n = 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < '0' || middle[i] > '9') return false;
    if (i < dash)
      pid = pid * 10 + static_cast<unsigned long>(middle[i] - '0');
    else
      n = n * 10 + static_cast<unsigned>(middle[i] - '0');
  }
  return true;
}

FileError ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out, FileStamp* stamp, const SystemCalls& calls,
                        OpenFailure* why) {
  out.clear();
  InputFile in(calls);
  if (const FileError e = in.Open(path, why); e != FileError::kNone) return e;
  if (stamp) *stamp = in.Stamp();
  out.resize(static_cast<size_t>(in.Stamp().size));
  size_t done = 0;
  for (;;) {
    // A file that grew while being read: take the rest too, so that nothing is cut off.
    if (done == out.size()) out.resize(done + 65536);
    size_t got = 0;
    if (const FileError e = in.Read(out.data() + done, out.size() - done, got); e != FileError::kNone) {
      out.clear();
      return e;
    }
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  return FileError::kNone;
}

FileError ReplaceFile(const fs::path& path, const FileContents& contents, const ReplaceOptions& options) {
  FileReplacement replacement(options.calls ? *options.calls : RealSystemCalls());
  FileError e = replacement.Begin(path, options.expected, options.followLink);
  if (e == FileError::kNone) e = replacement.Write(contents);
  if (e == FileError::kNone && !options.dryRun) e = replacement.Commit(options.expected);  // a dry run's file goes
  if (e == FileError::kCantOpen && options.why) *options.why = replacement.Why();
  return e;
}

FileError ReplaceFile(const fs::path& path, const FileContents& contents, const FileStamp* expected, OpenFailure* why) {
  ReplaceOptions options;
  options.expected = expected;
  options.why = why;
  return ReplaceFile(path, contents, options);
}

FileError ReplaceFile(const fs::path& path, const std::vector<uint8_t>& data, const ReplaceOptions& options) {
  return ReplaceFile(
      path, [&data](ByteSink& sink) { return sink.Put(data.data(), data.size()); }, options);
}

FileError ReplaceFile(const fs::path& path, const std::vector<uint8_t>& data, const FileStamp* expected,
                      OpenFailure* why) {
  ReplaceOptions options;
  options.expected = expected;
  options.why = why;
  return ReplaceFile(path, data, options);
}

}  // namespace nahtstein
