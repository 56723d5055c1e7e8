// The document operations as plain straight loops over the lists, exactly as their rules
// read. The library's indexed versions are compared with these on random layouts, and the
// benchmarks measure against them. Id 0 names no record for the removals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "document/anlage_doc.h"

namespace nahtstein {

class Messages;

namespace test {

// Smallest id >= 1 that no record of the list has.
template <class List>
std::optional<uint16_t> PlainNextFree(const List& list) {
  for (uint32_t i = 1; i <= 65535; ++i) {
    bool used = false;
    for (const auto& r : list) used = used || r.id == i;
    if (!used) return static_cast<uint16_t>(i);
  }
  return std::nullopt;
}

void PlainResolveLinks(AnlageDoc& doc);
void PlainRemoveImmo(AnlageDoc& doc, uint16_t id);
void PlainRemoveRoll(AnlageDoc& doc, uint16_t id);
void PlainRemoveTrack(AnlageDoc& doc, uint16_t id);
void PlainRemoveDuplicateImmos(AnlageDoc& doc);
void PlainRemoveDuplicateImmosAfter(AnlageDoc& doc, size_t n);
bool PlainMakeRollNamesUnique(AnlageDoc& doc, Messages& messages);

}  // namespace test
}  // namespace nahtstein
