// A second track beside the marked strand, and the reversal of the marked strand.
#pragma once

#include <cstdint>
#include <span>

#include "operations/strand.h"

namespace nahtstein {

class AnlageDoc;
class Messages;

// Copies every element of the strand sideways by distance (layout units; positive: to
// the left of the direction in which the strand is walked) and links the copies into a
// strand of their own, each copy with the lowest free id. Then, on request, reduces the
// copies' switches (CompactEnds) and reverses every two-ended copy, from the last copy back
// to the first, so that the whole new strand runs the other way.
// The strand is walked before anything is appended: a failing walk, or copies that would
// take the layout past 65535 elements, leave the document unchanged.
bool ParallelStrand(AnlageDoc& doc, int32_t distance, bool reverseCopy, bool dropSwitches, const MarkerSpec& markers,
                    Messages& messages);

// Links end a.end of a.track and end b.end of b.track to each other and makes their points
// meet: a type-6 or type-11 element keeps its point, otherwise the lower end number's
// point wins, equal numbers meet halfway. False (nothing done) if either is null.
bool JoinEnds(std::span<GleisRec> tracks, StrandCursor a, StrandCursor b);

// Reverses every two-ended element of the strand in place (ReverseTrack); others are
// passed unchanged.
bool ReverseStrand(AnlageDoc& doc, const MarkerSpec& markers, Messages& messages);

}  // namespace nahtstein
