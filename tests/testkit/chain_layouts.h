// Layouts in memory made of chains of plain track, for the tests and benchmarks of the
// document and of the operations above it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"

namespace nahtstein::test {

// Element id at index i is i + 1; x runs from 1000 i to 1000 (i + 1).
inline GleisRec StraightAt(uint16_t id, int32_t index) {
  return MakeTrack(id, 1, {index * 1000, 0, 0}, {(index + 1) * 1000, 0, 0});
}

// n plain tracks, end 2 of each linked to end 1 of the next; closed into a loop on request.
inline AnlageDoc ChainDoc(int n, bool loop = false) {
  AnlageDoc doc;
  doc.tracks.reserve(static_cast<size_t>(n) + 4);
  for (int i = 0; i < n; ++i) doc.tracks.push_back(StraightAt(static_cast<uint16_t>(i + 1), i));
  for (int i = 0; i + 1 < n; ++i) Connect(doc.tracks[i], 2, doc.tracks[i + 1], 1);
  if (loop && n > 1) Connect(doc.tracks[n - 1], 2, doc.tracks[0], 1);
  return doc;
}

// A full layout: 65535 elements in one chain (ChainDoc), each carrying a placed model of
// its id and a vehicle of its id; the vehicles form one train in id order.
inline AnlageDoc FullLayout() {
  AnlageDoc doc = ChainDoc(65535);
  doc.immos.reserve(doc.tracks.size());
  doc.rolls.reserve(doc.tracks.size());
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    ImmoRec m;
    m.id = doc.tracks[i].id;
    doc.immos.push_back(m);
    doc.tracks[i].attachedImmo = static_cast<int32_t>(i);
    RollRec r;
    r.id = doc.tracks[i].id;
    r.trackId = r.id;
    r.frontId = static_cast<uint16_t>(r.id - 1);
    r.frontSide = 2;
    r.rearId = static_cast<uint16_t>(r.id == 65535 ? 0 : r.id + 1);
    r.rearSide = 1;
    doc.rolls.push_back(r);
  }
  return doc;
}

}  // namespace nahtstein::test
