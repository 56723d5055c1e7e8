#include "operations/parallel.h"

#include <fmt/format.h>

#include <vector>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "geometry/track_shape.h"
#include "operations/track_style.h"
#include "support/messages.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

bool KeepsItsPoint(const GleisRec& t) { return t.type == kGleisModell || t.type == kGleisMehrfach; }

Pos3& PointAtEnd(GleisRec& t, uint16_t end) { return end == 1 ? t.startPos : t.endPos; }

bool Valid(std::span<GleisRec> tracks, StrandCursor c) {
  return !c.IsNull() && static_cast<size_t>(c.track) < tracks.size() && c.end >= 1 && c.end <= kMaxEnds;
}

}  // namespace

bool JoinEnds(std::span<GleisRec> tracks, StrandCursor a, StrandCursor b) {
  if (!Valid(tracks, a) || !Valid(tracks, b)) return false;
  GleisRec& ta = tracks[static_cast<size_t>(a.track)];
  GleisRec& tb = tracks[static_cast<size_t>(b.track)];
  ta.links[a.end - 1] = {tb.id, b.end, b.track};
  tb.links[b.end - 1] = {ta.id, a.end, a.track};
  Pos3& pa = PointAtEnd(ta, a.end);
  Pos3& pb = PointAtEnd(tb, b.end);
  const int ra = KeepsItsPoint(ta) ? -1 : a.end;
  const int rb = KeepsItsPoint(tb) ? -1 : b.end;
  if (ra < rb) {
    pb = pa;
  } else if (ra > rb) {
    pa = pb;
  } else {
    const Pos3 mid{WrapHalfway(pa.x, pb.x), WrapHalfway(pa.y, pb.y), WrapHalfway(pa.z, pb.z)};
    pa = mid;
    pb = mid;
  }
  return true;
}

bool ParallelStrand(AnlageDoc& doc, int32_t distance, bool reverseCopy, bool dropSwitches, const MarkerSpec& markers,
                    Messages& messages) {
  // The strand first: the copies are made from the cursors it records, so no appended
  // element can disturb the walk, and the limit is checked before anything is appended.
  std::vector<StrandCursor> strand;
  StrandWalkOptions walk;
  walk.stopAtEndZero = true;
  const bool walked = WalkStrand(
      doc, markers, messages,
      [&](StrandCursor c) {
        strand.push_back(c);
        return StrandVerdict::Continue();
      },
      walk);
  if (!walked) return false;

  const size_t live = doc.CountLiveTracks();
  if (live + strand.size() > kMaxRecords) {
    messages.Warn(
        fmt::format("Zu viele Gleise: mit dem Parallelgleis hätte die Anlage {} Gleise, höchstens {} sind möglich!\n",
                    live + strand.size(), kMaxRecords));
    return false;
  }

  ReserveTracks(doc, strand.size());
  IdAllocator ids(doc.tracks);
  const size_t firstCopy = doc.tracks.size();
  StrandCursor prev;
  for (const StrandCursor c : strand) {
    const int32_t d = c.end == 1 ? distance : -distance;
    GleisRec copy;
    ParallelCopy(doc.tracks[static_cast<size_t>(c.track)], copy, d);
    copy.id = *ids.Take();  // room was checked above
    doc.tracks.push_back(std::move(copy));
    const StrandCursor n{static_cast<int32_t>(doc.tracks.size() - 1), c.end};
    if (!prev.IsNull()) JoinEnds(doc.tracks, prev, n);
    prev = {n.track, ExitEnd(doc, c)};
  }

  // Then each copy, from the last back to the first. They are taken as they were made
  // rather than by walking the new strand: a walk could leave a copied switch by an end
  // the copy does not use (the setting, or an end that the clean-up has just moved), and
  // the copies before it would stay as they are.
  if (reverseCopy || dropSwitches) {
    for (size_t i = doc.tracks.size(); i-- > firstCopy;) {
      if (dropSwitches) CompactEnds(doc.tracks, i);
      if (reverseCopy) ReverseTrack(doc.tracks, i);
    }
  }
  return true;
}

bool ReverseStrand(AnlageDoc& doc, const MarkerSpec& markers, Messages& messages) {
  return WalkStrand(doc, markers, messages, [&](StrandCursor c) {
    if (ReverseTrack(doc.tracks, static_cast<size_t>(c.track))) return StrandVerdict::LeaveBy(c.end);
    return StrandVerdict::Continue();
  });
}

}  // namespace nahtstein
