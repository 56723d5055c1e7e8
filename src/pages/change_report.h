// The line after "Operation ausgeführt.": what an operation changed, by kind, found by
// comparing a compact summary of the document before the change with the document after.
#pragma once

#include <cstdint>
#include <string>

#include "format/punkt.h"
#include "support/large_blocks.h"

namespace nahtstein {

class AnlageDoc;

inline constexpr std::string_view kNoChange = "Keine Änderung.";

// Per record: its id, its place and two checksums of its file form, one over all of it
// and one without the references to its neighbours (track links, couplings), which change
// when a neighbour is deleted or added.
struct RecordStamp {
  uint16_t id = 0;
  bool placed = false;  // pos is meaningful (not for vehicles)
  Pos3 pos;
  uint64_t own = 0;
  uint64_t full = 0;
};

struct DocSummary {
  RecordList<RecordStamp> tracks, immos, rolls, cameras;  // live records, sorted by id
  uint64_t props = 0;
};

// The document as it would be saved (call after SyncAttachedImmos for the state on disk).
DocSummary SummarizeDoc(const AnlageDoc& doc);

// "3 Gleise, 1 Immobilie und 3 Fahrzeuge gelöscht", "16 Gleise und 5 Immobilien um
// (1,50 | 0,00 | 0,00) m verschoben", "Keine Änderung.".
std::string ChangeReport(const DocSummary& before, const DocSummary& after);
// The same against the document itself (after SyncAttachedImmos), holding less at a time.
std::string ChangeReport(const DocSummary& before, const AnlageDoc& after);

}  // namespace nahtstein
