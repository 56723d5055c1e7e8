#include "anlage/doc_ops.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

// ---------------------------------------------------------------------------------------
// Lookups and ids

std::optional<size_t> FindTrack(const AnlageDoc& doc, uint16_t id) {
  if (id == 0) return std::nullopt;
  for (size_t i = 0; i < doc.tracks.size(); ++i)
    if (doc.tracks[i].id == id) return i;
  return std::nullopt;
}

namespace {

int EndsOf(const GleisRec& t) { return std::clamp<int>(t.endCount, 0, kMaxEnds); }

bool ValidImmoIndex(const AnlageDoc& doc, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < doc.immos.size();
}

}  // namespace

void ResolveLinks(AnlageDoc& doc) {
  // First index per id, so that a repeated id resolves to its first element in array order.
  std::vector<int32_t> firstIndex(kMaxRecords + 1, kNoIndex);
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    int32_t& slot = firstIndex[doc.tracks[i].id];
    if (slot == kNoIndex) slot = static_cast<int32_t>(i);
  }
  for (auto& t : doc.tracks) {
    for (int k = 0; k < EndsOf(t); ++k) {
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
void ReserveMore(std::vector<Rec>& v, size_t n) {
  const size_t wanted = v.size() + n;
  if (wanted > v.capacity()) v.reserve(std::max(wanted, v.capacity() * 2));
}

}  // namespace

// The links and attachments are indices, which stay valid when the storage moves, so
// growth needs no re-linking.
void ReserveTracks(AnlageDoc& doc, size_t n) { ReserveMore(doc.tracks, n); }
void ReserveImmos(AnlageDoc& doc, size_t n) { ReserveMore(doc.immos, n); }
void ReserveRolls(AnlageDoc& doc, size_t n) { ReserveMore(doc.rolls, n); }

// ---------------------------------------------------------------------------------------
// Removal

void RemoveImmo(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;
  for (auto& t : doc.tracks)
    if (ValidImmoIndex(doc, t.attachedImmo) && doc.immos[t.attachedImmo].id == id) t.attachedImmo = kNoIndex;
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
    for (int k = 0; k < EndsOf(t); ++k) {
      GleisLink& l = t.links[k];
      if (l.otherId == id) l = GleisLink{};
    }
    if (t.id != id) continue;
    if (ValidImmoIndex(doc, t.attachedImmo)) {
      const uint16_t modelId = doc.immos[t.attachedImmo].id;
      if (modelId != 0 && std::find(modelIds.begin(), modelIds.end(), modelId) == modelIds.end())
        modelIds.push_back(modelId);
    }
    t.id = 0;
  }
  if (modelIds.empty()) return;
  const std::unordered_set<uint16_t> removeIds(modelIds.begin(), modelIds.end());
  for (auto& t : doc.tracks)
    if (ValidImmoIndex(doc, t.attachedImmo) && removeIds.contains(doc.immos[t.attachedImmo].id))
      t.attachedImmo = kNoIndex;
  std::unordered_set<uint16_t> pending = removeIds;
  for (auto& m : doc.immos) {
    if (pending.empty()) break;
    if (m.id != 0 && pending.erase(m.id) != 0) m.id = 0;
  }
}

// ---------------------------------------------------------------------------------------
// Duplicate placed models

namespace {

bool HasNaN(const Punkt3& d) { return std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z); }

// Bits of a component that is not NaN, with -0 taken as +0: two such floats compare equal
// exactly when these agree.
uint32_t ComparableBits(float f) { return f == 0.0f ? 0u : std::bit_cast<uint32_t>(f); }

// Position and name (ignoring ASCII case) of a placed model; the name is viewed in the
// record, whose names do not change while duplicates are removed.
struct PlaceKey {
  Pos3 pos;
  std::string_view name;
  bool operator==(const PlaceKey& o) const { return pos == o.pos && EqualsIgnoreAsciiCase(name, o.name); }
};

size_t Mix(size_t h, uint64_t v) { return (h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2))) * 0xFF51AFD7ED558CCDull; }

struct PlaceKeyHash {
  size_t operator()(const PlaceKey& k) const {
    size_t h = AsciiCaseInsensitiveHash()(k.name);
    h = Mix(h, (uint64_t(uint32_t(k.pos.x)) << 32) | uint32_t(k.pos.y));
    return Mix(h, uint32_t(k.pos.z));
  }
};

// A place and a direction without NaN.
struct BucketKey {
  PlaceKey place;
  uint32_t dir[3];
  bool operator==(const BucketKey& o) const {
    return dir[0] == o.dir[0] && dir[1] == o.dir[1] && dir[2] == o.dir[2] && place == o.place;
  }
};

struct BucketKeyHash {
  size_t operator()(const BucketKey& k) const {
    const size_t h = Mix(PlaceKeyHash()(k.place), (uint64_t(k.dir[0]) << 32) | k.dir[1]);
    return Mix(h, k.dir[2]);
  }
};

PlaceKey PlaceOf(const ImmoRec& m) { return {m.pos, m.name}; }

BucketKey BucketOf(const ImmoRec& m) {
  return {PlaceOf(m), {ComparableBits(m.dir.x), ComparableBits(m.dir.y), ComparableBits(m.dir.z)}};
}

// Indices in ascending order, consumed from the front as the outer index passes them.
struct IndexList {
  std::vector<uint32_t> items;
  size_t head = 0;

  void DropUpTo(uint32_t i) {
    while (head < items.size() && items[head] <= i) ++head;
  }
};

// The plain rule: for each live model i below outerEnd, in order, every live model j at
// or above max(i + 1, innerBegin), in order, that SameImmo matches is removed by its id
// (RemoveImmo: the first model with that id goes, which need not be j when ids repeat).
//
// Same result without comparing all pairs: candidates without NaN sit in buckets of equal
// position, name and direction, where every member matches every other. A NaN component
// matches any value, so when there are NaN directions the candidates are also grouped by
// position and name, and the NaN ones are compared one by one within their group; real
// layouts have none.
class DuplicateRemover {
 public:
  DuplicateRemover(AnlageDoc& doc, size_t outerEnd, size_t innerBegin)
      : doc_(doc), outerEnd_(std::min(outerEnd, doc.immos.size())), innerBegin_(innerBegin) {}

  void Run() {
    auto& immos = doc_.immos;
    if (innerBegin_ >= immos.size() || outerEnd_ == 0) return;
    originalIds_.reserve(immos.size());
    for (const auto& m : immos) originalIds_.push_back(m.id);
    BuildIdOrder();

    // Without NaN every candidate of i is in its bucket; the groups are only needed for
    // NaN directions.
    for (size_t k = 0; k < immos.size() && !anyNaN_; ++k)
      anyNaN_ = (k < outerEnd_ || k >= innerBegin_) && immos[k].id != 0 && HasNaN(immos[k].dir);
    const size_t candidates = immos.size() - innerBegin_;
    bucketIndex_.reserve(candidates);
    if (anyNaN_) groupIndex_.reserve(candidates);
    for (uint32_t j = static_cast<uint32_t>(innerBegin_); j < immos.size(); ++j) {
      if (immos[j].id == 0) continue;
      const ImmoRec& m = immos[j];
      const bool nan = HasNaN(m.dir);
      if (anyNaN_) {
        auto [g, newGroup] = groupIndex_.try_emplace(PlaceOf(m), groups_.size());
        if (newGroup) groups_.emplace_back();
        Group& group = groups_[g->second];
        group.all.items.push_back(j);
        if (nan) group.nan.items.push_back(j);
      }
      if (!nan) {
        auto [b, newBucket] = bucketIndex_.try_emplace(BucketOf(m), buckets_.size());
        if (newBucket) buckets_.emplace_back();
        buckets_[b->second].items.push_back(j);
      }
    }

    IndexList none;
    for (uint32_t i = 0; i < outerEnd_; ++i) {
      if (immos[i].id == 0) continue;
      Group* group = nullptr;
      if (anyNaN_) {
        auto g = groupIndex_.find(PlaceOf(immos[i]));
        if (g == groupIndex_.end()) continue;
        group = &groups_[g->second];
      }
      if (HasNaN(immos[i].dir)) {
        ScanCompared(i, group->all);
        continue;
      }
      auto b = bucketIndex_.find(BucketOf(immos[i]));
      if (b != bucketIndex_.end())
        ScanMerged(i, buckets_[b->second], group ? group->nan : none);
      else if (group)
        ScanCompared(i, group->nan);
    }
    ClearAttachments();
  }

 private:
  struct Group {
    IndexList all;  // every candidate of this position and name
    IndexList nan;  // those with a NaN in their direction
  };

  bool Live(uint32_t j) const { return doc_.immos[j].id != 0; }
  bool Matches(uint32_t i, uint32_t j) const { return SameDir(doc_.immos[i].dir, doc_.immos[j].dir); }

  // Candidates in a list that must be compared with i, in ascending order.
  void ScanCompared(uint32_t i, IndexList& list) {
    list.DropUpTo(i);
    size_t keep = list.head;
    for (size_t k = list.head; k < list.items.size(); ++k) {
      const uint32_t j = list.items[k];
      if (!Live(j)) continue;
      if (Matches(i, j)) RemoveById(doc_.immos[j].id);
      if (Live(j)) list.items[keep++] = j;
    }
    list.items.resize(keep);
  }

  // The bucket of i (all match) merged with the NaN list of its group (compared), so that
  // the removals happen in ascending order of j as in the plain rule.
  void ScanMerged(uint32_t i, IndexList& bucket, IndexList& nan) {
    bucket.DropUpTo(i);
    nan.DropUpTo(i);
    size_t a = bucket.head, keepA = bucket.head;
    size_t b = nan.head, keepB = nan.head;
    while (a < bucket.items.size() || b < nan.items.size()) {
      const bool fromBucket =
          b >= nan.items.size() || (a < bucket.items.size() && bucket.items[a] < nan.items[b]);
      const uint32_t j = fromBucket ? bucket.items[a++] : nan.items[b++];
      if (!Live(j)) continue;
      if (fromBucket || Matches(i, j)) RemoveById(doc_.immos[j].id);
      if (!Live(j)) continue;
      if (fromBucket)
        bucket.items[keepA++] = j;
      else
        nan.items[keepB++] = j;
    }
    bucket.items.resize(keepA);
    nan.items.resize(keepB);
  }

  // All model indices ordered by id, then index, for "the first model with this id".
  void BuildIdOrder() {
    idStart_.assign(kMaxRecords + 2, 0);
    for (uint16_t id : originalIds_) ++idStart_[id + 1];
    for (size_t k = 1; k < idStart_.size(); ++k) idStart_[k] += idStart_[k - 1];
    idHead_.assign(idStart_.begin(), idStart_.end() - 1);
    byId_.resize(originalIds_.size());
    std::vector<uint32_t> fill(idHead_);
    for (uint32_t k = 0; k < originalIds_.size(); ++k) byId_[fill[originalIds_[k]]++] = k;
  }

  void RemoveById(uint16_t id) {
    removedIds_.insert(id);
    uint32_t& head = idHead_[id];
    while (head < idStart_[id + 1] && doc_.immos[byId_[head]].id == 0) ++head;
    if (head < idStart_[id + 1]) doc_.immos[byId_[head++]].id = 0;
  }

  // RemoveImmo clears every attachment to a model of the removed id, the models that
  // stayed included.
  void ClearAttachments() {
    if (removedIds_.empty()) return;
    for (auto& t : doc_.tracks) {
      if (ValidImmoIndex(doc_, t.attachedImmo) && removedIds_.contains(originalIds_[t.attachedImmo]))
        t.attachedImmo = kNoIndex;
    }
  }

  AnlageDoc& doc_;
  size_t outerEnd_;
  size_t innerBegin_;
  std::vector<uint16_t> originalIds_;
  std::vector<uint32_t> idStart_, idHead_, byId_;
  std::unordered_set<uint16_t> removedIds_;
  bool anyNaN_ = false;
  std::unordered_map<PlaceKey, size_t, PlaceKeyHash> groupIndex_;
  std::unordered_map<BucketKey, size_t, BucketKeyHash> bucketIndex_;
  std::vector<Group> groups_;
  std::vector<IndexList> buckets_;
};

}  // namespace

void RemoveDuplicateImmos(AnlageDoc& doc) { DuplicateRemover(doc, doc.immos.size(), 0).Run(); }

void RemoveDuplicateImmosAfter(AnlageDoc& doc, size_t n) { DuplicateRemover(doc, n, n).Run(); }

// ---------------------------------------------------------------------------------------
// Unique vehicle names

namespace {

inline constexpr size_t kMaxRenamedLength = 250;  // room for "_999" in a short string
inline constexpr int kLastSuffix = 999;

// The name without a trailing "_" followed by digits only (or by nothing).
std::string_view NameStem(std::string_view name) {
  const size_t us = name.rfind('_');
  if (us == std::string_view::npos) return name;
  const std::string_view tail = name.substr(us + 1);
  const bool digits = std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? name.substr(0, us) : name;
}

}  // namespace

bool MakeRollNamesUnique(AnlageDoc& doc, Messages& messages) {
  auto& rolls = doc.rolls;
  if (rolls.size() < 2) return true;
  // Renaming only ever adds a name to the list (the old name stays with the earlier
  // vehicle that it repeated), so the set of all names only grows, and the smallest free
  // suffix of a stem never goes down: it is remembered per stem.
  std::unordered_set<std::string> allNames, earlierNames;
  std::unordered_map<std::string, int> nextSuffix;
  allNames.reserve(rolls.size() * 2);
  earlierNames.reserve(rolls.size());
  for (const auto& r : rolls) allNames.insert(AsciiLowerCopy(r.name));
  earlierNames.insert(AsciiLowerCopy(rolls[0].name));

  for (size_t j = 1; j < rolls.size(); ++j) {
    std::string& name = rolls[j].name;
    std::string lower = AsciiLowerCopy(name);
    if (!earlierNames.contains(lower)) {
      earlierNames.insert(std::move(lower));
      continue;
    }
    if (name.size() > kMaxRenamedLength) {
      messages.Warn(fmt::format("Name zu lang: {}!\n", Cp1252ToUtf8(name)));
      return false;
    }
    const std::string stem(NameStem(name));
    int& k = nextSuffix.try_emplace(AsciiLowerCopy(stem), 2).first->second;
    bool renamed = false;
    for (; k <= kLastSuffix && !renamed; ++k) {
      std::string candidate = fmt::format("{}_{}", stem, k);
      std::string candidateLower = AsciiLowerCopy(candidate);
      if (allNames.contains(candidateLower)) continue;
      name = std::move(candidate);
      allNames.insert(candidateLower);
      earlierNames.insert(std::move(candidateLower));
      renamed = true;
    }
    if (!renamed) {
      messages.Warn("Interner Fehler 2013!\n");
      return false;
    }
  }
  return true;
}

}  // namespace nahtstein
