// Rotation about an axis through a pivot, followed by a translation, in 32-bit floats.
//
// Row-vector convention: p' = p * R + t. Rows 0..2 hold the images of the unit axes,
// row 3 the translation; column 3 always holds 0, 0, 0, 1.
#pragma once

#include <array>
#include <cstdint>

#include "format/punkt.h"

namespace nahtstein {

struct GleisRec;
struct ImmoRec;

class RigidTransform {
 public:
  RigidTransform() { SetIdentity(); }
  void SetIdentity();
  // Rotation by angle (radians, right-handed) about the normalised axis through the origin.
  // An axis of zero length or a non-finite axis or angle gives the identity.
  void SetRotation(Punkt3 axis, float angle);
  // Rotation about the axis line through pivot; below 0.001 rad (and for a NaN angle)
  // exactly SetIdentity, the pivot playing no role.
  void SetRotationAbout(Punkt3 pivot, Punkt3 axis, float angle);
  void AddTranslation(int32_t dx, int32_t dy, int32_t dz);

  // Sums are formed in double precision and each coordinate is stored as a float.
  Punkt3 Rotate(Punkt3 v) const;
  Punkt3 Apply(Punkt3 p) const;
  // A layout point through Apply, each coordinate rounded halves away from zero.
  Pos3 ApplyRounded(Pos3 p) const;

  const std::array<std::array<float, 4>, 4>& m() const { return m_; }

 private:
  std::array<std::array<float, 4>, 4> m_{};
};

void TransformTrack(GleisRec& t, const RigidTransform& tr);
void TransformImmo(ImmoRec& m, const RigidTransform& tr);

}  // namespace nahtstein
