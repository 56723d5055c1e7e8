// The one place that talks to the file system for layout files. Reading takes the whole
// file in one call; replacing writes a complete new file beside the old one, flushes it
// to the disk and renames it over the old one, so that any failure leaves the old file
// as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// <windows.h> makes ReplaceFile a macro (ReplaceFileA/W); the name below is ours.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace nahtstein {

enum class FileError {
  kNone,
  kCantOpen,     // missing, unreadable, a folder, or (for replacing) read-only or no folder
  kWriteFailed,  // writing, flushing or renaming failed
  kDiskFull,     // writing failed for lack of space
  kLocked,       // (Windows) another program holds the file open and does not let it be replaced
};

// Reads the whole file.
FileError ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Replaces (or creates) the file with data. A read-only existing file is refused. The
// new file keeps the old one's permissions. Nothing is left behind on failure.
FileError ReplaceFile(const std::filesystem::path& path, const std::vector<uint8_t>& data);

// Whether ReplaceFile would be let replace the existing file: kCantOpen for a missing,
// read-only or unwritable one, kLocked (Windows) when another program holds it open.
FileError CheckReplaceable(const std::filesystem::path& path);

// Writes a new file in place (text lists, exported data); same guarantees as ReplaceFile.
inline FileError WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  return ReplaceFile(path, data);
}

}  // namespace nahtstein
