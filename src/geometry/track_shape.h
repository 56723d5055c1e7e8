// Shape of a track element: the circular arc that leaves the start point tangent to the
// start direction and passes through the end point, or a straight where the arc
// degenerates. Heights take no part; lengths and directions are those of the projection
// onto the x-y plane.
#pragma once

#include <span>
#include "format/gleis_rec.h"

#include "format/punkt.h"

namespace nahtstein {

struct TrackShape {
  double length = 0.0;  // layout units
  Punkt3 endDir;        // direction of travel at the end point, z = 0
  bool arc = false;
  // The angle alpha between the start direction and the chord (radians): an arc turns by
  // 2 alpha. 0 for a straight.
  double halfTurn = 0.0;
  double startHeading = 0.0;  // atan2 of startDir in the x-y plane
};

// A point of the element's curve (x-y from the shape, z linear between the ends) at
// `fraction` of its length from the start point (0: startPos, 1: endPos).
struct CurvePoint {
  double x = 0, y = 0, z = 0;
};
CurvePoint TrackPointAt(const GleisRec& t, const TrackShape& shape, double fraction);

// Where start and end share x and y (zero chord) there is no arc through the end point:
// the result is then length 0, not an arc, and the start heading in the x-y plane,
// (cos thetaS, sin thetaS, 0) with thetaS = atan2(startDir.y, startDir.x) (a zero or
// NaN start direction gives (1, 0, 0)). No input yields a NaN.
TrackShape ComputeShape(const GleisRec& t);
double TrackLength(const GleisRec& t);
Punkt3 EndDirection(const GleisRec& t);
// The point 300 layout units back from the end point, against the end direction.
Pos3 BufferStopPoint(const GleisRec& t);
// dst = src shifted sideways by distance (positive: to the left of the direction of
// travel); all links open, attachedImmo cleared; the caller gives it a new id.
void ParallelCopy(const GleisRec& src, GleisRec& dst, int32_t distance);

// Reverses the two-ended element tracks[index] in place (start and end swapped, links
// swapped, the resolved neighbours' back links renumbered; a link of the element to
// itself has its end number swapped instead); false and no change for any other end
// count or an index outside the span.
bool ReverseTrack(std::span<GleisRec> tracks, size_t index);

}  // namespace nahtstein
