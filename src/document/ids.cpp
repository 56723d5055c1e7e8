#include "document/ids.h"

#include <algorithm>
#include <bit>

#include "document/anlage_doc.h"

namespace nahtstein {

std::optional<size_t> FindTrack(const AnlageDoc& doc, uint16_t id) {
  if (id == 0) return std::nullopt;
  for (size_t i = 0; i < doc.tracks.size(); ++i)
    if (doc.tracks[i].id == id) return i;
  return std::nullopt;
}

std::vector<int32_t> FirstTrackIndexById(const AnlageDoc& doc) {
  std::vector<int32_t> first(kMaxRecords + 1, kNoIndex);
  for (size_t i = doc.tracks.size(); i-- > 0;)
    if (doc.tracks[i].id != 0) first[doc.tracks[i].id] = static_cast<int32_t>(i);
  return first;
}

void ResolveLinks(AnlageDoc& doc) {
  // A repeated id resolves to its first element in array order.
  const std::vector<int32_t> firstIndex = FirstTrackIndexById(doc);
  for (auto& t : doc.tracks) {
    for (int k = 0; k < LinkedEndCount(t); ++k) {
      GleisLink& l = t.links[k];
      l.other = l.otherId == 0 ? kNoIndex : firstIndex[l.otherId];
    }
  }
}

void IdAllocator::MarkUsed(uint16_t id) {
  uint64_t& word = used_[id / 64];
  const uint64_t bit = uint64_t{1} << (id % 64);
  if ((word & bit) == 0) {
    word |= bit;
    --freeCount_;
  }
}

std::optional<uint32_t> IdAllocator::FirstFreeFrom(uint32_t from) const {
  for (uint32_t w = from / 64; w < used_.size(); ++w) {
    uint64_t free = ~used_[w];
    if (w == from / 64) free &= ~uint64_t{0} << (from % 64);
    if (free != 0) return w * 64 + static_cast<uint32_t>(std::countr_zero(free));
  }
  return std::nullopt;
}

std::optional<uint16_t> IdAllocator::Peek() const {
  const auto id = FirstFreeFrom(cursor_);
  if (!id) return std::nullopt;
  return static_cast<uint16_t>(*id);
}

std::optional<uint16_t> IdAllocator::Take() {
  const auto id = FirstFreeFrom(cursor_);
  if (!id) {
    cursor_ = kMaxRecords + 1;
    return std::nullopt;
  }
  MarkUsed(static_cast<uint16_t>(*id));
  cursor_ = *id + 1;
  return static_cast<uint16_t>(*id);
}

std::optional<uint16_t> NextFreeTrackId(const AnlageDoc& doc) { return IdAllocator(doc.tracks).Peek(); }
std::optional<uint16_t> NextFreeImmoId(const AnlageDoc& doc) { return IdAllocator(doc.immos).Peek(); }
std::optional<uint16_t> NextFreeRollId(const AnlageDoc& doc) { return IdAllocator(doc.rolls).Peek(); }

// ---------------------------------------------------------------------------------------
// Growth

namespace {

// Callers reserve before every batch of appends, often for one record; growing at least
// geometrically keeps a long run of such calls linear.
template <class Rec>
void ReserveMore(RecordList<Rec>& v, size_t n) {
  const size_t wanted = v.size() + n;
  if (wanted > v.capacity()) v.reserve(std::max(wanted, v.capacity() * 2));
}

}  // namespace

// The links and attachments are indices, which stay valid when the storage moves, so
// growth needs no re-linking.
void ReserveTracks(AnlageDoc& doc, size_t n) { ReserveMore(doc.tracks, n); }
void ReserveImmos(AnlageDoc& doc, size_t n) { ReserveMore(doc.immos, n); }
void ReserveRolls(AnlageDoc& doc, size_t n) { ReserveMore(doc.rolls, n); }

}  // namespace nahtstein
