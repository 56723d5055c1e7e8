// One layout ("Anlage") in memory, and its file framing:
//
//   u16 N1, N1 track records | u16 N2, N2 placed-model records | u16 N3, N3 vehicle
//   records | 5 camera blocks (160 bytes) | properties (32 bytes) | one 7-byte
//   placement entry per vehicle in ascending id order | end of file
//
// No header, magic number or version; the smallest valid file is 198 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/gleis_rec.h"
#include "format/immo_rec.h"
#include "format/kamera_rec.h"
#include "format/roll_rec.h"
#include "support/backup.h"
#include "support/diagnostic_sink.h"
#include "support/expected.h"
#include "support/file_io.h"
#include "support/large_blocks.h"

namespace nahtstein {

class ByteWriter;

inline constexpr size_t kMaxRecords = 65535;  // u16 counts and ids

enum class RecordKind : uint8_t { kTrack, kImmo, kRoll };

// What made a load fail. The document says what and where; the pages put it into words
// (pages/failure_text.h).
struct LoadFailure {
  enum class Kind : uint8_t {
    kCantOpen,    // the file cannot be opened for reading
    kReadFailed,  // reading the file failed before its end
    kNotALayout,  // the first bytes cannot start a layout: too few for the track count, or a
                  // first track element whose id and name are repeated nowhere its check block
                  // could stand
    kRecord,      // a track element, placed model or vehicle does not read: record, id, cause
                  // (and name for a track element's unknown type)
    kDllModel,    // a vehicle whose model file ends in ".dll" does not read (its data-sheet
                  // block is missing or of another length): record, id, name = the model file
    kProps,       // the properties block does not read: cause (kCheck or kShortBlock)
    kCutShort,    // a read ran past the end of the file
    kTooLong,     // bytes follow the placement list
  };
  Kind kind = Kind::kCantOpen;
  RecordKind record = RecordKind::kTrack;
  uint16_t id = 0;  // the record's id as far as it was read
  RecordFailure cause;
  std::string name;            // Windows-1252, as read
  std::filesystem::path path;  // the file; empty for bytes held in memory
  OpenFailure open;            // kCantOpen: why
  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};
using LoadResult = Expected<void, LoadFailure>;

// What made a save fail; nothing was written (see Save for kDirSyncFailed). The same value
// tells what a save cycle's layout transaction could not do (support/layout_transaction.h),
// and undo's own save.
struct SaveFailure {
  enum class Kind : uint8_t {
    kTooManyRecords,  // a list holds more than kMaxRecords records
    kFile,            // replacing the layout at path failed: file (after kDirSyncFailed the
                      // new layout is in place, its folder not flushed), open
    kBackup,          // the backup at path could not be taken aside or its record written:
                      // file; nothing changed
    kBackupName,      // the new layout is in place, its backup at path kept under its hidden
                      // name for the next run: the run still counts as done
    kBusy,            // another run holds the lock of the layout at path too long
    kLockBlocked,     // a link, a folder or another non-file stands at the lock file's name,
                      // path: nothing ran
  };
  Kind kind = Kind::kFile;
  FileError file = FileError::kNone;
  std::filesystem::path path;
  OpenFailure open;   // file kCantOpen: why
  bool undo = false;  // the save of an undo, which puts the version before back
  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};
using SaveResult = Expected<void, SaveFailure>;

class AnlageDoc {
 public:
  // Array order is file order; a record with id 0 is deleted and left out by Save.
  RecordList<GleisRec> tracks;
  RecordList<ImmoRec> immos;
  RecordList<RollRec> rolls;
  std::array<KameraRec, 5> cameras{};
  AnlageProps props;
  // The file as Load read it, for Save to check that nobody changed it since.
  std::optional<FileStamp> loadedStamp;
  // With stampContents: the stamp of what Load read (when it succeeded) and of what the last
  // successful Save wrote.
  std::optional<ContentStamp> loadedContents, savedContents;
  bool stampContents = false;

  // Fills an empty document from the file; the diagnostic lines of its expect-readers go
  // to diagnostics as they are read. A failed load leaves the records read so far (the
  // document must not be saved then). sheets defaults to the host's data sheets.
  LoadResult Load(const std::filesystem::path& path, DiagnosticSink& diagnostics, RollDataSheets* sheets = nullptr);
  // The same from bytes held in memory (no kCantOpen or kReadFailed, no path).
  LoadResult LoadBytes(std::span<const uint8_t> bytes, DiagnosticSink& diagnostics, RollDataSheets* sheets = nullptr);

  // Moves the attached models onto their elements, then writes the document. The new
  // file is written completely beside the old one and then put in its place; on any
  // failure the old file stays as it was. With expected, the file must still be the one
  // read with that stamp, or nothing is written. A kDirSyncFailed failure is the one
  // after which the new file is in place (savedContents is then set).
  SaveResult Save(const std::filesystem::path& path, const FileStamp* expected = nullptr);
  // Save's first check: kTooManyRecords when a list holds more records than the file can
  // count.
  SaveResult CheckRecordCounts(const std::filesystem::path& path) const;
  // The file form of the document written piece by piece (after SyncAttachedImmos), for a
  // replacement that is not Save's own (the apply cycle's layout transaction).
  FileContents Contents();
  // The file form of the document (after SyncAttachedImmos; normalises types and masses).
  std::vector<uint8_t> Serialize();
  void WriteTo(ByteWriter& w);

  void Clear();

  size_t CountLiveTracks() const;
  size_t CountLiveImmos() const;
  size_t CountLiveRolls() const;

  // Index of the vehicle with the smallest id greater than prev and below 65535 (the
  // first in array order among equal ids), or none; sets prev to that id.
  std::optional<size_t> NextRollInIdOrder(uint16_t& prev) const;
  // All vehicle indices in placement-list order.
  std::vector<size_t> RollsInIdOrder() const;

  // Derives every track element's attachedImmo from model names and positions.
  void LinkAttachedImmos();
  // Moves every attached model onto its element (run at the start of Save). A model whose
  // element and own place are still what Load found keeps its place bit for bit, so that
  // an unchanged layout saves to its own bytes.
  void SyncAttachedImmos();

  // What Load found for each element carrying a model: the element, the model, the place
  // its element gives it, and the place it had in the file. In track order.
  struct AttachedAtLoad {
    size_t track = 0;
    int32_t immo = -1;
    Pos3 target, pos;
    Punkt3 targetDir, dir;
  };
  std::vector<AttachedAtLoad> attachedAtLoad;

 private:
  void FinishLoad();
};

// What ScanLayout hands on: the records of a layout file in file order, each valid only
// during the call.
class LayoutVisitor {
 public:
  virtual ~LayoutVisitor() = default;
  virtual void Track(const GleisRec& t) = 0;
  virtual void Immo(const ImmoRec& m) = 0;
  // A vehicle without its placement, which comes later.
  virtual void Roll(const RollRec& r) = 0;
  virtual void Cameras(const std::array<KameraRec, 5>& cameras) = 0;
  virtual void Props(const AnlageProps& props) = 0;
  // The placement of the vehicle that was the roll-th (from 0) handed to Roll; only the
  // placement fields of placement are set. A vehicle without an entry gets no call.
  virtual void Placement(size_t roll, const RollRec& placement) = 0;
};

// Reads the layout at path as Load does, handing each record to visitor instead of keeping
// it; succeeds when the whole file was read and is a layout that loads. Writes no
// diagnostic line.
LoadResult ScanLayout(const std::filesystem::path& path, LayoutVisitor& visitor, RollDataSheets* sheets = nullptr);

// t carries a placed model (its attachedImmo names one of doc's models).
inline bool HasAttachedImmo(const AnlageDoc& doc, const GleisRec& t) {
  return t.attachedImmo >= 0 && static_cast<size_t>(t.attachedImmo) < doc.immos.size();
}

// Midpoint of a track element per coordinate: RoundHalfAway((start + end) * 0.5), the sum
// formed as a 32-bit integer (wrapping as the format's 32-bit arithmetic does).
Pos3 TrackMidpoint(const GleisRec& t);

}  // namespace nahtstein
