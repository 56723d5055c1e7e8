// Deleting one record with everything that refers to it (the rules: record_remover.h).
#pragma once

#include <cstdint>

namespace nahtstein {

class AnlageDoc;

// Id 0 names no record: the removals do nothing for it.
void RemoveImmo(AnlageDoc& doc, uint16_t id);
// Deletes the element, the vehicles standing on it and its attached model, and opens the
// ends of every element linked to it.
void RemoveTrack(AnlageDoc& doc, uint16_t id);
// Deletes the vehicle and closes the gap in its train.
void RemoveRoll(AnlageDoc& doc, uint16_t id);

}  // namespace nahtstein
