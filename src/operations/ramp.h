// A steady gradient along the marked strand: the heights of the elements' end points are
// rewritten so that they grow or fall in proportion to the distance travelled.
//
// Model-carrying elements (type 6) and type-11 elements keep their heights; they split
// the strand into sections, each ramped to meet the heights of the fixed elements that
// bound it. Only z changes; positions, directions and links stay as they are.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "operations/strand.h"

namespace nahtstein {

class AnlageDoc;
class Messages;

struct RampSpec {
  int32_t z1 = 0;  // height at the start, layout units (0 when not given)
  int32_t z2 = 0;  // height at the end, layout units (0 when not given)
  bool hasZ1 = false;
  bool hasZ2 = false;
  double slope = 0.0;  // height change per unit of length (0.02 for 2 %)
  bool hasSlope = false;
  friend bool operator==(const RampSpec&, const RampSpec&) = default;
};

// One visited element of the strand: entered at entryEnd, left by exitEnd.
struct StrandStep {
  int32_t track = kNoIndex;
  uint16_t entryEnd = 0;
  uint16_t exitEnd = 0;
};

// The whole operation on the strand of `markers`. Fails with the walk's messages (and
// then nothing has been changed); a section that cannot be ramped keeps its heights.
// The strand ends at its last element whatever that element's type. The walk counts as
// endless (kTooManyTracks) when one section holds more than 5001 elements before the
// strand's end, when it meets more than 5001 fixed elements, or when it comes back to an
// element by the end it entered it before.
bool ApplyRamp(AnlageDoc& doc, const RampSpec& spec, const MarkerSpec& markers, Messages& messages);

// The length of a section's elements; one with an attached model counts 0.
double MeasureSection(const AnlageDoc& doc, std::span<const StrandStep> section);
// Completes z1, z2 or slope of a section's spec; false if the section cannot be ramped
// (length 0 with heights that are missing or differ).
bool SolveSectionRamp(RampSpec& s, double length);
// Writes the heights along a non-empty section: each joint at s.z1 plus the length
// travelled so far times s.slope, rounded half away from zero; the last element ending
// exactly at s.z2.
void SetSectionHeights(AnlageDoc& doc, std::span<const StrandStep> section, const RampSpec& s);

// Height of an element at end `end`: startPos for end 1, endPos for any other end.
int32_t HeightAtEnd(const GleisRec& t, uint16_t end);

}  // namespace nahtstein
