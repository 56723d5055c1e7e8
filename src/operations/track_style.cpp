/*
 * Restyles elements, reduces switches with unconnected branches and disposes of the start marker.
 * The two mode-driven functions apply the same edit either to the whole track list or as a
 * WalkStrand visit, and report success without a change for other modes. CompactEnds needs
 * resolved links, because it corrects the neighbour's side of each link it moves.
 */
#include "operations/track_style.h"

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "document/removal.h"
#include "operations/strand.h"

namespace nahtstein {

namespace {

// Goes by the stored id, not the resolved index, so a link whose index is unusable still counts as
// connected and is moved like the others.
bool Connected(const GleisRec& t, int end) { return t.links[static_cast<size_t>(end - 1)].otherId != 0; }

// Moves the link of end `from` to end `to`; the neighbour's back link follows.
void MoveLink(std::span<GleisRec> tracks, size_t index, int from, int to) {
  // End `to` is overwritten, so callers first make sure that it is unconnected.
  GleisRec& t = tracks[index];
  GleisLink& target = t.links[static_cast<size_t>(to - 1)];
  target = t.links[static_cast<size_t>(from - 1)];
  t.links[static_cast<size_t>(from - 1)] = {};
  if (target.other < 0 || static_cast<size_t>(target.other) >= tracks.size()) return;
  if (target.otherEnd < 1 || target.otherEnd > kMaxEnds) return;
  GleisRec& neighbour = tracks[static_cast<size_t>(target.other)];
  // A switch linked to itself: its own entry may just have been cleared or moved.
  if (static_cast<size_t>(target.other) == index && target.otherEnd == from) {
    // An end 3 joined to itself and moved to 2 must now name end 2; the general path would write
    // into the emptied slot 3 instead.
    target.otherEnd = static_cast<uint16_t>(to);
    return;
  }
  neighbour.links[target.otherEnd - 1].otherEnd = static_cast<uint16_t>(to);
}

void BecomeSimpler(GleisRec& t, int16_t ends, const SharedText& name) {
  t.endCount = ends;
  t.name = name;
  NormalizeType(t);
}

}  // namespace

bool ConvertStyle(const StyleFilter& filter, int32_t target, AnlageDoc& doc, int mode, const MarkerSpec& markers,
                  Messages& messages) {
  if (mode == kStyleWholeLayout) {
    for (GleisRec& t : doc.tracks)
      if (filter.Matches(t.style)) t.style = target;
    return true;
  }
  if (mode != kStyleMarkedStrand) return true;
  return WalkStrand(doc, markers, messages, [&](StrandCursor c) {
    GleisRec& t = doc.tracks[static_cast<size_t>(c.track)];
    if (filter.Matches(t.style)) t.style = target;
    return StrandVerdict::Continue();
  });
}

void CompactEnds(std::span<GleisRec> tracks, size_t index) {
  if (index >= tracks.size()) return;
  GleisRec& t = tracks[index];
  if (t.endCount == 3) {
    if (!Connected(t, 2) && Connected(t, 3)) MoveLink(tracks, index, 3, 2);
    if (Connected(t, 3)) return;
    BecomeSimpler(t, 2, PlainTrackLabel());
  } else if (t.endCount == 4) {
    // With only 3 and 4 connected, 4 moves to 2 and 3 stays, giving three ends. With only 3
    // connected it moves to 2, giving two. With 2 and 4, the later test moves 4 to 3.
    if (!Connected(t, 2)) {
      if (Connected(t, 4)) MoveLink(tracks, index, 4, 2);
      if (!Connected(t, 2) && Connected(t, 3)) MoveLink(tracks, index, 3, 2);
    }
    if (!Connected(t, 3) && Connected(t, 4)) MoveLink(tracks, index, 4, 3);
    if (Connected(t, 4)) return;
    if (Connected(t, 3))
      BecomeSimpler(t, 3, SwitchTrackLabel());
    else
      BecomeSimpler(t, 2, PlainTrackLabel());
  }
}

bool RemoveUnneededSwitches(AnlageDoc& doc, int mode, const MarkerSpec& markers, Messages& messages) {
  if (mode == kStyleWholeLayout) {
    ResolveLinks(doc);
    for (size_t i = 0; i < doc.tracks.size(); ++i)
      if (doc.tracks[i].endCount > 2) CompactEnds(doc.tracks, i);
    return true;
  }
  if (mode != kStyleMarkedStrand) return true;
  // The step after the visit sees the reduced element: a switch entered at end 1 and set to an
  // open end 3, but joined at end 2, becomes two-ended and the walk continues through end 2.
  return WalkStrand(doc, markers, messages, [&](StrandCursor c) {
    if (doc.tracks[static_cast<size_t>(c.track)].endCount > 2) CompactEnds(doc.tracks, static_cast<size_t>(c.track));
    return StrandVerdict::Continue();
  });
}

void MarkerAction(AnlageDoc& doc, int action) {
  if (action != kMarkerDelete && action != kMarkerConvert) return;
  const std::optional<StartMarker> m = FindStartMarker(doc);
  if (!m) return;
  GleisRec& t = doc.tracks[m->track];
  if (action == kMarkerDelete) {
    RemoveTrack(doc, t.id);
    return;
  }
  t.type = kGleisGleis;
  NormalizeType(t);
  t.name = PlainTrackLabel();
}

}  // namespace nahtstein
