#include "document/record_remover.h"

#include <algorithm>

#include "document/anlage_doc.h"

namespace nahtstein {

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kEndSlots = 32;  // > kMaxEnds, for packing (track, end) into one number

}  // namespace

// ---------------------------------------------------------------------------------------
// Ids to slots, and groups by slot

void RecordRemover::IdSlots::Build(std::vector<uint16_t> ids) {
  table_.clear();
  sorted_.clear();
  count_ = 0;
  if (ids.empty()) return;
  const uint16_t maxId = *std::max_element(ids.begin(), ids.end());
  if (size_t{maxId} + 1 <= 4 * ids.size() + 1024) {
    table_.assign(size_t{maxId} + 1, kNone);
    for (uint16_t id : ids)
      if (table_[id] == kNone) table_[id] = count_++;
    return;
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  sorted_ = std::move(ids);
  count_ = static_cast<uint32_t>(sorted_.size());
}

uint32_t RecordRemover::IdSlots::operator()(uint16_t id) const {
  if (!table_.empty()) return id < table_.size() ? table_[id] : kNone;
  const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id);
  return it != sorted_.end() && *it == id ? static_cast<uint32_t>(it - sorted_.begin()) : kNone;
}

template <class KeyOf>
RecordRemover::Groups RecordRemover::Group(const IdSlots& slots, size_t count, KeyOf keyOf) {
  // Counting sort by slot; keyOf(i, emit) calls emit(id, item) for each item of record i,
  // with ids that slots knows.
  Groups g;
  g.start.assign(size_t{slots.size()} + 1, 0);
  for (size_t i = 0; i < count; ++i) keyOf(i, [&](uint16_t id, uint32_t) { ++g.start[size_t{slots(id)} + 1]; });
  for (size_t k = 0; k < slots.size(); ++k) g.start[k + 1] += g.start[k];
  g.items.resize(g.start[slots.size()]);
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < count; ++i) keyOf(i, [&](uint16_t id, uint32_t item) { g.items[fill[slots(id)]++] = item; });
  return g;
}

// ---------------------------------------------------------------------------------------
// Indexes

RecordRemover::RecordRemover(AnlageDoc& doc, RemoverIndexing indexing)
    : doc_(doc), indexAt_(indexing == RemoverIndexing::kFromFirstRemoval ? 1 : 2) {}

RecordRemover::~RecordRemover() { WriteBackCouplings(); }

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

void RecordRemover::BuildTrackIndex() {
  const auto& tracks = doc_.tracks;
  const auto& rolls = doc_.rolls;
  std::vector<uint16_t> ids;
  ids.reserve(tracks.size() * 3 + rolls.size());
  for (const GleisRec& t : tracks) {
    if (t.id != 0) ids.push_back(t.id);
    const int ends = LinkedEndCount(t);
    for (int k = 0; k < ends; ++k)
      if (t.links[k].otherId != 0) ids.push_back(t.links[k].otherId);
  }
  for (const RollRec& r : rolls)
    if (r.trackId != 0) ids.push_back(r.trackId);
  trackSlots_.Build(std::move(ids));

  tracksById_ = Group(trackSlots_, tracks.size(), [&](size_t i, auto emit) {
    if (tracks[i].id != 0) emit(tracks[i].id, static_cast<uint32_t>(i));
  });
  linksTo_ = Group(trackSlots_, tracks.size(), [&](size_t i, auto emit) {
    const GleisRec& t = tracks[i];
    const int ends = LinkedEndCount(t);
    for (int k = 0; k < ends; ++k)
      if (t.links[k].otherId != 0) emit(t.links[k].otherId, static_cast<uint32_t>(i * kEndSlots + k));
  });
  rollsOnTrack_ = Group(trackSlots_, rolls.size(), [&](size_t i, auto emit) {
    if (rolls[i].trackId != 0) emit(rolls[i].trackId, static_cast<uint32_t>(i));
  });
  trackIdDone_.assign(trackSlots_.size(), false);
}

void RecordRemover::BuildImmoIndex() {
  const auto& tracks = doc_.tracks;
  const auto& immos = doc_.immos;
  auto attachedId = [&](const GleisRec& t) -> uint16_t {
    return HasAttachedImmo(doc_, t) ? immos[static_cast<size_t>(t.attachedImmo)].id : uint16_t{0};
  };
  std::vector<uint16_t> ids;
  ids.reserve(immos.size());
  for (const ImmoRec& m : immos)
    if (m.id != 0) ids.push_back(m.id);
  for (const GleisRec& t : tracks)
    if (attachedId(t) != 0) ids.push_back(attachedId(t));
  immoSlots_.Build(std::move(ids));

  immosById_ = Group(immoSlots_, immos.size(), [&](size_t i, auto emit) {
    if (immos[i].id != 0) emit(immos[i].id, static_cast<uint32_t>(i));
  });
  attachedByImmoId_ = Group(immoSlots_, tracks.size(), [&](size_t i, auto emit) {
    if (const uint16_t id = attachedId(tracks[i]); id != 0) emit(id, static_cast<uint32_t>(i));
  });
  immoHead_.assign(immosById_.start.begin(), immosById_.start.end() - 1);
  immoDetached_.assign(immoSlots_.size(), false);
}

void RecordRemover::BuildRollIndex() {
  const auto& rolls = doc_.rolls;
  std::vector<uint16_t> ids;
  ids.reserve(rolls.size() * 3);
  for (const RollRec& r : rolls)
    for (uint16_t id : {r.id, r.frontId, r.rearId})
      if (id != 0) ids.push_back(id);
  rollSlots_.Build(std::move(ids));

  rollsById_ = Group(rollSlots_, rolls.size(), [&](size_t i, auto emit) {
    if (rolls[i].id != 0) emit(rolls[i].id, static_cast<uint32_t>(i));
  });
  rollHead_.assign(rollsById_.start.begin(), rollsById_.start.end() - 1);

  // An end coupled to nothing (id 0) never changes and belongs to no class.
  const size_t endCount = rolls.size() * 2;
  parent_.assign(endCount, kNone);
  liveNext_.assign(endCount, kNone);
  classValue_.assign(endCount, Coupling{});
  classNext_.assign(endCount, kNone);
  liveHead_.assign(endCount, kNone);
  classHead_.assign(rollSlots_.size(), kNone);
  for (uint32_t e = 0; e < endCount; ++e) {
    const RollRec& r = rolls[e / 2];
    const Coupling value = e % 2 == 0 ? Coupling{r.frontId, r.frontSide} : Coupling{r.rearId, r.rearSide};
    if (value.id == 0) continue;
    parent_[e] = e;
    classValue_[e] = value;
    const uint32_t root = AddToClassList(e);
    if (r.id != 0) {
      liveNext_[e] = liveHead_[root];
      liveHead_[root] = e;
    }
  }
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
  // Ids only ever change to 0, so the first entry that still has the id is the first
  // model in list order with it.
  uint32_t& pos = immoHead_[slot];
  const uint32_t stop = immosById_.start[slot + 1];
  while (pos < stop && doc_.immos[immosById_.items[pos]].id != id) ++pos;
  return pos < stop ? int64_t{immosById_.items[pos]} : -1;
}

int64_t RecordRemover::FirstRollWithId(uint16_t id) {
  if (!rollsIndexed_) {
    for (size_t i = 0; i < doc_.rolls.size(); ++i)
      if (doc_.rolls[i].id == id) return static_cast<int64_t>(i);
    return -1;
  }
  const uint32_t slot = rollSlots_(id);
  if (slot == kNone) return -1;
  uint32_t& pos = rollHead_[slot];
  const uint32_t stop = rollsById_.start[slot + 1];
  while (pos < stop && doc_.rolls[rollsById_.items[pos]].id != id) ++pos;
  return pos < stop ? int64_t{rollsById_.items[pos]} : -1;
}

void RecordRemover::DetachImmoId(uint16_t id) {
  if (!immosIndexed_) {
    for (GleisRec& t : doc_.tracks)
      if (HasAttachedImmo(doc_, t) && doc_.immos[static_cast<size_t>(t.attachedImmo)].id == id)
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
// Coupling classes

uint32_t RecordRemover::Find(uint32_t end) {
  while (parent_[end] != end) {
    parent_[end] = parent_[parent_[end]];
    end = parent_[end];
  }
  return end;
}

// Puts a class root into the list of the id its value names, or merges it into the class
// that already holds the same value there; returns the root of the class it is now in.
uint32_t RecordRemover::AddToClassList(uint32_t root) {
  const Coupling value = classValue_[root];
  const uint32_t slot = value.id == 0 ? kNone : rollSlots_(value.id);
  if (slot == kNone) return root;  // coupled to nothing: never changes again
  for (uint32_t other = classHead_[slot]; other != kNone; other = classNext_[other]) {
    if (classValue_[other].side != value.side) continue;
    parent_[root] = other;
    return other;
  }
  classNext_[root] = classHead_[slot];
  classHead_[slot] = root;
  return root;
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

void RecordRemover::Recouple(uint16_t id, Coupling front, Coupling rear) {
  // Coupled to the removed vehicle's side 1: now coupled to what was at its side 2.
  auto to = [&](uint8_t side) { return side == 1 ? rear : front; };
  if (!rollsIndexed_) {
    auto recouple = [&](uint16_t& otherId, uint8_t& otherSide) {
      const Coupling c = to(otherSide);
      otherId = c.id;
      otherSide = c.side;
    };
    for (RollRec& v : doc_.rolls) {
      if (v.frontId == id) recouple(v.frontId, v.frontSide);
      if (v.rearId == id) recouple(v.rearId, v.rearSide);
    }
    return;
  }
  const uint32_t slot = rollSlots_(id);
  if (slot == kNone) return;
  uint32_t root = classHead_[slot];
  classHead_[slot] = kNone;
  while (root != kNone) {
    const uint32_t nextRoot = classNext_[root];
    classNext_[root] = kNone;
    const Coupling value = to(classValue_[root].side);
    classValue_[root] = value;
    uint32_t end = liveHead_[root];
    liveHead_[root] = kNone;
    const uint32_t merged = AddToClassList(root);
    while (end != kNone) {
      const uint32_t nextEnd = liveNext_[end];
      // A vehicle deleted since drops out of the list; its end keeps following the class.
      if (doc_.rolls[end / 2].id != 0) {
        WriteEnd(end, value);
        liveNext_[end] = liveHead_[merged];
        liveHead_[merged] = end;
      }
      end = nextEnd;
    }
    root = nextRoot;
  }
}

void RecordRemover::WriteBackCouplings() {
  if (!rollsIndexed_) return;
  for (uint32_t e = 0; e < parent_.size(); ++e)
    if (parent_[e] != kNone && doc_.rolls[e / 2].id == 0) WriteEnd(e, classValue_[Find(e)]);
}

// ---------------------------------------------------------------------------------------
// The rules

void RecordRemover::RemoveImmo(uint16_t id) {
  if (id == 0) return;
  IndexImmos();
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
    // A live vehicle's couplings are always up to date in the document.
    RollRec& r = doc_.rolls[static_cast<size_t>(first)];
    front = {r.frontId, r.frontSide};
    rear = {r.rearId, r.rearSide};
    r.id = 0;
  }
  Recouple(id, front, rear);
}

void RecordRemover::RemoveTrack(uint16_t id) {
  if (id == 0) return;
  auto removeStanding = [&](RollRec& v) {
    if (v.id != 0) RemoveRoll(v.id);
  };
  // An element is deleted with the model it carries; an attachment to a model that is
  // already deleted is left as it is.
  auto removeElement = [&](GleisRec& t) {
    if (HasAttachedImmo(doc_, t)) RemoveImmo(doc_.immos[static_cast<size_t>(t.attachedImmo)].id);
    t.id = 0;
  };

  if (!IndexTracks()) {
    for (size_t v = 0; v < doc_.rolls.size(); ++v)
      if (doc_.rolls[v].trackId == id) removeStanding(doc_.rolls[v]);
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
  for (uint32_t v : rollsOnTrack_[slot]) removeStanding(doc_.rolls[v]);
  // Once done, no element or link can name the id again.
  if (trackIdDone_[slot]) return;
  trackIdDone_[slot] = true;
  for (uint32_t packed : linksTo_[slot]) doc_.tracks[packed / kEndSlots].links[packed % kEndSlots] = GleisLink{};
  for (uint32_t i : tracksById_[slot]) removeElement(doc_.tracks[i]);
}

void RemoveTracks(AnlageDoc& doc, std::span<const uint16_t> ids) {
  RecordRemover remover(doc, RemoverIndexing::kFromFirstRemoval);
  for (uint16_t id : ids) remover.RemoveTrack(id);
}

}  // namespace nahtstein
