#include "document/duplicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/anlage_doc.h"
#include "support/text.h"

namespace nahtstein {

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

size_t Mix(size_t h, uint64_t v) {
  return (h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2))) * 0xFF51AFD7ED558CCDull;
}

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
      const bool fromBucket = b >= nan.items.size() || (a < bucket.items.size() && bucket.items[a] < nan.items[b]);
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
      if (HasAttachedImmo(doc_, t) && removedIds_.contains(originalIds_[t.attachedImmo])) t.attachedImmo = kNoIndex;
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

}  // namespace nahtstein
