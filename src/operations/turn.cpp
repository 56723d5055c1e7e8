/*
 * Moves a vehicle's reference point along connected track and reverses its facing. The RollTurner
 * constructor prepares the links and the id index, Move carries a placement from element to
 * element with the strand helpers, and Turn applies the result to the vehicle and to the couplings
 * that name it. Turning changes vehicles only, so the prepared data stays valid from one turn to
 * the next; a change to the track list calls for a new RollTurner.
 */
#include "operations/turn.h"

#include <cmath>
#include <utility>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "geometry/track_shape.h"
#include "operations/strand.h"

namespace nahtstein {

RollPlacement PlacementOf(const RollRec& r) { return {r.trackPos, r.placeFlag, r.trackId}; }

void SetPlacement(RollRec& r, const RollPlacement& p) {
  r.trackPos = p.trackPos;
  r.placeFlag = p.placeFlag;
  r.trackId = p.trackId;
}

RollTurner::RollTurner(AnlageDoc& doc) : doc_(doc), firstIndex_(FirstTrackIndexById(doc)) { ResolveLinks(doc_); }

bool RollTurner::Move(RollPlacement& placement, double d) const {
  const int32_t start = firstIndex_[placement.trackId];
  if (start == kNoIndex) return false;
  StrandCursor c{start, static_cast<uint16_t>(placement.placeFlag != 0 ? 1 : 2)};
  if (d == 0) return true;

  const auto length = [&](int32_t track) { return TrackLength(doc_.tracks[static_cast<size_t>(track)]); };
  const auto sign = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
  double p = placement.trackPos;
  for (int crossings = 0;; ++crossings) {
    // Positions count from the element's start point, so a vehicle facing end 1 moves towards
    // smaller p when it goes forward: d = 50 at p = 20 gives t = -30, and 30 remain for the next
    // element.
    const double s = c.end == 1 ? d : -d;  // the change of p on this element
    const double t = p + s;
    const double L = length(c.track);
    if (s > 0) {
      if (t <= L) {
        p = t;
        break;
      }
      d -= sign(d) * (L - p);
    } else {
      if (t >= 0) {
        p = t;
        break;
      }
      d -= sign(d) * p;
    }
    if (crossings >= kMaxTrackCrossings) return false;
    if (d > 0) {
      c = StepStrand(doc_, c);
      if (c.IsNull()) return false;
      p = c.end == 1 ? 0 : length(c.track);
    } else {
      // Arriving backwards through the neighbour's end e, the vehicle faces towards e: the
      // end by which a forward walk entering there would leave becomes its entry end.
      const StrandCursor behind = Beyond(doc_, c.track, c.end);
      if (behind.IsNull()) return false;
      c = {behind.track, ExitEnd(doc_, behind)};
      p = c.end == 1 ? length(c.track) : 0;
    }
    if (d == 0) break;
  }
  placement = {static_cast<float>(p), static_cast<uint8_t>(c.end == 1 ? 1 : 0),
               doc_.tracks[static_cast<size_t>(c.track)].id};
  return true;
}

bool RollTurner::Turn(size_t index) {
  RollRec& vehicle = doc_.rolls[index];
  RollPlacement placement = PlacementOf(vehicle);
  placement.placeFlag = placement.placeFlag == 0 ? 1 : 0;
  // The walk starts with the facing already reversed, but on a copy, so a failure returns before
  // the document is touched.
  if (!Move(placement, vehicle.wheelbase)) return false;
  SetPlacement(vehicle, placement);

  const uint16_t id = vehicle.id;
  for (RollRec& v : doc_.rolls) {
    if (v.frontId == id) v.frontSide = OtherSide(v.frontSide);
    if (v.rearId == id) v.rearSide = OtherSide(v.rearSide);
  }
  // What was coupled in front is now behind, so each id must trade places together with its side
  // byte.
  std::swap(vehicle.frontId, vehicle.rearId);
  std::swap(vehicle.frontSide, vehicle.rearSide);
  return true;
}

bool MoveAlongTrack(AnlageDoc& doc, RollPlacement& placement, double d) { return RollTurner(doc).Move(placement, d); }

bool TurnVehicle(AnlageDoc& doc, size_t index) { return RollTurner(doc).Turn(index); }

}  // namespace nahtstein
