/*
 * Deletes records in place by setting their id to 0, so list positions stay valid for the indexes
 * held here. A removal first asks whether its kind is scanned or indexed; the builders turn ids
 * into slots and group record positions by slot. RemoveTrack calls the other two removals, so
 * their counters and indexes advance with it. Vehicle couplings are rewritten to name other
 * vehicles, which is why they sit in relinkable lists while the other references sit in fixed
 * groups.
 */
#include "document/record_remover.h"

#include <algorithm>

#include "document/anlage_doc.h"

namespace nahtstein {

namespace {

constexpr uint32_t kEndSlots = 32;  // > kMaxEnds, for packing (track, end) into one number

}  // namespace

// ---------------------------------------------------------------------------------------
// Ids to slots, and groups by slot

template <class Walk>
void RecordRemover::IdSlots::Build(Walk walk) {
  // An empty sorted_ is what tells operator() that ids are their own slots, so it must be cleared
  // before either form is chosen.
  sorted_.clear();
  size_t n = 0;
  uint16_t maxId = 0;
  walk([&](uint16_t id) {
    ++n;
    maxId = std::max(maxId, id);
  });
  // Widened before adding, so that id 65535 gives 65536 slots and does not wrap to 0.
  count_ = uint32_t{maxId} + 1;
  // With 100 ids seen, a largest id of 1423 still makes 1424 direct slots; 1424 goes on to the
  // sorted list. That list cannot end up empty, since getting past here takes a nonzero id.
  if (count_ <= 4 * n + 1024) return;
  sorted_.reserve(n);
  walk([&](uint16_t id) { sorted_.push_back(id); });
  std::sort(sorted_.begin(), sorted_.end());
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
  count_ = static_cast<uint32_t>(sorted_.size());
}

// lower_bound also stops at the next larger id, hence the equality test: in {5, 900}, id 900 has
// rank 1, while 7 lands on 900 and gives kNone.
uint32_t RecordRemover::IdSlots::Rank(uint16_t id) const {
  const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id);
  return it != sorted_.end() && *it == id ? static_cast<uint32_t>(it - sorted_.begin()) : kNone;
}

// The span points into items_. Apart from kNone, a slot must come from the IdSlots the groups were
// built with, because kDense reads keys_[slot + 1] unchecked.
std::span<const uint32_t> RecordRemover::Groups::operator[](uint32_t slot) const {
  if (slot == kNone) return {};
  switch (form_) {
    case Form::kSingle:
      if (slot >= items_.size() || items_[slot] == kNone) return {};
      return {items_.data() + slot, 1};
    case Form::kDense:
      return {items_.data() + keys_[slot], items_.data() + keys_[slot + 1]};
    case Form::kSparse:
      break;
  }
  // keys_ and items_ run in parallel, so the range of equal slots in one is the group's range in
  // the other, empty when the slot has no items.
  const auto [from, to] = std::equal_range(keys_.begin(), keys_.end(), slot);
  return {items_.data() + (from - keys_.begin()), items_.data() + (to - keys_.begin())};
}

// Every nonzero key must have a slot, since the result of slots(key) is used as an index directly.
// The builders ensure this by feeding the same keys to IdSlots::Build first.
template <class Walk>
RecordRemover::Groups RecordRemover::Group(const IdSlots& slots, Walk walk) {
  const size_t n = slots.size();
  Groups g;
  // Which form: the number of items, and whether a slot repeats (one bit per slot).
  size_t count = 0;
  bool repeats = false;
  {
    std::vector<bool> seen(n, false);
    walk([&](uint16_t key, uint32_t) {
      if (key == 0) return;
      ++count;
      const uint32_t slot = slots(key);
      repeats = repeats || seen[slot];
      seen[slot] = true;
    });
  }
  // Bytes: kSingle 4 n, kDense 4 (n + 1) + 4 count, kSparse 8 count.
  if (2 * count < n + 1) {
    // With 1000 slots, 400 items take 3200 bytes in this form against 4000 as kSingle.
    g.form_ = Groups::Form::kSparse;
    std::vector<uint64_t> pairs;
    pairs.reserve(count);
    walk([&](uint16_t key, uint32_t item) {
      // The slot fills the high half, so one sort of plain numbers orders by slot and, within a
      // slot, by ascending item.
      if (key != 0) pairs.push_back(uint64_t{slots(key)} << 32 | item);
    });
    std::sort(pairs.begin(), pairs.end());
    g.keys_.reserve(count);
    g.items_.reserve(count);
    for (uint64_t p : pairs) {
      g.keys_.push_back(static_cast<uint32_t>(p >> 32));
      g.items_.push_back(static_cast<uint32_t>(p));
    }
    return g;
  }
  if (!repeats) {
    g.form_ = Groups::Form::kSingle;
    g.items_.assign(n, kNone);
    walk([&](uint16_t key, uint32_t item) {
      if (key != 0) g.items_[slots(key)] = item;
    });
    return g;
  }
  // Counting sort by slot. The count of group k goes to keys_[k + 2]; summed up,
  // keys_[k + 1] is where group k begins, and filling moves it on to where the group ends,
  // which is where group k + 1 begins. The last entry is the total twice and goes.
  g.form_ = Groups::Form::kDense;
  g.keys_.assign(n + 2, 0);
  walk([&](uint16_t key, uint32_t) {
    if (key != 0) ++g.keys_[slots(key) + 2];
  });
  // Group sizes 2, 0, 1 are counted as {0, 0, 2, 0, 1} and summed to {0, 0, 2, 2, 3}. Filling
  // leaves {0, 2, 2, 3, 3}, and without the last entry these are the starts plus the total.
  for (size_t k = 2; k < n + 2; ++k) g.keys_[k] += g.keys_[k - 1];
  g.items_.resize(count);
  walk([&](uint16_t key, uint32_t item) {
    if (key != 0) g.items_[g.keys_[slots(key) + 1]++] = item;
  });
  g.keys_.pop_back();
  return g;
}

template <class List>
int64_t RecordRemover::FirstStillWithId(const Groups& groups, std::vector<uint32_t>& skipped, uint32_t slot,
                                        const List& list, uint16_t id) {
  const std::span<const uint32_t> group = groups[slot];
  // Ids only ever change to 0, so the first item that still has the id is the first record
  // in list order with it.
  uint32_t none = 0;
  // For kSingle groups the builders leave skipped empty, so it must not be indexed; a local zero
  // is enough for one item.
  uint32_t& pos = groups.Single() ? none : skipped[slot];
  while (pos < group.size() && list[group[pos]].id != id) ++pos;
  return pos < group.size() ? int64_t{group[pos]} : -1;
}

// ---------------------------------------------------------------------------------------
// Indexes: each build reads the records once into short lists of keys and groups those.

RecordRemover::RecordRemover(AnlageDoc& doc, RemovalBatch batch)
    : doc_(doc), keepDeletedCouplings_(batch == RemovalBatch::kFew), indexAt_(batch == RemovalBatch::kFew ? 2 : 1) {}

// Values of deleted vehicles' ends are current only at their class root, so each end looks up its
// root and takes the value from there. Starting at the parent reaches the same root, as a root is
// its own parent.
RecordRemover::~RecordRemover() {
  for (const Ghost& g : ghosts_) WriteEnd(g.end, ghosts_[FindGhost(g.parent)].value);
}

// With indexAt_ 2 the first call returns false and the second builds from the document as the
// first removal left it. Once indexed, the counter no longer moves.
bool RecordRemover::IndexTracks() {
  if (!tracksIndexed_ && ++trackRemovals_ >= indexAt_) {
    BuildTrackIndex();
    tracksIndexed_ = true;
  }
  return tracksIndexed_;
}

bool RecordRemover::IndexImmos() {
  if (!immosIndexed_ && ++immoRemovals_ >= indexAt_) {
    BuildImmoIndex();
    immosIndexed_ = true;
  }
  return immosIndexed_;
}

bool RecordRemover::IndexRolls() {
  if (!rollsIndexed_ && ++rollRemovals_ >= indexAt_) {
    BuildRollIndex();
    rollsIndexed_ = true;
  }
  return rollsIndexed_;
}

// One slot set serves all three groupings, so a single look-up of an id leads to its elements, the
// links to it and the vehicles on it. An id that only a link or a vehicle names gets a slot too.
void RecordRemover::BuildTrackIndex() {
  const auto& tracks = doc_.tracks;
  const auto& rolls = doc_.rolls;
  const auto byId = [&](auto see) {
    for (size_t i = 0; i < tracks.size(); ++i) see(tracks[i].id, static_cast<uint32_t>(i));
  };
  const auto linked = [&](auto see) {
    for (size_t i = 0; i < tracks.size(); ++i) {
      const GleisRec& t = tracks[i];
      const int ends = LinkedEndCount(t);
      for (int k = 0; k < ends; ++k)
        if (const uint16_t id = t.links[k].otherId; id != 0)
          see(id, static_cast<uint32_t>(i * kEndSlots + static_cast<size_t>(k)));
    }
  };
  const auto standing = [&](auto see) {
    for (size_t i = 0; i < rolls.size(); ++i) see(rolls[i].trackId, static_cast<uint32_t>(i));
  };
  trackSlots_.Build([&](auto see) {
    const auto id = [&](uint16_t key, uint32_t) { see(key); };
    byId(id);
    linked(id);
    standing(id);
  });
  // The small groups first: making them briefly takes twice their size.
  rollsOnTrack_ = Group(trackSlots_, standing);
  tracksById_ = Group(trackSlots_, byId);
  linksTo_ = Group(trackSlots_, linked);
  trackIdDone_.assign(trackSlots_.size(), false);
}

void RecordRemover::BuildImmoIndex() {
  const auto& immos = doc_.immos;
  const auto& tracks = doc_.tracks;
  const auto byId = [&](auto see) {
    for (size_t i = 0; i < immos.size(); ++i) see(immos[i].id, static_cast<uint32_t>(i));
  };
  // The key is the model's id and not its position, because a removal detaches every element whose
  // model has that id, including models that share it.
  const auto attached = [&](auto see) {
    for (size_t i = 0; i < tracks.size(); ++i)
      if (HasAttachedImmo(doc_, tracks[i]))
        see(immos[static_cast<size_t>(tracks[i].attachedImmo)].id, static_cast<uint32_t>(i));
  };
  immoSlots_.Build([&](auto see) {
    const auto id = [&](uint16_t key, uint32_t) { see(key); };
    byId(id);
    attached(id);
  });
  attachedByImmoId_ = Group(immoSlots_, attached);
  immosById_ = Group(immoSlots_, byId);
  if (!immosById_.Single()) immosSkipped_.assign(immoSlots_.size(), 0);
  immoDetached_.assign(immoSlots_.size(), false);
}

void RecordRemover::BuildRollIndex() {
  const auto& rolls = doc_.rolls;
  const size_t n = rolls.size();
  const auto byId = [&](auto see) {
    for (size_t i = 0; i < n; ++i) see(rolls[i].id, static_cast<uint32_t>(i));
  };
  // Ids that are only coupled to count as well: removing an id no vehicle has must still open the
  // ends that name it.
  rollSlots_.Build([&](auto see) {
    for (const RollRec& r : rolls) {
      see(r.id);
      see(r.frontId);
      see(r.rearId);
    }
  });
  rollsById_ = Group(rollSlots_, byId);
  if (!rollsById_.Single()) rollsSkipped_.assign(rollSlots_.size(), 0);

  namingHead_.assign(rollSlots_.size(), kNone);
  // One entry per coupling end, two for each vehicle. An end names one id at a time and so needs
  // only one link.
  namingNext_.assign(2 * n, kNone);
  if (keepDeletedCouplings_) ghostHead_.assign(rollSlots_.size(), kNone);
  // Runs backwards because PushNaming puts each end at the head: the lists then start in ascending
  // end order.
  for (size_t e = 2 * n; e-- > 0;) {
    const RollRec& r = rolls[e / 2];
    const uint16_t named = e % 2 == 0 ? r.frontId : r.rearId;
    if (named != 0 && r.id != 0) PushNaming(static_cast<uint32_t>(e), named);
  }
  // Vehicles deleted before the index was built still take part in recoupling with kFew, so their
  // ends join as ghosts now.
  if (keepDeletedCouplings_)
    for (uint32_t i = 0; i < n; ++i)
      if (rolls[i].id == 0) AddGhosts(i);
}

// ---------------------------------------------------------------------------------------
// Look-ups: scans until the kind is indexed

int64_t RecordRemover::FirstImmoWithId(uint16_t id) {
  if (!immosIndexed_) {
    for (size_t i = 0; i < doc_.immos.size(); ++i)
      if (doc_.immos[i].id == id) return static_cast<int64_t>(i);
    return -1;
  }
  const uint32_t slot = immoSlots_(id);
  if (slot == kNone) return -1;
  return FirstStillWithId(immosById_, immosSkipped_, slot, doc_.immos, id);
}

int64_t RecordRemover::FirstRollWithId(uint16_t id) {
  if (!rollsIndexed_) {
    for (size_t i = 0; i < doc_.rolls.size(); ++i)
      if (doc_.rolls[i].id == id) return static_cast<int64_t>(i);
    return -1;
  }
  const uint32_t slot = rollSlots_(id);
  if (slot == kNone) return -1;
  return FirstStillWithId(rollsById_, rollsSkipped_, slot, doc_.rolls, id);
}

void RecordRemover::DetachImmoId(uint16_t id) {
  if (!immosIndexed_) {
    // An attachment index may be negative or past the end of the models; such elements are passed
    // over before the id is read.
    const std::span<const ImmoRec> immos = doc_.immos;
    for (GleisRec& t : doc_.tracks)
      if (t.attachedImmo >= 0 && static_cast<size_t>(t.attachedImmo) < immos.size() &&
          immos[static_cast<size_t>(t.attachedImmo)].id == id)
        t.attachedImmo = kNoIndex;
    return;
  }
  // Once detached, no element can carry a model of the id again.
  const uint32_t slot = immoSlots_(id);
  if (slot == kNone || immoDetached_[slot]) return;
  immoDetached_[slot] = true;
  for (uint32_t t : attachedByImmoId_[slot]) doc_.tracks[t].attachedImmo = kNoIndex;
}

// ---------------------------------------------------------------------------------------
// Couplings

RecordRemover::Coupling RecordRemover::EndValue(uint32_t end) const {
  const RollRec& r = doc_.rolls[end / 2];
  return end % 2 == 0 ? Coupling{r.frontId, r.frontSide} : Coupling{r.rearId, r.rearSide};
}

void RecordRemover::WriteEnd(uint32_t end, Coupling value) {
  RollRec& r = doc_.rolls[end / 2];
  if (end % 2 == 0) {
    r.frontId = value.id;
    r.frontSide = value.side;
  } else {
    r.rearId = value.id;
    r.rearSide = value.side;
  }
}

void RecordRemover::PushNaming(uint32_t end, uint16_t id) {
  const uint32_t slot = id == 0 ? kNone : rollSlots_(id);
  if (slot == kNone) return;  // coupled to nothing: never changes again
  namingNext_[end] = namingHead_[slot];
  namingHead_[slot] = end;
}

// Reads the ends as they stand in the record and makes each its own class, then lets it join
// others of equal value. From here on the class value counts, and the record is not updated until
// the destructor runs.
void RecordRemover::AddGhosts(uint32_t roll) {
  for (uint32_t end : {2 * roll, 2 * roll + 1}) {
    const Coupling value = EndValue(end);
    if (value.id == 0) continue;
    const auto node = static_cast<uint32_t>(ghosts_.size());
    ghosts_.push_back({node, kNone, end, value});
    JoinGhostList(node);
  }
}

uint32_t RecordRemover::FindGhost(uint32_t node) {
  while (ghosts_[node].parent != node) {
    // Path halving: every second node on the way is pointed at its grandparent, which shortens
    // later searches.
    ghosts_[node].parent = ghosts_[ghosts_[node].parent].parent;
    node = ghosts_[node].parent;
  }
  return node;
}

// Puts a class root into the list of the id its value names, or merges it into the class
// that already holds the same value there.
void RecordRemover::JoinGhostList(uint32_t node) {
  const Coupling value = ghosts_[node].value;
  // A class whose value names nothing stays out of the lists and keeps that value until it is
  // written.
  const uint32_t slot = value.id == 0 ? kNone : rollSlots_(value.id);
  if (slot == kNone) return;
  for (uint32_t other = ghostHead_[slot]; other != kNone; other = ghosts_[other].classNext) {
    // All classes in this list name the same id, so the side alone decides whether two are equal.
    // Merging here keeps the list to one class per side, and the merged node's own value no longer
    // counts.
    if (ghosts_[other].value.side == value.side) {
      ghosts_[node].parent = other;
      return;
    }
  }
  ghosts_[node].classNext = ghostHead_[slot];
  ghostHead_[slot] = node;
}

void RecordRemover::Recouple(uint16_t id, Coupling front, Coupling rear) {
  // Coupled to the removed vehicle's side 1: now coupled to what was at its side 2.
  auto to = [&](uint8_t side) { return side == 1 ? rear : front; };
  if (!rollsIndexed_) {
    auto recouple = [&](uint16_t& otherId, uint8_t& otherSide) {
      const Coupling value = to(otherSide);
      otherId = value.id;
      otherSide = value.side;
    };
    // Deleted vehicles are included here; the ghosts reproduce this once the index exists.
    for (RollRec& v : doc_.rolls) {
      if (v.frontId == id) recouple(v.frontId, v.frontSide);
      if (v.rearId == id) recouple(v.rearId, v.rearSide);
    }
    return;
  }
  const uint32_t slot = rollSlots_(id);
  if (slot == kNone) return;
  uint32_t end = namingHead_[slot];
  // The list is detached before the walk, as PushNaming overwrites namingNext_ and can put an end
  // back under this same id when the removed vehicle was coupled to itself.
  namingHead_[slot] = kNone;
  while (end != kNone) {
    const uint32_t next = namingNext_[end];
    // Ends of deleted vehicles drop out here; with kFew their values live on in the ghost classes.
    if (doc_.rolls[end / 2].id != 0) {
      const Coupling value = to(EndValue(end).side);
      WriteEnd(end, value);
      PushNaming(end, value.id);
    }
    end = next;
  }
  if (!keepDeletedCouplings_) return;
  uint32_t node = ghostHead_[slot];
  ghostHead_[slot] = kNone;
  while (node != kNone) {
    const uint32_t next = ghosts_[node].classNext;
    ghosts_[node].classNext = kNone;
    // Changing the root's value relabels every end in the class at once. The next link was saved
    // beforehand because joining a list overwrites it.
    ghosts_[node].value = to(ghosts_[node].value.side);
    JoinGhostList(node);
    node = next;
  }
}

// ---------------------------------------------------------------------------------------
// The rules

void RecordRemover::RemoveImmo(uint16_t id) {
  if (id == 0) return;
  // The result can be ignored, as the look-ups below test immosIndexed_ themselves.
  IndexImmos();
  // Must precede clearing the id, since the scan recognises attachments by the model's current id.
  // Elements carrying any model with this id let go, though only the first model is deleted.
  DetachImmoId(id);
  const int64_t first = FirstImmoWithId(id);
  if (first >= 0) doc_.immos[static_cast<size_t>(first)].id = 0;
}

void RecordRemover::RemoveRoll(uint16_t id) {
  if (id == 0) return;
  IndexRolls();
  Coupling front, rear;
  const int64_t first = FirstRollWithId(id);
  if (first >= 0) {
    const auto i = static_cast<uint32_t>(first);
    front = EndValue(2 * i);
    rear = EndValue(2 * i + 1);
    doc_.rolls[i].id = 0;
    // Before Recouple, so that a vehicle coupled to itself has its own ends relabelled too, as in
    // the scan.
    if (rollsIndexed_ && keepDeletedCouplings_) AddGhosts(i);
  }
  Recouple(id, front, rear);
}

void RecordRemover::RemoveTrack(uint16_t id) {
  if (id == 0) return;
  auto removeStanding = [&](const RollRec& v) {
    // The id decides, not the record: if an earlier vehicle shares it, that one is deleted and v
    // stays.
    if (v.id != 0) RemoveRoll(v.id);
  };
  // An element is deleted with the model it carries; an attachment to a model that is
  // already deleted is left as it is.
  auto removeElement = [&](GleisRec& t) {
    if (HasAttachedImmo(doc_, t)) RemoveImmo(doc_.immos[static_cast<size_t>(t.attachedImmo)].id);
    t.id = 0;
  };

  if (!IndexTracks()) {
    // Removing vehicles inside this loop is possible because it only edits records and never
    // resizes the list.
    for (const RollRec& v : doc_.rolls)
      if (v.trackId == id) removeStanding(v);
    for (GleisRec& t : doc_.tracks) {
      const int ends = LinkedEndCount(t);
      for (int k = 0; k < ends; ++k)
        if (t.links[k].otherId == id) t.links[k] = GleisLink{};
      if (t.id == id) removeElement(t);
    }
    return;
  }
  const uint32_t slot = trackSlots_(id);
  if (slot == kNone) return;
  // Comes before the done check because trackId is never cleared: where vehicle ids repeat, a
  // vehicle that outlived the first removal can go on the next.
  for (uint32_t v : rollsOnTrack_[slot]) removeStanding(doc_.rolls[v]);
  // Once done, no element or link can name the id again.
  if (trackIdDone_[slot]) return;
  trackIdDone_[slot] = true;
  // Undoes the packing of the builder: 98 is track 3, end 2, as 3 * 32 + 2.
  for (uint32_t packed : linksTo_[slot]) doc_.tracks[packed / kEndSlots].links[packed % kEndSlots] = GleisLink{};
  for (uint32_t i : tracksById_[slot]) removeElement(doc_.tracks[i]);
}

void RemoveTracks(AnlageDoc& doc, std::span<const uint16_t> ids) {
  // With kMany no ghosts are made, so the destructor has nothing to write back.
  RecordRemover remover(doc, RemovalBatch::kMany);
  for (uint16_t id : ids) remover.RemoveTrack(id);
}

}  // namespace nahtstein
