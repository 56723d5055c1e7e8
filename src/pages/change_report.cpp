#include "pages/change_report.h"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "format/byte_stream.h"
#include "support/backup.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

// One writer for the whole summary, emptied after each record: a fresh one per record would
// clear a page of memory for every record.
class RecordHasher {
 public:
  template <typename Rec, typename Write>
  uint64_t operator()(Rec& rec, Write write) {
    w_.Clear();
    write(rec, w_);
    return StampOfBytes(w_.view()).hash;
  }
  // A scratch record to write changed copies from, reused so that its texts keep their room.
  GleisRec track;

 private:
  ByteWriter w_{4096};
};

// Folds one reference to a neighbour into a record's checksum.
uint64_t WithReference(uint64_t h, uint64_t ref) {
  h = (h ^ ref) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

void SortById(RecordList<RecordStamp>& v) {
  // Records are nearly always in id order already; sorting would still take a buffer.
  const auto byId = [](const RecordStamp& a, const RecordStamp& b) { return a.id < b.id; };
  if (std::is_sorted(v.begin(), v.end(), byId)) return;
  std::stable_sort(v.begin(), v.end(), byId);
}

struct KindCount {
  size_t added = 0, removed = 0, changed = 0, relinked = 0;
  size_t moved = 0;  // of changed: those whose place changed
};

// The shift shared by every changed record, while there is one.
struct CommonShift {
  std::optional<std::array<int64_t, 3>> shift;
  bool uniform = true;
  void Add(const RecordStamp& a, const RecordStamp& b) {
    const std::array<int64_t, 3> d{int64_t{b.pos.x} - a.pos.x, int64_t{b.pos.y} - a.pos.y, int64_t{b.pos.z} - a.pos.z};
    if (!a.placed || d == std::array<int64_t, 3>{0, 0, 0} || (shift && *shift != d)) uniform = false;
    shift = d;
  }
};

// Pairs the records of one kind by id (equal ids in their order) and counts: the records
// before as a list sorted by id, those after fed one at a time in the same order.
class KindComparison {
 public:
  KindComparison(const RecordList<RecordStamp>& before, CommonShift& shift) : before_(before), shift_(shift) {}
  void Add(const RecordStamp& b) {
    while (i_ < before_.size() && before_[i_].id < b.id) {
      ++c_.removed;
      ++i_;
    }
    if (i_ == before_.size() || b.id < before_[i_].id) {
      ++c_.added;
      return;
    }
    const RecordStamp& a = before_[i_++];
    if (a.own != b.own) {
      ++c_.changed;
      shift_.Add(a, b);
    } else if (a.full != b.full) {
      ++c_.relinked;
    }
  }
  KindCount Done() {
    c_.removed += before_.size() - i_;
    i_ = before_.size();
    return c_;
  }

 private:
  const RecordList<RecordStamp>& before_;
  CommonShift& shift_;
  size_t i_ = 0;
  KindCount c_;
};

KindCount Compare(const RecordList<RecordStamp>& before, const RecordList<RecordStamp>& after, CommonShift& shift) {
  KindComparison comparison(before, shift);
  for (const RecordStamp& b : after) comparison.Add(b);
  return comparison.Done();
}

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

}  // namespace

namespace {

enum Kind { kTracks, kImmos, kRolls, kCameras, kKinds };

// Hands the stamp of each live record of one kind to visit, in the document's order.
template <typename Visit>
void ForEachStamp(const AnlageDoc& doc, Kind kind, RecordHasher& HashOf, Visit visit) {
  switch (kind) {
    case kTracks:
      for (const GleisRec& t : doc.tracks) {
        if (t.id == 0) continue;
        RecordStamp r{t.id, true, t.startPos, 0, 0};
        GleisRec& copy = HashOf.track;
        CopyTrack(copy, t);
        copy.links.Clear();
        r.own = HashOf(copy, WriteGleis);
        r.full = r.own;
        // The ends the file form holds.
        for (int k = 0; k < LinkedEndCount(t); ++k) {
          const GleisLink& l = t.links[static_cast<size_t>(k)];
          r.full = WithReference(r.full, uint64_t{l.otherId} | uint64_t{l.otherEnd} << 16);
        }
        visit(r);
      }
      break;
    case kImmos:
      for (const ImmoRec& m : doc.immos) {
        if (m.id == 0) continue;
        RecordStamp r{m.id, true, m.pos, 0, 0};
        r.full = r.own = HashOf(m, [](const ImmoRec& x, ByteWriter& w) { WriteImmo(x, w); });
        visit(r);
      }
      break;
    case kRolls:
      for (const RollRec& v : doc.rolls) {
        if (v.id == 0) continue;
        RecordStamp r{v.id, false, {}, 0, 0};
        auto writeWithPlace = [](RollRec& x, ByteWriter& w) {
          WriteRoll(x, w);
          WriteRollPlacement(x, w);
        };
        RollRec own = v;
        own.frontId = own.rearId = 0;
        own.frontSide = own.rearSide = 0;
        own.fileBits.frontId = own.fileBits.rearId = 0;
        r.own = HashOf(own, writeWithPlace);
        r.full = WithReference(WithReference(r.own, uint64_t{v.frontId} | uint64_t{v.frontSide} << 16),
                               uint64_t{v.rearId} | uint64_t{v.rearSide} << 16);
        visit(r);
      }
      break;
    case kCameras:
      for (size_t i = 0; i < doc.cameras.size(); ++i) {
        RecordStamp r{static_cast<uint16_t>(i + 1), true, doc.cameras[i].pos, 0, 0};
        r.full = r.own = HashOf(doc.cameras[i], [](const KameraRec& x, ByteWriter& w) { WriteKamera(x, w); });
        visit(r);
      }
      break;
    case kKinds:
      break;
  }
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

// The live records of one kind, sorted by id.
RecordList<RecordStamp> SummarizeKind(const AnlageDoc& doc, Kind kind, RecordHasher& HashOf) {
  RecordList<RecordStamp> out;
  out.reserve(RecordCount(doc, kind));
  ForEachStamp(doc, kind, HashOf, [&out](const RecordStamp& r) { out.push_back(r); });
  SortById(out);
  return out;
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

uint64_t PropsStamp(const AnlageDoc& doc, RecordHasher& HashOf) {
  return HashOf(doc.props, [](const AnlageProps& p, ByteWriter& w) { WriteProps(p, w); });
}

RecordList<RecordStamp> DocSummary::*const kKindOf[kKinds] = {&DocSummary::tracks, &DocSummary::immos,
                                                              &DocSummary::rolls, &DocSummary::cameras};

std::string Report(const std::array<KindCount, kKinds>& c, const CommonShift& common, bool propsChanged) {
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
      segments.push_back(fmt::format("{} um ({} | {} | {}) m verschoben", s, MetresWithComma((*shift)[0]),
                                     MetresWithComma((*shift)[1]), MetresWithComma((*shift)[2])));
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

DocSummary SummarizeDoc(const AnlageDoc& doc) {
  DocSummary s;
  RecordHasher hasher;
  for (int k = 0; k < kKinds; ++k) s.*kKindOf[k] = SummarizeKind(doc, static_cast<Kind>(k), hasher);
  s.props = PropsStamp(doc, hasher);
  return s;
}

std::string ChangeReport(const DocSummary& before, const AnlageDoc& after) {
  // Records in order of id, as they nearly always are, are compared as they are stamped;
  // otherwise one kind's summary of the changed document is held at a time.
  RecordHasher hasher;
  std::array<KindCount, kKinds> c;
  CommonShift common;
  for (int k = 0; k < kKinds; ++k) {
    const Kind kind = static_cast<Kind>(k);
    if (!InIdOrder(after, kind)) {
      c[k] = Compare(before.*kKindOf[k], SummarizeKind(after, kind, hasher), common);
      continue;
    }
    KindComparison comparison(before.*kKindOf[k], common);
    ForEachStamp(after, kind, hasher, [&comparison](const RecordStamp& r) { comparison.Add(r); });
    c[k] = comparison.Done();
  }
  return Report(c, common, before.props != PropsStamp(after, hasher));
}

std::string ChangeReport(const DocSummary& before, const DocSummary& after) {
  std::array<KindCount, kKinds> c;
  CommonShift common;
  for (int k = 0; k < kKinds; ++k) c[k] = Compare(before.*kKindOf[k], after.*kKindOf[k], common);
  return Report(c, common, before.props != after.props);
}

}  // namespace nahtstein
