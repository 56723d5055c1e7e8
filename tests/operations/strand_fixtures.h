// Small in-memory layouts for the strand and deletion tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/anlage_doc.h"
#include "operations/strand.h"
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

// A type-6 element that carries a marker model and is named like one.
inline GleisRec MarkerTrack(uint16_t id, std::string_view model = kMarker01Model) {
  GleisRec t = MakeTrack(id, 6, {0, 0, 0}, {100, 0, 0}, {1, 0, 0}, "\\Bruecken\\_Marker01.mod");
  t.SetModel(std::string(model));
  return t;
}

// A start marker (id 1, startModel), elements 2 .. inner + 1, a stopping element
// (inner + 2, stopModel), then one more element (inner + 3), all in one row; element id
// at index i sits at x 1000 i. The start marker's exit is end 2 for marker 01, else end 1.
inline AnlageDoc StrandBetween(uint16_t inner, std::string_view startModel, std::string_view stopModel) {
  AnlageDoc doc;
  doc.tracks.push_back(MarkerTrack(1, startModel));
  for (uint16_t id = 2; id <= inner + 1; ++id) doc.tracks.push_back(StraightAt(id, id));
  doc.tracks.push_back(MarkerTrack(static_cast<uint16_t>(inner + 2), stopModel));
  doc.tracks.push_back(StraightAt(static_cast<uint16_t>(inner + 3), inner + 3));
  auto& t = doc.tracks;
  Connect(t[0], startModel == kMarker01Model ? 2 : 1, t[1], 1);
  for (size_t i = 1; i + 1 < t.size(); ++i) Connect(t[i], 2, t[i + 1], 1);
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

struct Visited {
  std::vector<uint16_t> ids;
  std::vector<uint16_t> ends;
};

// Walks with a visit that only records, and continues.
inline bool RecordWalk(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, Visited& out,
                       StrandWalkOptions options = {}) {
  return WalkStrand(
      doc, spec, messages,
      [&](StrandCursor c) {
        out.ids.push_back(doc.tracks[static_cast<size_t>(c.track)].id);
        out.ends.push_back(c.end);
        return StrandVerdict::Continue();
      },
      options);
}

}  // namespace nahtstein::test
