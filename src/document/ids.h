// Look-ups by id, new ids and growth of the record lists.
//
// Layouts hold up to 65535 records per list, so none of these is quadratic: where the
// plain rule scans for the lowest free id, a bitmap gives the same result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/anlage_doc.h"

namespace nahtstein {

// Index of the first element in array order with that id; none for 0 or an unknown id.
std::optional<size_t> FindTrack(const AnlageDoc& doc, uint16_t id);
// For every id, the index of the first element in array order that has it; kNoIndex where
// none does, and always for 0 (which names no element). The table behind many look-ups
// at once.
std::vector<int32_t> FirstTrackIndexById(const AnlageDoc& doc);
// Sets every link's `other` (ends 1..endCount) from its otherId.
void ResolveLinks(AnlageDoc& doc);

// Smallest id >= 1 not used in that list (deleted records never block a number); none
// when all 65535 are taken.
std::optional<uint16_t> NextFreeTrackId(const AnlageDoc& doc);
std::optional<uint16_t> NextFreeImmoId(const AnlageDoc& doc);
std::optional<uint16_t> NextFreeRollId(const AnlageDoc& doc);

// Hands out the ids that repeated NextFree*Id calls would give while every new record is
// appended with the id just handed out, without rescanning the list each time.
class IdAllocator {
 public:
  template <class Rec>
  explicit IdAllocator(const RecordList<Rec>& records) {
    for (const Rec& r : records) MarkUsed(r.id);
  }
  // The smallest unused id, now counted as used; none when all 65535 are taken.
  std::optional<uint16_t> Take();
  // The smallest unused id, left unused.
  std::optional<uint16_t> Peek() const;
  void MarkUsed(uint16_t id);
  size_t FreeCount() const { return freeCount_; }

 private:
  std::optional<uint32_t> FirstFreeFrom(uint32_t from) const;

  // Bit i set: id i is in use. Bit 0 is set from the start, 0 is never handed out.
  std::array<uint64_t, 1024> used_{1};
  size_t freeCount_ = kMaxRecords;
  uint32_t cursor_ = 1;  // no id below it is free
};

// Room for n more records; the list's size is not changed.
void ReserveTracks(AnlageDoc& doc, size_t n);
void ReserveImmos(AnlageDoc& doc, size_t n);
void ReserveRolls(AnlageDoc& doc, size_t n);

}  // namespace nahtstein
