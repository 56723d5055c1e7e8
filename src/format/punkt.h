// Points and vectors of a layout: positions are 32-bit integers in hundredths of a
// metre, directions are 32-bit float vectors.
#pragma once

#include <cstdint>

namespace nahtstein {

struct Punkt3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  friend bool operator==(const Punkt3&, const Punkt3&) = default;
};

struct Pos3 {
  int32_t x = 0, y = 0, z = 0;
  friend bool operator==(const Pos3&, const Pos3&) = default;
};

// Float equality of the format's comparisons: +0 equals -0, and a comparison that is
// unordered (a NaN on either side) also counts as equal.
inline bool SameF32(float a, float b) { return !(a < b) && !(a > b); }
inline bool SameDir(const Punkt3& a, const Punkt3& b) {
  return SameF32(a.x, b.x) && SameF32(a.y, b.y) && SameF32(a.z, b.z);
}

}  // namespace nahtstein
