#include "operations/ramp.h"

#include <limits>

#include "document/anlage_doc.h"
#include "geometry/track_shape.h"
#include "support/messages.h"
#include "support/numbers.h"

namespace nahtstein {

namespace {

bool IsFixedHeight(const GleisRec& t) { return t.type == kGleisModell || t.type == kGleisMehrfach; }

void SetHeightAtEnd(GleisRec& t, uint16_t end, int32_t z) { (end == 1 ? t.startPos : t.endPos).z = z; }

}  // namespace

int32_t HeightAtEnd(const GleisRec& t, uint16_t end) { return end == 1 ? t.startPos.z : t.endPos.z; }

// Elements with an attached model add nothing here, and SetSectionHeights adds no height along
// them, so slope and increments refer to the same length.
double MeasureSection(const AnlageDoc& doc, std::span<const StrandStep> section) {
  double sum = 0.0;
  for (const StrandStep& step : section) {
    const GleisRec& t = doc.tracks[static_cast<size_t>(step.track)];
    if (!HasAttachedImmo(doc, t)) sum += TrackLength(t);
  }
  return sum;
}

bool SolveSectionRamp(RampSpec& s, double length) {
  if (length == 0.0) {
    if (s.hasZ1 && s.hasZ2 && s.z1 == s.z2) {
      s.slope = 0.0;
      return true;
    }
    return false;
  }
  // Two given heights override a given slope. Without a slope, a height not given counts with its
  // stored value.
  if (!s.hasSlope || (s.hasZ1 && s.hasZ2)) {
    s.slope = (static_cast<double>(s.z2) - static_cast<double>(s.z1)) / length;
    return true;
  }
  if (!s.hasZ2) {
    // With z1 100, length 1000 and slope 0.02 this gives 120.
    s.z2 = RoundHalfAway(length * s.slope + s.z1);
    return true;
  }
  s.z1 = RoundHalfAway(s.z2 - length * s.slope);
  return true;
}

void SetSectionHeights(AnlageDoc& doc, std::span<const StrandStep> section, const RampSpec& s) {
  // Each joint's height comes from the length travelled so far, rounded once; rounding
  // each element's rise instead would let the errors pile up into a step at the end.
  double travelled = 0.0;
  int32_t h = s.z1;
  for (size_t i = 0; i < section.size(); ++i) {
    GleisRec& t = doc.tracks[static_cast<size_t>(section[i].track)];
    SetHeightAtEnd(t, section[i].entryEnd, h);
    if (i + 1 == section.size()) {
      SetHeightAtEnd(t, section[i].exitEnd, s.z2);
      return;
    }
    if (!HasAttachedImmo(doc, t)) {
      travelled += TrackLength(t);
      h = RoundHalfAway(static_cast<double>(s.z1) + travelled * s.slope);
    }
    SetHeightAtEnd(t, section[i].exitEnd, h);
  }
}

bool ApplyRamp(AnlageDoc& doc, const RampSpec& spec, const MarkerSpec& markers, Messages& messages) {
  // The strand first, by the common walk; so a failing walk leaves every height alone.
  // The limit counts the elements of each section and the fixed elements between them, so
  // that a long strand split by bridges can be ramped. A walk that comes back to where it
  // has been is endless, whichever limit it would reach first.
  std::vector<StrandStep> steps;
  std::vector<bool> seen(doc.tracks.size() * (kMaxEnds + 1));
  int inSection = 0, fixedSeen = 0;
  bool endless = false;
  StrandWalkOptions walk;
  walk.maxSteps = std::numeric_limits<int>::max() - 1;
  const bool walked = WalkStrand(
      doc, markers, messages,
      [&](StrandCursor c) {
        const GleisRec& t = doc.tracks[static_cast<size_t>(c.track)];
        if (c.end <= kMaxEnds) {
          const size_t place = static_cast<size_t>(c.track) * (kMaxEnds + 1) + c.end;
          if (seen[place]) {
            endless = true;
            return StrandVerdict::Stop();
          }
          seen[place] = true;
        }
        steps.push_back({c.track, c.end, ExitEnd(doc, c)});
        int& count = IsFixedHeight(t) ? fixedSeen : inSection;
        if (IsFixedHeight(t)) inSection = 0;
        if (++count > kMaxStrandSteps + 1 && !IsStrandEnd(t, markers)) {
          endless = true;
          return StrandVerdict::Stop();
        }
        return StrandVerdict::Continue();
      },
      walk);
  if (!walked) return false;
  if (endless) {
    messages.Warn(kTooManyTracks);
    return false;
  }

  // Sections run between the fixed elements; a section's start takes the previous fixed
  // element's height at its exit end, its end the next one's height at its entry end.
  RampSpec s;
  s.z1 = spec.z1;
  s.hasZ1 = spec.hasZ1;
  size_t first = 0;
  for (size_t i = 0; i <= steps.size(); ++i) {
    const GleisRec* fixed = nullptr;
    if (i < steps.size()) {
      fixed = &doc.tracks[static_cast<size_t>(steps[i].track)];
      if (!IsFixedHeight(*fixed)) continue;
    }
    s.slope = spec.slope;
    s.hasSlope = spec.hasSlope;
    if (fixed) {
      s.z2 = HeightAtEnd(*fixed, steps[i].entryEnd);
      s.hasZ2 = true;
    } else {
      s.z2 = spec.z2;
      s.hasZ2 = spec.hasZ2;
    }
    const std::span<const StrandStep> section(steps.data() + first, i - first);
    if (!section.empty() && SolveSectionRamp(s, MeasureSection(doc, section))) SetSectionHeights(doc, section, s);
    if (!fixed) break;
    s = RampSpec{};
    s.z1 = HeightAtEnd(*fixed, steps[i].exitEnd);
    s.hasZ1 = true;
    first = i + 1;
  }
  return true;
}

}  // namespace nahtstein
