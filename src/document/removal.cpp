#include "document/removal.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/anlage_doc.h"

namespace nahtstein {

void RemoveImmo(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;
  for (auto& t : doc.tracks)
    if (HasAttachedImmo(doc, t) && doc.immos[t.attachedImmo].id == id) t.attachedImmo = kNoIndex;
  for (auto& m : doc.immos) {
    if (m.id == id) {
      m.id = 0;
      return;
    }
  }
}

namespace {

struct Coupling {
  uint16_t id = 0;
  uint8_t side = 0;
};

// A vehicle coupled to side 1 of the removed one is coupled to what was at its side 2,
// and the reverse.
void Recouple(uint16_t& otherId, uint8_t& otherSide, const Coupling& front, const Coupling& rear) {
  const Coupling& to = otherSide == 1 ? rear : front;
  otherId = to.id;
  otherSide = to.side;
}

// Removes several vehicles one after another, as repeated RemoveRoll calls would, with an
// index from ids and couplings to vehicles instead of a scan per removal.
class RollRemover {
 public:
  explicit RollRemover(std::vector<RollRec>& rolls) : rolls_(rolls) {
    for (uint32_t i = 0; i < rolls_.size(); ++i) {
      const RollRec& r = rolls_[i];
      if (r.id != 0) byId_[r.id].push_back(i);
      if (r.frontId != 0) byFront_[r.frontId].push_back(i);
      if (r.rearId != 0) byRear_[r.rearId].push_back(i);
    }
  }

  void Remove(uint16_t id) {
    if (id == 0) return;
    Coupling front, rear;
    if (auto it = byId_.find(id); it != byId_.end()) {
      // Ids only ever change to 0, so the first entry that still has the id is the
      // first vehicle in array order with it.
      auto& list = it->second;
      auto live = std::find_if(list.begin(), list.end(), [&](uint32_t i) { return rolls_[i].id == id; });
      if (live != list.end()) {
        RollRec& r = rolls_[*live];
        front = {r.frontId, r.frontSide};
        rear = {r.rearId, r.rearSide};
        r.id = 0;
        list.erase(list.begin(), live + 1);
      }
    }
    // Every list holds exactly the vehicles whose coupling currently names its key.
    if (auto node = byFront_.extract(id)) {
      for (uint32_t i : node.mapped()) {
        RollRec& v = rolls_[i];
        Recouple(v.frontId, v.frontSide, front, rear);
        if (v.frontId != 0) byFront_[v.frontId].push_back(i);
      }
    }
    if (auto node = byRear_.extract(id)) {
      for (uint32_t i : node.mapped()) {
        RollRec& v = rolls_[i];
        Recouple(v.rearId, v.rearSide, front, rear);
        if (v.rearId != 0) byRear_[v.rearId].push_back(i);
      }
    }
  }

 private:
  std::vector<RollRec>& rolls_;
  std::unordered_map<uint16_t, std::vector<uint32_t>> byId_, byFront_, byRear_;
};

}  // namespace

void RemoveRoll(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;
  Coupling front, rear;
  for (auto& r : doc.rolls) {
    if (r.id == id) {
      front = {r.frontId, r.frontSide};
      rear = {r.rearId, r.rearSide};
      r.id = 0;
      break;
    }
  }
  for (auto& v : doc.rolls) {
    if (v.frontId == id) Recouple(v.frontId, v.frontSide, front, rear);
    if (v.rearId == id) Recouple(v.rearId, v.rearSide, front, rear);
  }
}

void RemoveTrack(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;

  std::vector<size_t> standing;
  for (size_t i = 0; i < doc.rolls.size(); ++i)
    if (doc.rolls[i].trackId == id) standing.push_back(i);
  if (standing.size() == 1) {
    RemoveRoll(doc, doc.rolls[standing[0]].id);
  } else if (!standing.empty()) {
    RollRemover remover(doc.rolls);
    for (size_t i : standing) remover.Remove(doc.rolls[i].id);
  }

  // Removing an element's model clears every attachment to a model of that id and deletes
  // the first model with it; the ids to remove are gathered first and applied in one pass
  // each, which gives the same result even when ids repeat.
  std::vector<uint16_t> modelIds;
  for (auto& t : doc.tracks) {
    for (int k = 0; k < LinkedEndCount(t); ++k) {
      GleisLink& l = t.links[k];
      if (l.otherId == id) l = GleisLink{};
    }
    if (t.id != id) continue;
    if (HasAttachedImmo(doc, t)) {
      const uint16_t modelId = doc.immos[t.attachedImmo].id;
      if (modelId != 0 && std::find(modelIds.begin(), modelIds.end(), modelId) == modelIds.end())
        modelIds.push_back(modelId);
    }
    t.id = 0;
  }
  if (modelIds.empty()) return;
  const std::unordered_set<uint16_t> removeIds(modelIds.begin(), modelIds.end());
  for (auto& t : doc.tracks)
    if (HasAttachedImmo(doc, t) && removeIds.contains(doc.immos[t.attachedImmo].id)) t.attachedImmo = kNoIndex;
  std::unordered_set<uint16_t> pending = removeIds;
  for (auto& m : doc.immos) {
    if (pending.empty()) break;
    if (m.id != 0 && pending.erase(m.id) != 0) m.id = 0;
  }
}

}  // namespace nahtstein
