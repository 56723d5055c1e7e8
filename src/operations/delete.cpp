/*
 * Removes records by position or by strand membership. DeleteArea puts placed models, then
 * elements or vehicles, through one box test and runs the marked strand last, all with a single
 * RecordRemover. A removed record keeps its place in its list and only gets id 0, so the loops may
 * go on by index while records disappear. ListDeleteArea relies on the same rule when it compares
 * a worked-on copy with the untouched document, index by index.
 */
#include "operations/delete.h"

#include <vector>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "document/record_remover.h"
#include "operations/strand.h"

namespace nahtstein {

namespace {

bool InRange(int64_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }

// Both ends must pass, so an element that crosses the border stays in either mode. With max.x =
// 100 and ends at x = 50 and x = 150, one end fails for inside and the other for outside.
bool TrackPasses(const DeleteBox& box, bool inside, const GleisRec& t) {
  return BoxTest(box, inside, t.startPos) && BoxTest(box, inside, t.endPos);
}

}  // namespace

bool BoxTest(const DeleteBox& box, bool inside, int64_t x, int64_t y, int64_t z) {
  const bool in =
      InRange(x, box.min.x, box.max.x) && InRange(y, box.min.y, box.max.y) && InRange(z, box.min.z, box.max.z);
  // For outside, one axis out of bounds is enough; for inside, all three must be within them.
  return in == inside;
}

bool DeleteMarkedStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, RecordRemover& remover) {
  StrandWalkOptions options;
  options.strandEndBeforeVisit = true;
  return WalkStrand(
      doc, spec, messages,
      [&](StrandCursor c) {
        // An element met again after its removal has id 0 and is left alone.
        const uint16_t id = doc.tracks[static_cast<size_t>(c.track)].id;
        if (id != 0) remover.RemoveTrack(id);
        return StrandVerdict::Continue();
      },
      options);
}

bool DeleteMarkedStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages) {
  RecordRemover remover(doc, RemovalBatch::kMany);
  return DeleteMarkedStrand(doc, spec, messages, remover);
}

bool DeleteArea(AnlageDoc& doc, const DeleteParams& params, const MarkerSpec& spec, Messages& messages) {
  // With no kind chosen the strand is not walked either, so a missing or faulty marking cannot
  // make the call fail.
  if (!params.deleteImmos && !params.deleteTracks && !params.deleteRolls && !params.deleteStrand) return true;
  const DeleteBox& box = params.box;
  RecordRemover remover(doc, RemovalBatch::kMany);

  // Records are visited in list order and removed through their current id; one that is
  // already deleted (id 0) is skipped.
  if (params.deleteImmos) {
    for (size_t i = 0; i < doc.immos.size(); ++i) {
      const ImmoRec& m = doc.immos[i];
      if (m.id != 0 && BoxTest(box, params.inside, m.pos.x, m.pos.y, int64_t{m.pos.z} + 100)) remover.RemoveImmo(m.id);
    }
  }
  // The vehicle step is needed only when elements stay. Elements left over by this loop failed the
  // very test that their vehicles would be put to.
  if (params.deleteTracks) {
    for (size_t i = 0; i < doc.tracks.size(); ++i) {
      const GleisRec& t = doc.tracks[i];
      if (t.id != 0 && TrackPasses(box, params.inside, t)) remover.RemoveTrack(t.id);
    }
  } else if (params.deleteRolls) {
    // The first element with each id; tracks do not change in this step.
    const std::vector<int32_t> firstTrack = FirstTrackIndexById(doc);
    for (size_t i = 0; i < doc.rolls.size(); ++i) {
      const RollRec& r = doc.rolls[i];
      // A vehicle whose trackId belongs to no element has no position to test and is kept, for
      // inside and outside alike.
      const int32_t t = firstTrack[r.trackId];
      if (r.id != 0 && t != kNoIndex && TrackPasses(box, params.inside, doc.tracks[static_cast<size_t>(t)]))
        remover.RemoveRoll(r.id);
    }
  }
  // The walk sees the track as the steps above left it. When it fails, their removals remain in
  // doc.
  if (params.deleteStrand && !DeleteMarkedStrand(doc, spec, messages, remover)) return false;
  return true;
}

namespace {

template <class Rec>
void ListGone(const RecordList<Rec>& before, const RecordList<Rec>& after, std::vector<size_t>& out) {
  out.clear();
  // Records that already had id 0 before the run are not reported as removed.
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i].id != 0 && after[i].id == 0) out.push_back(i);
}

}  // namespace

bool ListDeleteArea(const AnlageDoc& doc, const DeleteParams& params, const MarkerSpec& spec, Messages& messages,
                    DeleteSelection& selection) {
  AnlageDoc copy = doc;
  const bool ok = DeleteArea(copy, params, spec, messages);
  ListGone(doc.tracks, copy.tracks, selection.tracks);
  ListGone(doc.immos, copy.immos, selection.immos);
  ListGone(doc.rolls, copy.rolls, selection.rolls);
  return ok;
}

}  // namespace nahtstein
