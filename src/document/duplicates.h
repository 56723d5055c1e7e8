// Placed models that repeat an earlier one (same place, name and direction). Found through
// hashing rather than by comparing all pairs.
#pragma once

#include <cstddef>

namespace nahtstein {

class AnlageDoc;

void RemoveDuplicateImmos(AnlageDoc& doc);
// Deletes placed models at index >= n that duplicate one below n.
void RemoveDuplicateImmosAfter(AnlageDoc& doc, size_t n);

}  // namespace nahtstein
