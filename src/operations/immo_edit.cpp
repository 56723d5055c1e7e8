/*
 * Edits the placed models of a layout: the mode picks between moving or renaming, deleting and
 * inserting, and duplicate removal, when asked for, comes last. The nearest search and the loops
 * over the whole list choose models through one shared filter, so they agree on names, deleted
 * records and protected models. Deleting only sets a record's id to 0 and keeps its place, so list
 * indices such as a track's attachedImmo stay valid for the other models.
 */
#include "operations/immo_edit.h"

#include <cmath>
#include <limits>
#include <vector>

#include "document/anlage_doc.h"
#include "document/duplicates.h"
#include "document/ids.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/text.h"
#include "support/trig.h"

namespace nahtstein {

namespace {

bool Matches(const ImmoRec& m, std::string_view name, bool skipProtected) {
  // Must come before the name test, since an empty name would otherwise match deleted records too.
  if (m.id == 0) return false;
  if (skipProtected && IsProtectedImmo(m)) return false;
  return name.empty() || EqualsIgnoreAsciiCase(m.name, name);
}

// Deletes the models marked in doomed, unlinking the elements that carry one. By index
// rather than by id, so that one pass serves any number of models and a repeated id
// cannot take another model with it.
void RemoveImmosAt(AnlageDoc& doc, const std::vector<bool>& doomed) {
  // doomed needs one entry per model. The attachment test stands first so that an element without
  // a model never indexes it.
  for (auto& t : doc.tracks)
    if (HasAttachedImmo(doc, t) && doomed[static_cast<size_t>(t.attachedImmo)]) t.attachedImmo = kNoIndex;
  for (size_t i = 0; i < doc.immos.size(); ++i)
    if (doomed[i]) doc.immos[i].id = 0;
}

Punkt3 HeadingDir(double angle) { return {static_cast<float>(Cos(angle)), static_cast<float>(Sin(angle)), 0.0f}; }

}  // namespace

bool IsProtectedImmo(const ImmoRec& m) { return IsBridgeModel(m) || IsBufferStopModel(m); }

std::optional<size_t> NearestImmo(const AnlageDoc& doc, std::string_view name, int32_t x, int32_t y,
                                  bool skipProtected) {
  std::optional<size_t> best;
  uint64_t bestDist = std::numeric_limits<uint64_t>::max();
  for (size_t i = 0; i < doc.immos.size(); ++i) {
    const ImmoRec& m = doc.immos[i];
    if (!Matches(m, name, skipProtected)) continue;
    // The differences wrap as 32-bit values do; their squares are summed without overflow.
    const int64_t dx = WrapSub(x, m.pos.x);
    const int64_t dy = WrapSub(y, m.pos.y);
    // Each difference is at most 2^31 in size, so a square reaches 2^62 and the sum 2^63: too
    // large for int64_t, but not for uint64_t.
    const uint64_t dist = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    if (!best || dist < bestDist) {
      best = i;
      bestDist = dist;
    }
  }
  return best;
}

bool EditImmos(AnlageDoc& doc, const ImmoParams& p, Messages& messages) {
  switch (p.mode) {
    case ImmoMode::kChange:
      if (p.haveXY) {
        // Finding no model is not an error: nothing moves and the result is still true.
        if (const auto i = NearestImmo(doc, p.immoName, p.x, p.y, true)) {
          ImmoRec& m = doc.immos[*i];
          m.pos = {p.x, p.y, p.z.value_or(m.pos.z)};
          if (p.angle) m.dir = HeadingDir(*p.angle);
          if (!p.newName.empty()) m.name = p.newName;
        }
      } else if (!p.newName.empty()) {
        const SharedText newName(p.newName);  // one text for every renamed model
        for (ImmoRec& m : doc.immos)
          if (Matches(m, p.immoName, true)) m.name = newName;
      }
      break;
    case ImmoMode::kDelete: {
      std::vector<bool> doomed(doc.immos.size(), false);
      if (p.haveXY) {
        if (const auto i = NearestImmo(doc, p.immoName, p.x, p.y, true)) doomed[*i] = true;
      } else {
        // An empty immoName dooms every model that is not protected.
        for (size_t i = 0; i < doc.immos.size(); ++i) doomed[i] = Matches(doc.immos[i], p.immoName, true);
      }
      RemoveImmosAt(doc, doomed);
      break;
    }
    case ImmoMode::kInsert: {
      // Taken before the list is touched, so a failed insert leaves the document unchanged.
      const auto id = NextFreeImmoId(doc);
      if (!id) {
        messages.Warn("Die Anlage hat schon 65535 Immobilien; es kann keine weitere eingefügt werden!\n");
        return false;
      }
      ReserveImmos(doc, 1);
      ImmoRec m;
      m.id = *id;
      m.name = p.newName;
      m.pos = {p.x, p.y, p.z.value_or(StoredImmoZ(0))};
      m.dir = HeadingDir(p.angle.value_or(0.0));
      m.length = 1000;
      m.width = 1000;
      doc.immos.push_back(std::move(m));
      break;
    }
    case ImmoMode::kNone:
      break;
  }
  // Also reached with kNone, which allows removing duplicates without another edit.
  if (p.removeDuplicates) RemoveDuplicateImmos(doc);
  return true;
}

std::optional<size_t> FetchExactImmo(const AnlageDoc& doc, std::string_view name, int32_t x, int32_t y) {
  return NearestImmo(doc, name, x, y, false);
}

}  // namespace nahtstein
