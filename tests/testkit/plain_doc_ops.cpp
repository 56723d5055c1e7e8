/*
 * Reference versions of the document operations that scan the lists instead of keeping an index. A
 * removal sets a record's id to 0 and leaves it in its place, because attachedImmo and the other
 * field of a link are positions in the lists and would go wrong if records moved. Removing a track
 * also runs the vehicle and immo removals, and both duplicate searches remove through
 * PlainRemoveImmo, so references are cleared in one place.
 */
#include "testkit/plain_doc_ops.h"

#include <string>

#include "support/messages.h"
#include "support/text.h"

namespace nahtstein::test {

void PlainResolveLinks(AnlageDoc& doc) {
  for (auto& t : doc.tracks)
    for (int k = 0; k < t.endCount; ++k) {
      auto& l = t.links[k];
      // Reset first, so that an otherId of 0 or one that no track has ends as kNoIndex. With track
      // ids 5 and 9, an otherId of 9 gives position 1.
      l.other = kNoIndex;
      if (l.otherId == 0) continue;
      for (size_t i = 0; i < doc.tracks.size(); ++i)
        if (doc.tracks[i].id == l.otherId) {
          l.other = static_cast<int32_t>(i);
          break;
        }
    }
}

void PlainRemoveImmo(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;
  // Must run before the id is zeroed below, since the comparison reads the id through the attached
  // position.
  for (auto& t : doc.tracks)
    if (t.attachedImmo != kNoIndex && doc.immos[t.attachedImmo].id == id) t.attachedImmo = kNoIndex;
  for (auto& m : doc.immos)
    if (m.id == id) {
      m.id = 0;
      break;
    }
}

// Closes the gap in a train. If vehicle 2 with frontId 1 and rearId 3 goes, vehicle 3, coupled to
// its side 2, gets frontId 1, and vehicle 1, coupled to its side 1, gets rearId 3. The sides are
// taken over along with the ids.
void PlainRemoveRoll(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;
  uint16_t fi = 0, ri = 0;
  uint8_t fs = 0, rs = 0;
  for (auto& r : doc.rolls)
    if (r.id == id) {
      fi = r.frontId, fs = r.frontSide, ri = r.rearId, rs = r.rearSide;
      r.id = 0;
      break;
    }
  for (auto& v : doc.rolls) {
    if (v.frontId == id) {
      if (v.frontSide == 1)
        v.frontId = ri, v.frontSide = rs;
      else
        v.frontId = fi, v.frontSide = fs;
    }
    if (v.rearId == id) {
      if (v.rearSide == 1)
        v.rearId = ri, v.rearSide = rs;
      else
        v.rearId = fi, v.rearSide = fs;
    }
  }
}

void PlainRemoveTrack(AnlageDoc& doc, uint16_t id) {
  if (id == 0) return;
  for (auto& v : doc.rolls)
    if (v.trackId == id) PlainRemoveRoll(doc, v.id);
  for (auto& t : doc.tracks) {
    // No early exit after the track is found, since tracks on either side of it in the list may
    // link to it.
    for (int k = 0; k < t.endCount; ++k)
      if (t.links[k].otherId == id) t.links[k] = GleisLink{};
    if (t.id == id) {
      if (t.attachedImmo != kNoIndex) PlainRemoveImmo(doc, doc.immos[t.attachedImmo].id);
      t.id = 0;
    }
  }
}

void PlainRemoveDuplicateImmos(AnlageDoc& doc) {
  // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
  for (size_t i = 0; i + 1 < doc.immos.size(); ++i) {
    if (doc.immos[i].id == 0) continue;
    for (size_t j = i + 1; j < doc.immos.size(); ++j)
      if (doc.immos[j].id != 0 && SameImmo(doc.immos[i], doc.immos[j])) PlainRemoveImmo(doc, doc.immos[j].id);
  }
}

// Compares only records before position n with records from n on; equal records within the same
// part are not looked for.
void PlainRemoveDuplicateImmosAfter(AnlageDoc& doc, size_t n) {
  for (size_t i = 0; i < n && i < doc.immos.size(); ++i) {
    if (doc.immos[i].id == 0) continue;
    for (size_t j = n; j < doc.immos.size(); ++j)
      if (doc.immos[j].id != 0 && SameImmo(doc.immos[i], doc.immos[j])) PlainRemoveImmo(doc, doc.immos[j].id);
  }
}

bool PlainMakeRollNamesUnique(AnlageDoc& doc, Messages& messages) {
  auto& rolls = doc.rolls;
  for (size_t j = 1; j < rolls.size(); ++j) {
    bool repeated = false;
    for (size_t i = 0; i < j; ++i) repeated = repeated || EqualsIgnoreAsciiCase(rolls[i].name, rolls[j].name);
    if (!repeated) continue;
    // Leaves room for the suffix: 250 characters plus "_999" make 254. Renames done before this
    // return stay in the document.
    if (rolls[j].name.size() > 250) {
      messages.Warn("Name zu lang: " + Cp1252ToUtf8(rolls[j].name) + "!\n");
      return false;
    }
    std::string stem = rolls[j].name;
    const size_t us = stem.rfind('_');
    // Drops an old number, so a repeated "Wagen_7" is tried as "Wagen_2", not "Wagen_7_2". A bare
    // trailing underscore goes too.
    if (us != std::string::npos && stem.find_first_not_of("0123456789", us + 1) == std::string::npos) stem.resize(us);
    bool done = false;
    for (int k = 2; k <= 999 && !done; ++k) {
      const std::string candidate = stem + "_" + std::to_string(k);
      bool taken = false;
      // Checks the whole list, not just the earlier names, so that a new name cannot collide with
      // a later vehicle.
      for (const auto& r : rolls) taken = taken || EqualsIgnoreAsciiCase(r.name, candidate);
      if (!taken) rolls[j].name = candidate, done = true;
    }
    if (!done) {
      messages.Warn("Interner Fehler 2013!\n");
      return false;
    }
  }
  return true;
}

}  // namespace nahtstein::test
