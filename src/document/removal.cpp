#include "document/removal.h"

#include "document/record_remover.h"

namespace nahtstein {

// One removal is the remover's rules on one record: plain scans, no index.

void RemoveImmo(AnlageDoc& doc, uint16_t id) { RecordRemover(doc).RemoveImmo(id); }

void RemoveTrack(AnlageDoc& doc, uint16_t id) { RecordRemover(doc).RemoveTrack(id); }

void RemoveRoll(AnlageDoc& doc, uint16_t id) { RecordRemover(doc).RemoveRoll(id); }

}  // namespace nahtstein
