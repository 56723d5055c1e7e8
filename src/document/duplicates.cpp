#include "document/duplicates.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/anlage_doc.h"
#include "support/hash.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// Position and name (ignoring ASCII case) of a placed model; the name is viewed in the
// record, whose names do not change while duplicates are removed.
struct PlaceKey {
  Pos3 pos;
  std::string_view name;
  bool operator==(const PlaceKey& o) const { return pos == o.pos && EqualsIgnoreAsciiCase(name, o.name); }
};

struct PlaceKeyHash {
  size_t operator()(const PlaceKey& k) const {
    const uint64_t h =
        HashWord(AsciiCaseInsensitiveHash()(k.name), (uint64_t(uint32_t(k.pos.x)) << 32) | uint32_t(k.pos.y));
    return static_cast<size_t>(HashWord(h, uint32_t(k.pos.z)));
  }
};

// A place, the NaN pattern of the candidates filed under it, the components compared and
// their bits (0 for the others).
struct BucketKey {
  PlaceKey place;
  unsigned pattern, compared;
  std::array<uint32_t, 3> dir;
  bool operator==(const BucketKey& o) const {
    return pattern == o.pattern && compared == o.compared && dir == o.dir && place == o.place;
  }
};

struct BucketKeyHash {
  size_t operator()(const BucketKey& k) const {
    const uint64_t h = HashWord(PlaceKeyHash()(k.place), (uint64_t(k.dir[0]) << 32) | k.dir[1]);
    return static_cast<size_t>(HashWord(h, (uint64_t(k.dir[2]) << 8) | (k.pattern << 4) | k.compared));
  }
};

PlaceKey PlaceOf(const ImmoRec& m) { return {m.pos, m.name}; }

BucketKey BucketOf(const ImmoRec& m, unsigned pattern, unsigned compared) {
  return {PlaceOf(m), pattern, compared, ComparedBits(m.dir, compared)};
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
// Same result without comparing all pairs. A NaN component matches any value, so two
// directions match when they agree in the components that are NaN in neither. Candidates
// are filed by place and name, by which of their components are NaN (the pattern), by the
// components that an outer model of some pattern compares with them, and by those
// components' bits. Every member of such a bucket matches every outer model that looks it
// up, and an outer model finds all its candidates in at most eight buckets, one per
// pattern; these are merged so that the removals happen in ascending order of j.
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

    // The NaN patterns of the outer models decide which components are compared.
    unsigned outerPatterns = 0;  // bit p: some outer model has pattern p
    for (size_t i = 0; i < outerEnd_; ++i)
      if (immos[i].id != 0) outerPatterns |= 1u << NaNPattern(immos[i].dir);
    bucketIndex_.reserve(immos.size() - innerBegin_);
    for (uint32_t j = static_cast<uint32_t>(innerBegin_); j < immos.size(); ++j) {
      if (immos[j].id == 0) continue;
      const unsigned pattern = NaNPattern(immos[j].dir);
      candidatePatterns_ |= 1u << pattern;
      unsigned filed = 0;  // bit c: already filed for compared set c
      for (unsigned outer = 0; outer < 8; ++outer) {
        if (!(outerPatterns & (1u << outer))) continue;
        const unsigned compared = 7u & ~(pattern | outer);
        if (filed & (1u << compared)) continue;
        filed |= 1u << compared;
        auto [b, added] = bucketIndex_.try_emplace(BucketOf(immos[j], pattern, compared), buckets_.size());
        if (added) buckets_.emplace_back();
        buckets_[b->second].items.push_back(j);
      }
    }

    for (uint32_t i = 0; i < outerEnd_; ++i) {
      if (immos[i].id == 0) continue;
      const unsigned outer = NaNPattern(immos[i].dir);
      std::array<IndexList*, 8> lists{};
      size_t n = 0;
      for (unsigned pattern = 0; pattern < 8; ++pattern) {
        if (!(candidatePatterns_ & (1u << pattern))) continue;
        const auto b = bucketIndex_.find(BucketOf(immos[i], pattern, 7u & ~(pattern | outer)));
        if (b != bucketIndex_.end()) lists[n++] = &buckets_[b->second];
      }
      RemoveMerged(i, std::span(lists.data(), n));
    }
    ClearAttachments();
  }

 private:
  bool Live(uint32_t j) const { return doc_.immos[j].id != 0; }

  // The candidates of i above it, from lists that all match i, in ascending order; those
  // that stay (their id went to another model) are kept for later outer models.
  void RemoveMerged(uint32_t i, std::span<IndexList*> lists) {
    std::array<size_t, 8> read{}, write{};
    for (size_t k = 0; k < lists.size(); ++k) {
      lists[k]->DropUpTo(i);
      read[k] = write[k] = lists[k]->head;
    }
    for (;;) {
      size_t pick = lists.size();
      for (size_t k = 0; k < lists.size(); ++k)
        if (read[k] < lists[k]->items.size() &&
            (pick == lists.size() || lists[k]->items[read[k]] < lists[pick]->items[read[pick]]))
          pick = k;
      if (pick == lists.size()) break;
      const uint32_t j = lists[pick]->items[read[pick]++];
      if (!Live(j)) continue;
      RemoveById(doc_.immos[j].id);
      if (Live(j)) lists[pick]->items[write[pick]++] = j;
    }
    for (size_t k = 0; k < lists.size(); ++k) lists[k]->items.resize(write[k]);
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
  unsigned candidatePatterns_ = 0;
  std::unordered_map<BucketKey, size_t, BucketKeyHash> bucketIndex_;
  std::vector<IndexList> buckets_;
};

}  // namespace

void RemoveDuplicateImmos(AnlageDoc& doc) { DuplicateRemover(doc, doc.immos.size(), 0).Run(); }

void RemoveDuplicateImmosAfter(AnlageDoc& doc, size_t n) { DuplicateRemover(doc, n, n).Run(); }

}  // namespace nahtstein
