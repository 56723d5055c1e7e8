// The removal rules of the document, for one record (removal.h) and for many:
//
// - A model: every element carrying a model of that id lets go of it, and the first model
//   with the id is deleted.
// - An element: the vehicles standing on it are removed (in list order, each through its
//   current id), every end linked to the id is opened, and each element with the id is
//   deleted together with the model it carries.
// - A vehicle: the first vehicle with the id is deleted, and every vehicle coupled to it
//   (deleted ones included) is coupled to what was behind it: to its side 2 neighbour when
//   coupled to its side 1, to its side 1 neighbour otherwise.
//
// Id 0 names deleted records: removing it does nothing.
//
// The remover first answers "who refers to this id" by scanning the lists, as one removal
// needs; from the second removal of a kind on, it indexes the references of that kind once
// (linear in the document's records) and then touches only what each removal changes. So
// deleting thousands of records costs about as much as scanning the document a few times.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nahtstein {

class AnlageDoc;

// When the remover indexes a kind of record: from its second removal on (one removal is
// cheapest as plain scans), or from the first (for a batch known to remove many).
enum class RemoverIndexing { kFromSecondRemoval, kFromFirstRemoval };

class RecordRemover {
 public:
  // While the remover is in use, doc's records may change only through it, apart from the
  // links' derived `other` indices (ResolveLinks may run). The vehicles' couplings are
  // written back when the remover ends.
  explicit RecordRemover(AnlageDoc& doc, RemoverIndexing indexing = RemoverIndexing::kFromSecondRemoval);
  ~RecordRemover();
  RecordRemover(const RecordRemover&) = delete;
  RecordRemover& operator=(const RecordRemover&) = delete;

  void RemoveImmo(uint16_t id);
  void RemoveTrack(uint16_t id);
  void RemoveRoll(uint16_t id);

 private:
  // Dense numbers (slots) for the ids a document uses: by a table when the ids are dense,
  // by a sorted list otherwise, so that memory follows the number of records.
  class IdSlots {
   public:
    static constexpr uint32_t kNone = UINT32_MAX;
    void Build(std::vector<uint16_t> ids);
    uint32_t operator()(uint16_t id) const;
    uint32_t size() const { return count_; }

   private:
    std::vector<uint32_t> table_;  // by id, when dense
    std::vector<uint16_t> sorted_;
    uint32_t count_ = 0;
  };

  // Items grouped by slot, each group in ascending item order.
  struct Groups {
    std::vector<uint32_t> start;  // slots + 1 offsets into items
    std::vector<uint32_t> items;
    std::span<const uint32_t> operator[](uint32_t slot) const {
      if (slot == IdSlots::kNone) return {};
      return {items.data() + start[slot], items.data() + start[slot + 1]};
    }
  };
  template <class KeyOf>
  static Groups Group(const IdSlots& slots, size_t count, KeyOf keyOf);

  // The value of a coupling: the id of the vehicle it names and which side of it.
  struct Coupling {
    uint16_t id = 0;
    uint8_t side = 0;
  };

  // Counts a removal of a kind and builds that kind's index on its second one.
  bool IndexTracks();
  bool IndexImmos();
  bool IndexRolls();
  void BuildTrackIndex();
  void BuildImmoIndex();
  void BuildRollIndex();

  int64_t FirstImmoWithId(uint16_t id);
  int64_t FirstRollWithId(uint16_t id);
  void DetachImmoId(uint16_t id);

  // Couplings, once indexed: every coupling end of a vehicle (2 i its front, 2 i + 1 its
  // rear) belongs to a class of ends with one value. Removing a vehicle relabels the
  // classes naming it and merges classes that come to hold the same value. The ends of
  // live vehicles are written at once; those of deleted ones, which nothing reads, when
  // the remover ends, so that a long train costs no more than a short one per removal.
  uint32_t Find(uint32_t end);
  void Recouple(uint16_t id, Coupling front, Coupling rear);
  uint32_t AddToClassList(uint32_t root);
  void WriteEnd(uint32_t end, Coupling value);
  void WriteBackCouplings();

  AnlageDoc& doc_;
  int indexAt_;  // the removal of a kind that builds its index
  int trackRemovals_ = 0, immoRemovals_ = 0, rollRemovals_ = 0;
  bool tracksIndexed_ = false, immosIndexed_ = false, rollsIndexed_ = false;

  IdSlots trackSlots_;  // element ids, ids linked to, ids vehicles stand on
  Groups tracksById_;
  Groups linksTo_;  // track index * 32 + end index, by the link's otherId
  Groups rollsOnTrack_;
  std::vector<bool> trackIdDone_;  // every element with the id and every link to it is cleared

  IdSlots immoSlots_;
  Groups immosById_;
  Groups attachedByImmoId_;         // track indices by the id of their attached model
  std::vector<uint32_t> immoHead_;  // per slot: position in immosById_ of the first that may still have it
  std::vector<bool> immoDetached_;

  IdSlots rollSlots_;  // vehicle ids and the ids coupled to
  Groups rollsById_;
  std::vector<uint32_t> rollHead_;
  std::vector<uint32_t> parent_;      // per coupling end: union-find parent; kNone: coupled to nothing
  std::vector<uint32_t> liveNext_;    // per coupling end: next end of a live vehicle in its class
  std::vector<Coupling> classValue_;  // per class root
  std::vector<uint32_t> classNext_;   // per class root: next root naming the same id
  std::vector<uint32_t> liveHead_;    // per class root: first end of a live vehicle (some may have died since)
  std::vector<uint32_t> classHead_;   // per roll slot: first class root naming that id
};

// RemoveTrack of each id in order.
void RemoveTracks(AnlageDoc& doc, std::span<const uint16_t> ids);

}  // namespace nahtstein
