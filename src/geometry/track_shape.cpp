#include "geometry/track_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "support/numbers.h"
#include "support/trig.h"

namespace nahtstein {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kStraightSin = 0.0001;
constexpr double kBufferStopBack = 300.0;

}  // namespace

TrackShape ComputeShape(const GleisRec& t) {
  TrackShape shape;
  // 64-bit differences: two extreme coordinates must not overflow.
  const int64_t idx = int64_t{t.endPos.x} - t.startPos.x;
  const int64_t idy = int64_t{t.endPos.y} - t.startPos.y;

  double thetaS = std::atan2(double{t.startDir.y}, double{t.startDir.x});
  if (idx == 0 && idy == 0) {
    // No chord, so no arc through the end point: keep the start heading.
    if (!std::isfinite(thetaS)) thetaS = 0.0;
    shape.startHeading = thetaS;
    const float ex = static_cast<float>(Cos(thetaS));
    const float ey = static_cast<float>(Sin(thetaS));
    shape.endDir = {ex, ey, 0.0f};
    return shape;
  }

  const double dx = static_cast<double>(idx);
  const double dy = static_cast<double>(idy);
  const float c = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  const double thetaC = std::atan2(dy, dx);

  const double delta = thetaC - thetaS;
  double alpha = delta;
  if (alpha > kPi) alpha -= kTwoPi;
  if (alpha < -kPi) alpha += kTwoPi;

  const double sinAlpha = Sin(alpha);
  shape.startHeading = thetaS;
  if (std::fabs(sinAlpha) >= kStraightSin) {
    shape.arc = true;
    shape.halfTurn = alpha;
    shape.length = double{c} * alpha / sinAlpha;
    const float ex = static_cast<float>(Cos(thetaC + delta));
    const float ey = static_cast<float>(Sin(thetaC + delta));
    shape.endDir = {ex, ey, 0.0f};
  } else {
    // Also a NaN start direction ends up here, with a finite result.
    shape.length = c;
    const float ex = static_cast<float>(dx / double{c});
    const float ey = static_cast<float>(dy / double{c});
    shape.endDir = {ex, ey, 0.0f};
  }
  return shape;
}

CurvePoint TrackPointAt(const GleisRec& t, const TrackShape& shape, double fraction) {
  const double sx = t.startPos.x, sy = t.startPos.y;
  const double dx = static_cast<double>(t.endPos.x) - sx, dy = static_cast<double>(t.endPos.y) - sy;
  const double z = t.startPos.z + fraction * (static_cast<double>(t.endPos.z) - t.startPos.z);
  if (!shape.arc) return {sx + fraction * dx, sy + fraction * dy, z};
  // On the circle, the chord to the point a fraction f along the arc has the length
  // c sin(f alpha) / sin(alpha) and the heading thetaS + f alpha.
  const double alpha = shape.halfTurn;
  const double c = std::sqrt(dx * dx + dy * dy);
  const double chord = c * Sin(fraction * alpha) / Sin(alpha);
  const double heading = shape.startHeading + fraction * alpha;
  return {sx + chord * Cos(heading), sy + chord * Sin(heading), z};
}

double TrackLength(const GleisRec& t) { return ComputeShape(t).length; }

Punkt3 EndDirection(const GleisRec& t) { return ComputeShape(t).endDir; }

Pos3 BufferStopPoint(const GleisRec& t) {
  const Punkt3 e = EndDirection(t);
  // The products of a float with 300 are exact in double.
  return {WrapAdd(t.endPos.x, RoundHalfAway(-kBufferStopBack * e.x)),
          WrapAdd(t.endPos.y, RoundHalfAway(-kBufferStopBack * e.y)),
          WrapAdd(t.endPos.z, RoundHalfAway(-kBufferStopBack * e.z))};
}

void ParallelCopy(const GleisRec& src, GleisRec& dst, int32_t distance) {
  // Everything is taken from src before dst is written, so src and dst may be the same.
  const double d = distance;
  const Punkt3 e = EndDirection(src);
  const Pos3 start{WrapAdd(src.startPos.x, RoundHalfAway(-double{src.startDir.y} * d)),
                   WrapAdd(src.startPos.y, RoundHalfAway(double{src.startDir.x} * d)), src.startPos.z};
  const Pos3 end{WrapAdd(src.endPos.x, RoundHalfAway(-double{e.y} * d)),
                 WrapAdd(src.endPos.y, RoundHalfAway(double{e.x} * d)), src.endPos.z};

  CopyTrack(dst, src);
  dst.attachedImmo = kNoIndex;
  dst.startPos = start;
  dst.endPos = end;
  const int ends = std::clamp<int>(dst.endCount, 0, kMaxEnds);
  for (int n = 0; n < ends; ++n) dst.links[n] = GleisLink{};
}

bool ReverseTrack(std::span<GleisRec> tracks, size_t index) {
  if (index >= tracks.size()) return false;
  GleisRec& t = tracks[index];
  if (t.endCount != 2) return false;

  const Punkt3 e = EndDirection(t);
  t.startDir = {-e.x, -e.y, -e.z};
  std::swap(t.startPos, t.endPos);
  std::swap(t.links[0], t.links[1]);

  const auto self = static_cast<int32_t>(index);
  for (int k = 0; k < 2; ++k) {
    GleisLink& link = t.links[k];
    const uint16_t newEnd = static_cast<uint16_t>(k + 1);
    if (link.other == self) {
      // A link back to this element names one of its own two ends, whose numbers have
      // just swapped; writing the back link instead would overwrite the other entry.
      if (link.otherEnd == 1 || link.otherEnd == 2) link.otherEnd = static_cast<uint16_t>(3 - link.otherEnd);
      continue;
    }
    if (link.other < 0 || static_cast<size_t>(link.other) >= tracks.size()) continue;
    if (link.otherEnd < 1 || link.otherEnd > kMaxEnds) continue;
    tracks[static_cast<size_t>(link.other)].links[link.otherEnd - 1].otherEnd = newEnd;
  }
  return true;
}

}  // namespace nahtstein
