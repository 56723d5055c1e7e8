// The history of versions beside a layout: every real change keeps the version it made, so
// that any of the last steps can be gone back to, and forward again, across runs.
//
// On the disk, beside the layout NAME (a long NAME shortened as our other names are):
//   .NAME.verlauf/             the folder (hidden on Windows by its attribute)
//     000017.anl               one file per kept version: a plain layout, which UBEK opens
//     verlauf.txt              the index: the versions in order, where the layout stands
//     verlauf.neu              the next index while a step is under way
//
// The index is text (UTF-8):
//   Nahtstein-Verlauf 1
//   Stand 24                         the step whose version the layout was left at
//   Fassung STEP FILE TIME SIZE HASH REPORT
//   ...                              one line per version, oldest first
//   Ende
// STEP is the number of the step that made the version (0: the version the history began
// with), FILE the number of its file, TIME seconds since 1970 (UTC), SIZE and HASH its
// content stamp (support/backup.h), REPORT the step's change report. The last line tells a
// complete index from one cut short.
//
// A step is made in the order of the layout transaction (support/layout_transaction.h): the
// version file is written and flushed, then the next index as verlauf.neu (flushed, its folder
// flushed), then the layout takes its place, and only then verlauf.neu becomes verlauf.txt.
// A run killed in between leaves verlauf.neu, which the next run takes when the layout holds
// its version and drops when it does not; files no index names are removed then.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/backup.h"

namespace nahtstein {

// How many steps a change keeps when it is not told (the oldest dropped first), and at most.
inline constexpr unsigned kDefaultHistorySteps = 20;
inline constexpr unsigned kMaxHistorySteps = 1000;
// The report of a version that the history takes in because it was saved outside it.
inline constexpr std::string_view kOutsideReport = "von einem anderen Programm oder ohne Verlauf gespeichert";
// The longest report an index keeps (bytes); a longer one is cut at a character.
inline constexpr size_t kMaxHistoryReport = 400;

struct HistoryEntry {
  uint64_t step = 0;  // the step that made this version; 0: the version the history began with
  uint64_t file = 0;  // the number of its file in the folder (from 1)
  int64_t time = 0;   // when the step was made (or the version saved), seconds since 1970
  ContentStamp stamp;
  std::string report;  // what the step changed, one line; empty for the first version
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct HistoryIndex {
  std::vector<HistoryEntry> entries;  // oldest first, each step one more than the one before
  size_t current = 0;                 // the entry the layout was left at (when there are any)
  friend bool operator==(const HistoryIndex&, const HistoryIndex&) = default;

  // The number for the next version file: one more than any named.
  uint64_t NextFile() const;
  // The entry of a step, or none.
  const HistoryEntry* Step(uint64_t step) const;
};

std::string FormatHistoryIndex(const HistoryIndex& index);
// None for a text that is no complete, consistent index.
std::optional<HistoryIndex> ParseHistoryIndex(std::string_view text);
// A report as the index keeps it: on one line, at most kMaxHistoryReport bytes.
std::string HistoryReportLine(std::string_view report);

// The names of the history beside file itself (which is no link).
struct HistoryFiles {
  std::filesystem::path folder, index, pending;
  std::filesystem::path Version(uint64_t file) const;
};
HistoryFiles HistoryFilesBeside(const std::filesystem::path& file);
// Whether name is a version file's name, and its number.
bool ParseVersionFileName(const std::filesystem::path::string_type& name, uint64_t& file);

}  // namespace nahtstein
