// The removal rules of the document, for one record (removal.h) and for many:
//
// - A model: every element carrying a model of that id lets go of it, and the first model
//   with the id is deleted.
// - An element: the vehicles standing on it are removed (in list order, each through its
//   current id), every end linked to the id is opened, and each element with the id is
//   deleted together with the model it carries.
// - A vehicle: the first vehicle with the id is deleted, and every vehicle coupled to it
//   is coupled to what was behind it: to its side 2 neighbour when coupled to its side 1,
//   to its side 1 neighbour otherwise.
//
// Id 0 names deleted records: removing it does nothing.
//
// The remover answers "who refers to this id" by scanning the lists as long as that is
// cheapest, and otherwise indexes the references of a kind once (linear in the document's
// records, tables sized by the ids in use) and then touches only what each removal changes.
// So deleting thousands of records costs about as much as scanning the document a few times.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace nahtstein {

class AnlageDoc;

// What the remover is used for:
// - kFew: a record or a few. Each kind is scanned on its first removal and indexed from
//   its second on. Deleted vehicles are recoupled like live ones, exactly as a sequence
//   of single removals leaves them (once indexed, their couplings are written when the
//   remover ends).
// - kMany: a batch. Each kind is indexed on its first removal. The couplings of a deleted
//   vehicle stay as they were when it was deleted: nothing reads them again (saving drops
//   deleted records), and carrying them along would make removing a long train quadratic.
enum class RemovalBatch { kFew, kMany };

class RecordRemover {
 public:
  // While the remover is in use, doc's records may change only through it, apart from the
  // links' derived `other` indices (ResolveLinks may run).
  explicit RecordRemover(AnlageDoc& doc, RemovalBatch batch = RemovalBatch::kFew);
  ~RecordRemover();
  RecordRemover(const RecordRemover&) = delete;
  RecordRemover& operator=(const RecordRemover&) = delete;

  void RemoveImmo(uint16_t id);
  void RemoveTrack(uint16_t id);
  void RemoveRoll(uint16_t id);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Dense numbers (slots) for the ids a document uses: the id itself when the ids are
  // dense, the rank in a sorted list otherwise, so that memory follows the number of records.
  class IdSlots {
   public:
    // walk(see) calls see(id) for every id in use, in any order, repeats and 0 allowed;
    // it is called up to twice and must hand out the same ids each time.
    template <class Walk>
    void Build(Walk walk);
    uint32_t operator()(uint16_t id) const {
      if (sorted_.empty()) return id < count_ ? id : kNone;
      return Rank(id);
    }
    uint32_t size() const { return count_; }

   private:
    uint32_t Rank(uint16_t id) const;
    std::vector<uint16_t> sorted_;  // when sparse
    uint32_t count_ = 0;
  };

  // Items grouped by slot, each group in ascending item order, in the smallest of three
  // forms: one item per slot where no group has more (ids that do not repeat), the groups
  // one after the other with their starts where most slots have several, or the items in
  // slot order with their slots where few slots have any.
  class Groups {
   public:
    std::span<const uint32_t> operator[](uint32_t slot) const;
    // No group has more than one item.
    bool Single() const { return form_ == Form::kSingle; }

   private:
    friend class RecordRemover;
    enum class Form { kSingle, kDense, kSparse };
    Form form_ = Form::kSingle;
    std::vector<uint32_t> items_;  // kSingle: the item of each slot or kNone
    std::vector<uint32_t> keys_;   // kDense: slots + 1 starts in items_; kSparse: the slot of each item
  };
  // walk(see) calls see(key, item) in ascending item order, the same each time it is
  // called; items under key 0 are left out. The keys are read where they are instead of
  // first copied into lists: an index over a whole layout then holds only its groups.
  template <class Walk>
  static Groups Group(const IdSlots& slots, Walk walk);
  // The first item of group slot whose record in list still has id. Where groups repeat,
  // skipped[slot] counts those of the group found without it, which never get it back.
  template <class List>
  static int64_t FirstStillWithId(const Groups& groups, std::vector<uint32_t>& skipped, uint32_t slot, const List& list,
                                  uint16_t id);

  // The value of a coupling end: the id of the vehicle it names and which side of it.
  struct Coupling {
    uint16_t id = 0;
    uint8_t side = 0;
  };

  // Counts a removal of a kind; true once that kind is indexed.
  bool IndexTracks();
  bool IndexImmos();
  bool IndexRolls();
  void BuildTrackIndex();
  void BuildImmoIndex();
  void BuildRollIndex();

  int64_t FirstImmoWithId(uint16_t id);
  int64_t FirstRollWithId(uint16_t id);
  void DetachImmoId(uint16_t id);

  // Coupling end 2 i is vehicle i's front, 2 i + 1 its rear.
  Coupling EndValue(uint32_t end) const;
  void WriteEnd(uint32_t end, Coupling value);
  void Recouple(uint16_t id, Coupling front, Coupling rear);
  void PushNaming(uint32_t end, uint16_t id);
  // A deleted vehicle's ends, once indexed with kFew, belong to classes of ends with one
  // value: a removal relabels the classes naming it and merges those that come to hold
  // the same value, and the ends are written when the remover ends.
  void AddGhosts(uint32_t roll);
  uint32_t FindGhost(uint32_t node);
  void JoinGhostList(uint32_t node);

  AnlageDoc& doc_;
  bool keepDeletedCouplings_;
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
  Groups attachedByImmoId_;             // track indices by the id of their attached model
  std::vector<uint32_t> immosSkipped_;  // per slot, where ids repeat
  std::vector<bool> immoDetached_;

  IdSlots rollSlots_;  // vehicle ids and the ids coupled to
  Groups rollsById_;
  std::vector<uint32_t> rollsSkipped_;
  // The ends of live vehicles naming each id: singly linked lists that a removal empties
  // and refills; ends of vehicles deleted since drop out when met.
  std::vector<uint32_t> namingHead_;  // per slot
  std::vector<uint32_t> namingNext_;  // per end

  struct Ghost {
    uint32_t parent;             // union-find
    uint32_t classNext = kNone;  // next class root naming the same id
    uint32_t end;                // the coupling end it stands for
    Coupling value;              // of a class root
  };
  std::vector<Ghost> ghosts_;
  std::vector<uint32_t> ghostHead_;  // per slot: first class root naming that id
};

// RemoveTrack of each id in order, as a batch.
void RemoveTracks(AnlageDoc& doc, std::span<const uint16_t> ids);

}  // namespace nahtstein
