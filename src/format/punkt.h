// Points and vectors of a layout: positions are 32-bit integers in hundredths of a
// metre, directions are 32-bit float vectors.
#pragma once

#include <array>
#include <bit>
#include <cmath>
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

// For finding directions that are SameDir through a hash: which components are NaN (bit 0
// x, bit 1 y, bit 2 z; a NaN matches anything), and the bits of the components named in
// compared, with -0 taken as +0 and 0 for the others. Two directions without NaN in the
// compared components are SameDir there exactly when these bits agree.
inline unsigned NaNPattern(const Punkt3& d) {
  return (std::isnan(d.x) ? 1u : 0u) | (std::isnan(d.y) ? 2u : 0u) | (std::isnan(d.z) ? 4u : 0u);
}
inline std::array<uint32_t, 3> ComparedBits(const Punkt3& d, unsigned compared) {
  auto bits = [](float f) { return f == 0.0f ? 0u : std::bit_cast<uint32_t>(f); };
  return {compared & 1u ? bits(d.x) : 0u, compared & 2u ? bits(d.y) : 0u, compared & 4u ? bits(d.z) : 0u};
}

}  // namespace nahtstein
