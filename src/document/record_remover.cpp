#include "document/record_remover.h"

#include "document/anlage_doc.h"

namespace nahtstein {

namespace {

constexpr size_t kIdCount = 65536;
constexpr uint32_t kEndSlots = 32;  // > kMaxEnds, for packing (track, end) into one number

}  // namespace

template <class KeyOf>
RecordRemover::Groups RecordRemover::Group(size_t count, KeyOf keyOf) {
  // Counting sort by key; keyOf(i, emit) calls emit(key, item) for each item of record i.
  Groups g;
  g.start.assign(kIdCount + 1, 0);
  for (size_t i = 0; i < count; ++i) keyOf(i, [&](uint16_t key, uint32_t) { ++g.start[key + 1]; });
  for (size_t k = 0; k < kIdCount; ++k) g.start[k + 1] += g.start[k];
  g.items.resize(g.start[kIdCount]);
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < count; ++i) keyOf(i, [&](uint16_t key, uint32_t item) { g.items[fill[key]++] = item; });
  return g;
}

RecordRemover::RecordRemover(AnlageDoc& doc) : doc_(doc) {
  const auto& tracks = doc.tracks;
  const auto& immos = doc.immos;
  const auto& rolls = doc.rolls;
  tracksById_ = Group(tracks.size(), [&](size_t i, auto emit) {
    if (tracks[i].id != 0) emit(tracks[i].id, static_cast<uint32_t>(i));
  });
  linksTo_ = Group(tracks.size(), [&](size_t i, auto emit) {
    const GleisRec& t = tracks[i];
    const int ends = LinkedEndCount(t);
    for (int k = 0; k < ends; ++k)
      if (t.links[k].otherId != 0) emit(t.links[k].otherId, static_cast<uint32_t>(i * kEndSlots + k));
  });
  immosById_ = Group(immos.size(), [&](size_t i, auto emit) {
    if (immos[i].id != 0) emit(immos[i].id, static_cast<uint32_t>(i));
  });
  attachedByImmoId_ = Group(tracks.size(), [&](size_t i, auto emit) {
    if (HasAttachedImmo(doc, tracks[i]))
      emit(immos[static_cast<size_t>(tracks[i].attachedImmo)].id, static_cast<uint32_t>(i));
  });
  rollsById_ = Group(rolls.size(), [&](size_t i, auto emit) {
    if (rolls[i].id != 0) emit(rolls[i].id, static_cast<uint32_t>(i));
  });
  rollsOnTrack_ = Group(rolls.size(), [&](size_t i, auto emit) { emit(rolls[i].trackId, static_cast<uint32_t>(i)); });
  immoHead_.assign(immosById_.start.begin(), immosById_.start.end() - 1);
  rollHead_.assign(rollsById_.start.begin(), rollsById_.start.end() - 1);
  trackIdDone_.assign(kIdCount, false);
  immoDetached_.assign(kIdCount, false);

  frontHead_.assign(kIdCount, -1);
  rearHead_.assign(kIdCount, -1);
  frontNext_.assign(rolls.size(), -1);
  rearNext_.assign(rolls.size(), -1);
  for (size_t i = rolls.size(); i-- > 0;) {
    frontNext_[i] = frontHead_[rolls[i].frontId];
    frontHead_[rolls[i].frontId] = static_cast<int32_t>(i);
    rearNext_[i] = rearHead_[rolls[i].rearId];
    rearHead_[rolls[i].rearId] = static_cast<int32_t>(i);
  }
}

int64_t RecordRemover::FirstImmoWithId(uint16_t id) {
  uint32_t& pos = immoHead_[id];
  const uint32_t stop = immosById_.start[id + 1u];
  while (pos < stop && doc_.immos[immosById_.items[pos]].id != id) ++pos;
  return pos < stop ? int64_t{immosById_.items[pos]} : -1;
}

int64_t RecordRemover::FirstRollWithId(uint16_t id) {
  uint32_t& pos = rollHead_[id];
  const uint32_t stop = rollsById_.start[id + 1u];
  while (pos < stop && doc_.rolls[rollsById_.items[pos]].id != id) ++pos;
  return pos < stop ? int64_t{rollsById_.items[pos]} : -1;
}

void RecordRemover::RemoveImmo(uint16_t id) {
  if (id == 0) return;
  if (!immoDetached_[id]) {
    immoDetached_[id] = true;
    for (uint32_t t : attachedByImmoId_[id]) doc_.tracks[t].attachedImmo = kNoIndex;
  }
  const int64_t first = FirstImmoWithId(id);
  if (first >= 0) doc_.immos[static_cast<size_t>(first)].id = 0;
}

void RecordRemover::RemoveTrack(uint16_t id) {
  if (id == 0) return;
  for (uint32_t v : rollsOnTrack_[id]) {
    const uint16_t vehicleId = doc_.rolls[v].id;
    if (vehicleId != 0) RemoveRoll(vehicleId);
  }
  if (trackIdDone_[id]) return;
  trackIdDone_[id] = true;
  for (uint32_t packed : linksTo_[id]) {
    GleisLink& l = doc_.tracks[packed / kEndSlots].links[packed % kEndSlots];
    l.otherId = 0;
    l.otherEnd = 0;
    l.other = kNoIndex;
  }
  for (uint32_t i : tracksById_[id]) {
    GleisRec& t = doc_.tracks[i];
    // An attachment to a model that is already deleted is left as it is.
    if (HasAttachedImmo(doc_, t)) RemoveImmo(doc_.immos[static_cast<size_t>(t.attachedImmo)].id);
    t.id = 0;
  }
}

void RecordRemover::MoveCouplings(std::vector<int32_t>& head, std::vector<int32_t>& next, uint16_t id, bool front,
                                  uint16_t frontId, uint8_t frontSide, uint16_t rearId, uint8_t rearSide) {
  int32_t v = head[id];
  head[id] = -1;
  while (v >= 0) {
    const int32_t following = next[static_cast<size_t>(v)];
    RollRec& r = doc_.rolls[static_cast<size_t>(v)];
    if (r.id == 0) {
      // A deleted vehicle drops out: nothing reads its couplings any more, and carrying
      // them along would make removing a long train quadratic.
      v = following;
      continue;
    }
    uint16_t& otherId = front ? r.frontId : r.rearId;
    uint8_t& otherSide = front ? r.frontSide : r.rearSide;
    // Coupled to the removed vehicle's side 1: now coupled to what was at its side 2.
    if (otherSide == 1) {
      otherId = rearId;
      otherSide = rearSide;
    } else {
      otherId = frontId;
      otherSide = frontSide;
    }
    next[static_cast<size_t>(v)] = head[otherId];
    head[otherId] = v;
    v = following;
  }
}

void RecordRemover::RemoveRoll(uint16_t id) {
  if (id == 0) return;
  uint16_t frontId = 0, rearId = 0;
  uint8_t frontSide = 0, rearSide = 0;
  const int64_t first = FirstRollWithId(id);
  if (first >= 0) {
    RollRec& r = doc_.rolls[static_cast<size_t>(first)];
    frontId = r.frontId;
    frontSide = r.frontSide;
    rearId = r.rearId;
    rearSide = r.rearSide;
    r.id = 0;
  }
  MoveCouplings(frontHead_, frontNext_, id, true, frontId, frontSide, rearId, rearSide);
  MoveCouplings(rearHead_, rearNext_, id, false, frontId, frontSide, rearId, rearSide);
}

void RemoveTracks(AnlageDoc& doc, std::span<const uint16_t> ids) {
  RecordRemover remover(doc);
  for (uint16_t id : ids) remover.RemoveTrack(id);
}

}  // namespace nahtstein
