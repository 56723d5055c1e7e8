// Joining a second layout onto a first one: the second is turned about the vertical axis
// and shifted so that its connector lands on the first one's connector with the same
// heading, then its records are appended with fresh ids.
//
// A connector is a placed model "_Nahtstein0" or a track element "_Nahtstein01" or
// "_Nahtstein02" (names ignoring ASCII case); it only marks the seam and is removed.
//
//   const auto c = FindConnector(doc);  // only looks
//   if (c) RemoveConnector(doc, *c);    // takes the record out
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "format/punkt.h"

namespace nahtstein {

class AnlageDoc;
struct GleisRec;
class Messages;

inline constexpr std::string_view kConnectorModel = "_Nahtstein0";
inline constexpr std::string_view kConnectorTrack = "_Nahtstein01";
// Marks the seam with its start direction pointing away from it.
inline constexpr std::string_view kConnectorTrackReversed = "_Nahtstein02";

// The element is a track connector (named kConnectorTrack or kConnectorTrackReversed).
bool IsConnectorTrack(const GleisRec& t);

struct Connector {
  Pos3 pos;    // a placed model's stored position; for a track element its midpoint at z -100
  Punkt3 dir;  // heading
  // The record that marks the seam: a placed model or a track element, by list index.
  enum class Kind { kModel, kTrack } kind = Kind::kModel;
  size_t index = 0;
};

// How JoinLayouts places the second layout.
enum class JoinMode {
  kAtConnectors,  // turned and shifted onto the first layout's connector; both connectors go
  kDirect,        // appended at its stored coordinates; connectors stay as ordinary content
};

// Old id to new id of the appended records. The first pair added for an old id wins; 0 and
// ids never added map to themselves.
class IdMap {
 public:
  IdMap() : newIds_(65536, 0) {}
  void Add(uint16_t oldId, uint16_t newId) {
    if (oldId != 0 && newIds_[oldId] == 0) newIds_[oldId] = newId;
  }
  uint16_t Map(uint16_t id) const { return newIds_[id] == 0 ? id : newIds_[id]; }

 private:
  std::vector<uint16_t> newIds_;
};

// The first connector (a placed model before any track element), or none.
std::optional<Connector> FindConnector(const AnlageDoc& doc);
// Removes the connector FindConnector found in doc (unchanged since): a placed model as
// that record, so that a repeated id cannot take another model instead; a track element
// with the vehicles on it and its attached model.
void RemoveConnector(AnlageDoc& doc, const Connector& connector);

// Appends b's live records to a. With kAtConnectors, b is first aligned at the connectors
// of both layouts, which are removed. Fails with "1: Nahtstein nicht gefunden!\n" or
// "2: Nahtstein nicht gefunden!\n", or when the result would hold more than 65535 records
// of a kind; nothing is appended then (a may have lost its connector, so a caller must
// not write it). Also fails when the vehicle names cannot be made unique ("Name zu lang:
// %s!\n", "Interner Fehler 2013!\n"); a then holds a partial join and must not be written.
// b's records are moved into a, and each of b's lists is given back once it is appended;
// b is only fit for release afterwards.
bool JoinLayouts(AnlageDoc& a, AnlageDoc& b, JoinMode mode, Messages& messages);

}  // namespace nahtstein
