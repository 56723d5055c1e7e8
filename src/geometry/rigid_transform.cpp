/*
 * Builds a turn about a pivot plus a whole-unit shift and carries track and ImmoRec records
 * through it. The rotation setters begin by resetting the matrix, so AddTranslation has to follow
 * them or its shift is lost. Directions pass through Rotate, which leaves out row 3, while
 * positions pass through ApplyRounded and become integers again.
 */
#include "geometry/rigid_transform.h"

#include <cmath>

#include "format/gleis_rec.h"
#include "format/immo_rec.h"
#include "support/numbers.h"
#include "support/trig.h"

namespace nahtstein {

namespace {

constexpr double kIdentityAngle = 0.001;

}  // namespace

void RigidTransform::SetIdentity() {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m_[r][c] = (r == c) ? 1.0f : 0.0f;
  }
}

void RigidTransform::SetRotation(Punkt3 axis, float angle) {
  const double len = std::sqrt(double{axis.x} * axis.x + double{axis.y} * axis.y + double{axis.z} * axis.z);
  SetIdentity();
  // The negated comparison also catches a NaN length; the identity set above is then the result.
  if (!(len > 0.0) || !std::isfinite(len) || !std::isfinite(angle)) return;

  const float x = static_cast<float>(axis.x / len);
  const float y = static_cast<float>(axis.y / len);
  const float z = static_cast<float>(axis.z / len);
  const double c = Cos(double{angle});
  const double s = Sin(double{angle});
  const double k = 1.0 - c;
  const double dx = x, dy = y, dz = z;

  // With axis (0, 0, 1) and a quarter turn, c is 0 and s is 1, so row 0 becomes (0, 1, 0): the x
  // axis turns onto the y axis.
  m_[0][0] = static_cast<float>(c + dx * dx * k);
  m_[0][1] = static_cast<float>(dx * dy * k + dz * s);
  m_[0][2] = static_cast<float>(dx * dz * k - dy * s);
  m_[1][0] = static_cast<float>(dx * dy * k - dz * s);
  m_[1][1] = static_cast<float>(c + dy * dy * k);
  m_[1][2] = static_cast<float>(dy * dz * k + dx * s);
  m_[2][0] = static_cast<float>(dx * dz * k + dy * s);
  m_[2][1] = static_cast<float>(dy * dz * k - dx * s);
  m_[2][2] = static_cast<float>(c + dz * dz * k);
}

void RigidTransform::SetRotationAbout(Punkt3 pivot, Punkt3 axis, float angle) {
  // A NaN angle fails every comparison; it must not reach the matrix.
  if (!(std::fabs(double{angle}) >= kIdentityAngle)) {
    SetIdentity();
    return;
  }
  SetRotation(axis, angle);
  // Row 3 is still zero here, so q is the pivot turned about the origin, and the difference brings
  // it back in place. A quarter turn about z takes pivot (10, 0, 0) to (0, 10, 0), giving the
  // translation (10, -10, 0).
  const Punkt3 q = Apply(pivot);
  m_[3][0] = static_cast<float>(double{pivot.x} - q.x);
  m_[3][1] = static_cast<float>(double{pivot.y} - q.y);
  m_[3][2] = static_cast<float>(double{pivot.z} - q.z);
}

void RigidTransform::AddTranslation(int32_t dx, int32_t dy, int32_t dz) {
  const float fx = static_cast<float>(dx);
  const float fy = static_cast<float>(dy);
  const float fz = static_cast<float>(dz);
  m_[3][0] = m_[3][0] + fx;
  m_[3][1] = m_[3][1] + fy;
  m_[3][2] = m_[3][2] + fz;
}

Punkt3 RigidTransform::Rotate(Punkt3 v) const {
  const double x = v.x, y = v.y, z = v.z;
  Punkt3 out;
  out.x = static_cast<float>(x * m_[0][0] + y * m_[1][0] + z * m_[2][0]);
  out.y = static_cast<float>(x * m_[0][1] + y * m_[1][1] + z * m_[2][1]);
  out.z = static_cast<float>(x * m_[0][2] + y * m_[1][2] + z * m_[2][2]);
  return out;
}

Punkt3 RigidTransform::Apply(Punkt3 p) const {
  const double x = p.x, y = p.y, z = p.z;
  Punkt3 out;
  out.x = static_cast<float>(x * m_[0][0] + y * m_[1][0] + z * m_[2][0] + m_[3][0]);
  out.y = static_cast<float>(x * m_[0][1] + y * m_[1][1] + z * m_[2][1] + m_[3][1]);
  out.z = static_cast<float>(x * m_[0][2] + y * m_[1][2] + z * m_[2][2] + m_[3][2]);
  return out;
}

Pos3 RigidTransform::ApplyRounded(Pos3 p) const {
  Punkt3 in;
  // A float holds every integer exactly only up to 16777216 in magnitude, so larger coordinates
  // can shift slightly even under the identity.
  in.x = static_cast<float>(p.x);
  in.y = static_cast<float>(p.y);
  in.z = static_cast<float>(p.z);
  const Punkt3 out = Apply(in);
  return {RoundHalfAway(out.x), RoundHalfAway(out.y), RoundHalfAway(out.z)};
}

void TransformTrack(GleisRec& t, const RigidTransform& tr) {
  // The end direction needs no update, since ComputeShape derives it from startDir and the two
  // points.
  t.startDir = tr.Rotate(t.startDir);
  t.startPos = tr.ApplyRounded(t.startPos);
  t.endPos = tr.ApplyRounded(t.endPos);
  if (t.type == kGleisMehrfach) {
    t.ext().dirA = tr.Rotate(t.ext().dirA);
    t.ext().dirB = tr.Rotate(t.ext().dirB);
    t.ext().point = tr.ApplyRounded(t.ext().point);
  }
}

void TransformImmo(ImmoRec& m, const RigidTransform& tr) {
  m.dir = tr.Rotate(m.dir);
  m.pos = tr.ApplyRounded(m.pos);
}

}  // namespace nahtstein
