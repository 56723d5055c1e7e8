#include "pages/change_report.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "format/byte_stream.h"
#include "support/backup.h"
#include "support/hash.h"
#include "support/large_blocks.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

enum Kind { kTracks, kImmos, kRolls, kCameras, kKinds };

// Per record: its id, its place and two checksums of its file form, one over all of it
// and one without the references to its neighbours (track links, couplings), which change
// when a neighbour is deleted or added.
struct RecordStamp {
  uint16_t id = 0;
  bool placed = false;  // pos is meaningful (not for vehicles)
  Pos3 pos;
  uint64_t own = 0;
  uint64_t full = 0;
  // A placed model's checksum without its place: a model that was also turned or renamed
  // was not only moved. 0 for the other kinds.
  uint64_t unplaced = 0;
};
using StampList = RecordList<RecordStamp>;

// One writer for all records, emptied after each: a fresh one per record would clear a
// page of memory for every record.
class RecordHasher {
 public:
  template <typename Rec, typename Write>
  uint64_t operator()(Rec& rec, Write write) {
    w_.Clear();
    write(rec, w_);
    return StampOfBytes(w_.view()).hash;
  }
  // Scratch records to write changed copies from, reused so that their parts keep their room.
  GleisRec track;
  ImmoRec immo;
  RollRec roll;

 private:
  ByteWriter w_{4096};
};

RecordStamp TrackStamp(const GleisRec& t, RecordHasher& hashOf) {
  RecordStamp r{t.id, true, t.startPos, 0, 0};
  GleisRec& copy = hashOf.track;
  CopyTrack(copy, t);
  copy.links.Clear();
  r.own = hashOf(copy, WriteGleis);
  r.full = r.own;
  // The ends the file form holds.
  for (int k = 0; k < LinkedEndCount(t); ++k) {
    const GleisLink& l = t.links[static_cast<size_t>(k)];
    r.full = HashWord(r.full, uint64_t{l.otherId} | uint64_t{l.otherEnd} << 16);
  }
  return r;
}

RecordStamp ImmoStamp(const ImmoRec& m, RecordHasher& hashOf) {
  RecordStamp r{m.id, true, m.pos, 0, 0};
  ImmoRec& unplaced = hashOf.immo;
  unplaced = m;
  unplaced.pos = {};
  r.unplaced = hashOf(unplaced, [](const ImmoRec& x, ByteWriter& w) { WriteImmo(x, w); });
  r.full = r.own =
      HashWord(HashWord(HashWord(r.unplaced, std::bit_cast<uint32_t>(m.pos.x)), std::bit_cast<uint32_t>(m.pos.y)),
               std::bit_cast<uint32_t>(m.pos.z));
  return r;
}

// A vehicle's stamp without its placement, which the file holds far behind the vehicle:
// own is the record without its couplings, full the couplings alone until
// WithPlacement.
RecordStamp RollStampWithoutPlacement(const RollRec& v, RecordHasher& hashOf) {
  RecordStamp r{v.id, false, {}, 0, 0};
  RollRec& own = hashOf.roll;
  own = v;
  own.frontId = own.rearId = 0;
  own.frontSide = own.rearSide = 0;
  own.fileBits.frontId = own.fileBits.rearId = 0;
  r.own = hashOf(own, WriteRoll);
  r.full = HashWord(HashWord(0, uint64_t{v.frontId} | uint64_t{v.frontSide} << 16),
                    uint64_t{v.rearId} | uint64_t{v.rearSide} << 16);
  return r;
}

void WithPlacement(RecordStamp& r, const RollRec& placement) {
  r.own = HashWord(r.own, uint64_t{std::bit_cast<uint32_t>(placement.trackPos)} | uint64_t{placement.placeFlag} << 32 |
                              uint64_t{placement.trackId} << 40);
  r.full = HashWord(r.own, r.full);
}

RecordStamp RollStamp(const RollRec& v, RecordHasher& hashOf) {
  RecordStamp r = RollStampWithoutPlacement(v, hashOf);
  WithPlacement(r, v);
  return r;
}

RecordStamp CameraStamp(size_t i, const KameraRec& c, RecordHasher& hashOf) {
  RecordStamp r{static_cast<uint16_t>(i + 1), true, c.pos, 0, 0};
  r.full = r.own = hashOf(c, [](const KameraRec& x, ByteWriter& w) { WriteKamera(x, w); });
  return r;
}

uint64_t PropsStamp(const AnlageProps& props, RecordHasher& hashOf) {
  return hashOf(props, [](const AnlageProps& p, ByteWriter& w) { WriteProps(p, w); });
}

// The number of records of one kind, deleted ones included.
size_t RecordCount(const AnlageDoc& doc, Kind kind) {
  switch (kind) {
    case kTracks:
      return doc.tracks.size();
    case kImmos:
      return doc.immos.size();
    case kRolls:
      return doc.rolls.size();
    default:
      return doc.cameras.size();
  }
}

// The stamp of record i of one kind; none when it is deleted.
std::optional<RecordStamp> StampAt(const AnlageDoc& doc, Kind kind, size_t i, RecordHasher& hashOf) {
  switch (kind) {
    case kTracks:
      if (doc.tracks[i].id == 0) return std::nullopt;
      return TrackStamp(doc.tracks[i], hashOf);
    case kImmos:
      if (doc.immos[i].id == 0) return std::nullopt;
      return ImmoStamp(doc.immos[i], hashOf);
    case kRolls:
      if (doc.rolls[i].id == 0) return std::nullopt;
      return RollStamp(doc.rolls[i], hashOf);
    default:
      return CameraStamp(i, doc.cameras[i], hashOf);
  }
}

// Whether the live records of one kind come in order of id (equal ids side by side).
bool InIdOrder(const AnlageDoc& doc, Kind kind) {
  const auto ordered = [](const auto& records) {
    uint16_t last = 0;
    for (const auto& r : records) {
      if (r.id == 0) continue;
      if (r.id < last) return false;
      last = r.id;
    }
    return true;
  };
  switch (kind) {
    case kTracks:
      return ordered(doc.tracks);
    case kImmos:
      return ordered(doc.immos);
    case kRolls:
      return ordered(doc.rolls);
    default:
      return true;  // numbered by their place
  }
}

void SortById(StampList& v) {
  // Records are nearly always in id order already; sorting would still take a buffer.
  const auto byId = [](const RecordStamp& a, const RecordStamp& b) { return a.id < b.id; };
  if (std::is_sorted(v.begin(), v.end(), byId)) return;
  std::stable_sort(v.begin(), v.end(), byId);
}

// The live records of one kind of the document, sorted by id.
StampList SortedStamps(const AnlageDoc& doc, Kind kind, RecordHasher& hashOf) {
  StampList out;
  out.reserve(RecordCount(doc, kind));
  for (size_t i = 0; i < RecordCount(doc, kind); ++i)
    if (auto r = StampAt(doc, kind, i, hashOf)) out.push_back(*r);
  SortById(out);
  return out;
}

// Stamps of one kind in id order, one at a time: from a sorted list, or made from a
// document whose records of that kind are in id order as they are needed.
class StampSource {
 public:
  explicit StampSource(StampList sorted) : list_(std::move(sorted)) {}
  StampSource(const AnlageDoc& doc, Kind kind, RecordHasher& hashOf) : doc_(&doc), kind_(kind), hashOf_(&hashOf) {}

  const RecordStamp* Peek() {
    if (!doc_) return i_ < list_.size() ? &list_[i_] : nullptr;
    while (!next_ && i_ < RecordCount(*doc_, kind_)) next_ = StampAt(*doc_, kind_, i_++, *hashOf_);
    return next_ ? &*next_ : nullptr;
  }
  void Pop() {
    if (doc_)
      next_.reset();
    else
      ++i_;
  }

 private:
  StampList list_;
  const AnlageDoc* doc_ = nullptr;
  Kind kind_ = kTracks;
  RecordHasher* hashOf_ = nullptr;
  std::optional<RecordStamp> next_;
  size_t i_ = 0;
};

// The stamps of one kind of the document in id order: the document's own order where it
// is one.
StampSource InOrder(const AnlageDoc& doc, Kind kind, RecordHasher& hashOf) {
  if (InIdOrder(doc, kind)) return {doc, kind, hashOf};
  return StampSource(SortedStamps(doc, kind, hashOf));
}

struct KindCount {
  size_t added = 0, removed = 0, changed = 0, relinked = 0;
};

// The shift shared by every changed record, while there is one.
struct CommonShift {
  std::optional<std::array<int64_t, 3>> shift;
  bool uniform = true;
  void Add(const RecordStamp& a, const RecordStamp& b) {
    const std::array<int64_t, 3> d{int64_t{b.pos.x} - a.pos.x, int64_t{b.pos.y} - a.pos.y, int64_t{b.pos.z} - a.pos.z};
    if (!a.placed || a.unplaced != b.unplaced || d == std::array<int64_t, 3>{0, 0, 0} || (shift && *shift != d))
      uniform = false;
    shift = d;
  }
};

// Pairs the records of one kind by id (equal ids in their order) and counts: one side
// handed over one record at a time in id order, the other taken from a source in the same
// order.
class KindComparison {
 public:
  // pushedIsAfter: Add gets the records after the change and other gives those before;
  // otherwise the other way round.
  KindComparison(StampSource other, bool pushedIsAfter, CommonShift& shift)
      : other_(std::move(other)), pushedIsAfter_(pushedIsAfter), shift_(shift) {}
  void Add(const RecordStamp& x) {
    while (other_.Peek() && other_.Peek()->id < x.id) {
      OtherOnly();
      other_.Pop();
    }
    const RecordStamp* y = other_.Peek();
    if (!y || x.id < y->id) {
      pushedIsAfter_ ? ++c_.added : ++c_.removed;
      return;
    }
    if (pushedIsAfter_)
      Pair(*y, x);
    else
      Pair(x, *y);
    other_.Pop();
  }
  KindCount Done() {
    for (; other_.Peek(); other_.Pop()) OtherOnly();
    return c_;
  }

 private:
  void OtherOnly() { pushedIsAfter_ ? ++c_.removed : ++c_.added; }
  void Pair(const RecordStamp& before, const RecordStamp& after) {
    if (before.own != after.own) {
      ++c_.changed;
      shift_.Add(before, after);
    } else if (before.full != after.full) {
      ++c_.relinked;
    }
  }

  StampSource other_;
  bool pushedIsAfter_;
  CommonShift& shift_;
  KindCount c_;
};

// The records of one kind before the change, collected in any order, against the
// document after it.
KindCount CompareCollected(StampList before, const AnlageDoc& after, Kind kind, RecordHasher& hashOf,
                           CommonShift& shift) {
  SortById(before);
  KindComparison comparison(StampSource(std::move(before)), true, shift);
  for (StampSource a = InOrder(after, kind, hashOf); a.Peek(); a.Pop()) comparison.Add(*a.Peek());
  return comparison.Done();
}

// The stamps of one kind before the change, as the file hands them over in its order,
// against the document after it.
class KindTally {
 public:
  KindTally(const AnlageDoc& after, Kind kind, const LoadedOrder& loaded, RecordHasher& hashOf, CommonShift& shift)
      : after_(after), kind_(kind), hashOf_(hashOf), shift_(shift) {
    // In id order the file's records are compared as they come; otherwise they are
    // collected and sorted first.
    if (loaded.inIdOrder[kind])
      streaming_.emplace(InOrder(after, kind, hashOf), false, shift);
    else
      before_.reserve(loaded.count[kind]);
  }
  void Before(const RecordStamp& r) {
    if (streaming_)
      streaming_->Add(r);
    else
      before_.push_back(r);
  }
  KindCount Done() {
    if (streaming_) return streaming_->Done();
    return CompareCollected(std::move(before_), after_, kind_, hashOf_, shift_);
  }

 private:
  const AnlageDoc& after_;
  Kind kind_;
  RecordHasher& hashOf_;
  CommonShift& shift_;
  std::optional<KindComparison> streaming_;
  StampList before_;
};

// Compares the file's records, as ScanLayout hands them over, with the document.
class BeforeAndAfter final : public LayoutVisitor {
 public:
  BeforeAndAfter(const LoadedOrder& loaded, const AnlageDoc& after)
      : after_(after),
        tracks_(after, kTracks, loaded, hashOf_, shift_),
        immos_(after, kImmos, loaded, hashOf_, shift_) {
    // Every vehicle is held until its placement comes: room for exactly as many as the file
    // has, instead of growing past them.
    rolls_.reserve(loaded.count[kRolls]);
    placed_.reserve(loaded.count[kRolls]);
  }

  void Track(const GleisRec& t) override {
    if (t.id != 0) tracks_.Before(TrackStamp(t, hashOf_));
  }
  void Immo(const ImmoRec& m) override {
    if (m.id != 0) immos_.Before(ImmoStamp(m, hashOf_));
  }
  // The vehicles' stamps are whole only with their placements, which come last; every
  // vehicle is kept in file order until then, so that its placement finds it.
  void Roll(const RollRec& r) override {
    rolls_.push_back(RollStampWithoutPlacement(r, hashOf_));
    placed_.push_back(false);
  }
  void Cameras(const std::array<KameraRec, 5>& cameras) override {
    KindComparison comparison(StampSource(after_, kCameras, hashOf_), false, shift_);
    for (size_t i = 0; i < cameras.size(); ++i) comparison.Add(CameraStamp(i, cameras[i], hashOf_));
    counts_[kCameras] = comparison.Done();
  }
  void Props(const AnlageProps& props) override {
    propsChanged_ = PropsStamp(props, hashOf_) != PropsStamp(after_.props, hashOf_);
  }
  void Placement(size_t roll, const RollRec& placement) override {
    WithPlacement(rolls_[roll], placement);
    placed_[roll] = true;
  }

  // Once the whole file is read.
  std::string Done() {
    counts_[kTracks] = tracks_.Done();
    counts_[kImmos] = immos_.Done();
    // A vehicle without a placement entry has none in memory either.
    const RollRec none;
    size_t live = 0;
    for (size_t i = 0; i < rolls_.size(); ++i) {
      if (!placed_[i]) WithPlacement(rolls_[i], none);
      if (rolls_[i].id != 0) rolls_[live++] = rolls_[i];
    }
    rolls_.resize(live);
    counts_[kRolls] = CompareCollected(std::move(rolls_), after_, kRolls, hashOf_, shift_);
    return Report(counts_, shift_, propsChanged_);
  }

 private:
  static std::string Report(const std::array<KindCount, kKinds>& c, const CommonShift& common, bool propsChanged);

  const AnlageDoc& after_;
  RecordHasher hashOf_;
  CommonShift shift_;
  KindTally tracks_, immos_;
  StampList rolls_;
  std::vector<bool> placed_;
  std::array<KindCount, kKinds> counts_{};
  bool propsChanged_ = false;
};

struct Noun {
  const char* one;
  const char* many;
};
constexpr std::array<Noun, 4> kNouns{
    {{"Gleis", "Gleise"}, {"Immobilie", "Immobilien"}, {"Fahrzeug", "Fahrzeuge"}, {"Kamera", "Kameras"}}};

// "3 Gleise, 1 Immobilie und 3 Fahrzeuge"; empty when every count is 0.
std::string CountList(const std::array<size_t, 4>& counts) {
  std::vector<std::string> parts;
  for (size_t k = 0; k < counts.size(); ++k)
    if (counts[k] > 0)
      parts.push_back(fmt::format("{} {}", counts[k], counts[k] == 1 ? kNouns[k].one : kNouns[k].many));
  std::string out;
  for (size_t p = 0; p < parts.size(); ++p) {
    if (p > 0) out += p + 1 == parts.size() ? " und " : ", ";
    out += parts[p];
  }
  return out;
}

std::string BeforeAndAfter::Report(const std::array<KindCount, kKinds>& c, const CommonShift& common,
                                   bool propsChanged) {
  // Beside additions or deletions a shifted record was adjusted, not moved as such.
  const bool uniform =
      common.uniform && common.shift.has_value() &&
      std::all_of(c.begin(), c.end(), [](const KindCount& k) { return k.added == 0 && k.removed == 0; });
  const auto& shift = common.shift;

  std::array<size_t, 4> added{}, removed{}, changed{};
  for (size_t k = 0; k < 4; ++k) {
    added[k] = c[k].added;
    removed[k] = c[k].removed;
    // A neighbour's new link is part of an addition or deletion; on its own it is a change.
    changed[k] = c[k].changed + (c[k].added == 0 && c[k].removed == 0 ? c[k].relinked : 0);
  }
  std::vector<std::string> segments;
  if (const std::string s = CountList(added); !s.empty()) segments.push_back(s + " hinzugefügt");
  if (const std::string s = CountList(removed); !s.empty()) segments.push_back(s + " gelöscht");
  if (const std::string s = CountList(changed); !s.empty()) {
    if (uniform && std::all_of(c.begin(), c.end(), [](const KindCount& k) { return k.relinked == 0; }))
      // A shift is the difference of two 32-bit coordinates: exact as a double.
      segments.push_back(fmt::format(
          "{} um ({} | {} | {}) m verschoben", s, MetresWithComma(static_cast<double>((*shift)[0])),
          MetresWithComma(static_cast<double>((*shift)[1])), MetresWithComma(static_cast<double>((*shift)[2]))));
    else
      segments.push_back(s + " geändert");
  }
  if (propsChanged) segments.emplace_back("Eigenschaften der Anlage geändert");
  if (segments.empty()) return std::string(kNoChange);
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) out += (i ? "; " : "") + segments[i];
  return out;
}

}  // namespace

LoadedOrder OrderAsLoaded(const AnlageDoc& doc) {
  LoadedOrder order;
  for (int k = 0; k < kCameras; ++k) {
    order.inIdOrder[k] = InIdOrder(doc, static_cast<Kind>(k));
    order.count[k] = RecordCount(doc, static_cast<Kind>(k));
  }
  return order;
}

std::optional<std::string> ChangeReport(const std::filesystem::path& file, const LoadedOrder& loaded,
                                        const AnlageDoc& after) {
  BeforeAndAfter comparison(loaded, after);
  if (!ScanLayout(file, comparison)) return std::nullopt;
  return comparison.Done();
}

}  // namespace nahtstein
