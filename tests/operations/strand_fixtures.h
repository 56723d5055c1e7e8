// Small in-memory layouts with markers, for the strand and deletion tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "testkit/chain_layouts.h"
#include "testkit/layout_builder.h"

namespace nahtstein::test {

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
