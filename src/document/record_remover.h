// Deleting many records of one document: the same result as calling RemoveImmo,
// RemoveTrack and RemoveRoll one after another, without their full scan per call.
//
// The plain removals scan every element, model and vehicle for references to the
// deleted record, so deleting thousands of records one by one is quadratic in the list
// lengths. The remover indexes the references once (linear) and then touches only what
// each removal changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nahtstein {

class AnlageDoc;

class RecordRemover {
 public:
  // Indexes doc. While the remover is in use, doc's records may change only through it,
  // apart from the links' derived `other` indices (ResolveLinks may run).
  explicit RecordRemover(AnlageDoc& doc);

  void RemoveImmo(uint16_t id);
  // Also removes the vehicles standing on the element and its attached model, and opens
  // the ends of every element linked to it.
  void RemoveTrack(uint16_t id);
  // Also closes the gap in the vehicle's train.
  void RemoveRoll(uint16_t id);

  // Id 0 names deleted records, so removing "id 0" does nothing, as with the plain
  // removals: a deleted vehicle standing on a removed element, or a deleted model still
  // attached to it, is not removed again. One difference: the couplings of vehicles that
  // are already deleted are not rewired (the plain removal keeps rewiring them, although
  // nothing reads them again).

 private:
  // Items grouped by a 16-bit key, each group in ascending item order.
  struct Groups {
    std::vector<uint32_t> start;  // 65537 offsets into items
    std::vector<uint32_t> items;
    std::span<const uint32_t> operator[](uint16_t key) const {
      return {items.data() + start[key], items.data() + start[key + 1]};
    }
  };
  template <class KeyOf>
  static Groups Group(size_t count, KeyOf keyOf);

  int64_t FirstImmoWithId(uint16_t id);
  int64_t FirstRollWithId(uint16_t id);
  void MoveCouplings(std::vector<int32_t>& head, std::vector<int32_t>& next, uint16_t id, bool front, uint16_t frontId,
                     uint8_t frontSide, uint16_t rearId, uint8_t rearSide);

  AnlageDoc& doc_;
  Groups tracksById_;
  Groups linksTo_;  // track index * 32 + end index, by the link's otherId
  Groups immosById_;
  Groups attachedByImmoId_;  // track indices by the id of their attached model
  Groups rollsById_;
  Groups rollsOnTrack_;
  std::vector<uint32_t> immoHead_;  // per id: position in immosById_ of the first that may still have it
  std::vector<uint32_t> rollHead_;
  std::vector<bool> trackIdDone_;  // every element with the id and every link to it is cleared
  std::vector<bool> immoDetached_;
  // Vehicles by the id they are coupled to at side 1 (front) and side 2 (rear): singly
  // linked lists that a removal empties and refills.
  std::vector<int32_t> frontHead_, frontNext_, rearHead_, rearNext_;
};

// RemoveTrack of each id in order.
void RemoveTracks(AnlageDoc& doc, std::span<const uint16_t> ids);

}  // namespace nahtstein
