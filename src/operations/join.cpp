#include "operations/join.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "document/layout_transform.h"
#include "document/removal.h"
#include "document/unique_names.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// A track connector marks the seam at ground level, whatever its own height: the stored z
// of a placed model standing on the ground.
inline constexpr int32_t kTrackConnectorZ = StoredImmoZ(0);

}  // namespace

bool IsConnectorTrack(const GleisRec& t) {
  return EqualsIgnoreAsciiCase(t.name, kConnectorTrack) || EqualsIgnoreAsciiCase(t.name, kConnectorTrackReversed);
}

std::optional<Connector> FindConnector(const AnlageDoc& doc) {
  for (size_t i = 0; i < doc.immos.size(); ++i) {
    const ImmoRec& m = doc.immos[i];
    if (m.id != 0 && EqualsIgnoreAsciiCase(m.name, kConnectorModel))
      return Connector{m.pos, m.dir, Connector::Kind::kModel, i};
  }
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    const GleisRec& t = doc.tracks[i];
    if (t.id == 0 || !IsConnectorTrack(t)) continue;
    const bool forward = EqualsIgnoreAsciiCase(t.name, kConnectorTrack);
    const Pos3 mid = TrackMidpoint(t);
    Connector c{{mid.x, mid.y, kTrackConnectorZ}, t.startDir, Connector::Kind::kTrack, i};
    if (!forward) c.dir = {-c.dir.x, -c.dir.y, -c.dir.z};
    return c;
  }
  return std::nullopt;
}

void RemoveConnector(AnlageDoc& doc, const Connector& connector) {
  if (connector.kind == Connector::Kind::kTrack) {
    RemoveTrack(doc, doc.tracks[connector.index].id);
    return;
  }
  for (auto& t : doc.tracks)
    if (t.attachedImmo == static_cast<int32_t>(connector.index)) t.attachedImmo = kNoIndex;
  doc.immos[connector.index].id = 0;
}

namespace {

bool WithinLimit(size_t count, std::string_view what, std::string_view records, Messages& messages) {
  if (count <= kMaxRecords) return true;
  messages.Warn(fmt::format("{}: die verbundene Anlage hätte {} {}, höchstens {} sind möglich!\n", what, count, records,
                            kMaxRecords));
  return false;
}

// Moves every record of from that keep(record) accepts to the end of to (which has room
// for them, in small pages), in order, and empties from. From is turned around in place and
// emptied from its end, giving back its memory step by step while to's next step is made
// present: the two lists together hold little more than the records once, where a plain
// copy would hold the moved ones twice.
template <class Rec, class Keep>
void TakeRecords(RecordList<Rec>& to, RecordList<Rec>& from, Keep keep) {
  constexpr size_t kStep = (size_t{256} << 10) / sizeof(Rec);
  std::reverse(from.begin(), from.end());
  PrepareRoom(to, kStep);
  for (size_t taken = 1; !from.empty(); ++taken) {
    if (keep(from.back())) to.push_back(std::move(from.back()));
    from.pop_back();
    if (taken % kStep == 0) {
      ReleaseUnused(from);
      PrepareRoom(to, kStep);
    }
  }
  RecordList<Rec>().swap(from);
}

// Appends b's live records of one kind to a's list with the ids that repeated NextFree*Id
// calls would give, recording old and new id. Both lists are taken apart as the joined one
// fills: a join of two large layouts holds each kind about once.
template <class Rec>
bool AppendLive(RecordList<Rec>& to, RecordList<Rec>& from, IdMap* map) {
  size_t live = 0;
  for (const Rec& r : from) live += r.id != 0;
  IdAllocator ids(to);
  RecordList<Rec> joined;
  joined.reserve(to.size() + live);
  UseSmallPages(joined);
  TakeRecords(joined, to, [](const Rec&) { return true; });
  bool ok = true;
  TakeRecords(joined, from, [&](Rec& r) {
    if (r.id == 0) return false;
    const auto id = ids.Take();
    // Excluded by the limit check: a list with L live records uses at most L ids.
    if (!id) {
      ok = false;
      return false;
    }
    if (map) map->Add(r.id, *id);
    r.id = *id;
    return true;
  });
  to.swap(joined);
  return ok;
}

}  // namespace

bool JoinLayouts(AnlageDoc& a, AnlageDoc& b, JoinMode mode, Messages& messages) {
  if (mode == JoinMode::kAtConnectors) {
    const auto c1 = FindConnector(a);
    if (!c1) {
      messages.Warn("1: Nahtstein nicht gefunden!\n");
      return false;
    }
    RemoveConnector(a, *c1);
    const auto c2 = FindConnector(b);
    if (!c2) {
      messages.Warn("2: Nahtstein nicht gefunden!\n");
      return false;
    }
    RemoveConnector(b, *c2);
    const float angle = static_cast<float>(std::atan2(double{c1->dir.y}, double{c1->dir.x}) -
                                           std::atan2(double{c2->dir.y}, double{c2->dir.x}));
    const Pos3& p1 = c1->pos;
    const Pos3& p2 = c2->pos;
    RigidTransform tr;
    tr.SetIdentity();
    tr.SetRotationAbout({static_cast<float>(p2.x), static_cast<float>(p2.y), static_cast<float>(p2.z)}, {0, 0, 1},
                        angle);
    tr.AddTranslation(WrapSub(p1.x, p2.x), WrapSub(p1.y, p2.y), WrapSub(p1.z, p2.z));
    TransformLayout(b, tr);
  }

  // Refused before anything is appended: the file counts and ids are 16 bits.
  if (!WithinLimit(a.CountLiveTracks() + b.CountLiveTracks(), "Zu viele Gleise", "Gleise", messages) ||
      !WithinLimit(a.CountLiveImmos() + b.CountLiveImmos(), "Zu viele Immobilien", "Immobilien", messages) ||
      !WithinLimit(a.CountLiveRolls() + b.CountLiveRolls(), "Zu viel Rollmaterial", "Fahrzeuge", messages))
    return false;

  const size_t firstTrack = a.tracks.size();
  const size_t firstRoll = a.rolls.size();

  IdMap trackIds, rollIds;
  if (!AppendLive(a.tracks, b.tracks, &trackIds) || !AppendLive(a.immos, b.immos, nullptr) ||
      !AppendLive(a.rolls, b.rolls, &rollIds))
    return false;

  // The copies' derived links point into b; the appended models stay where the transform
  // put them.
  for (size_t i = firstTrack; i < a.tracks.size(); ++i) {
    GleisRec& t = a.tracks[i];
    t.attachedImmo = kNoIndex;
    t.links.ForgetIndices();
  }

  // Vehicle names that cannot be made unique fail the join: writing it would store repeated
  // names. The message has been shown.
  if (!MakeRollNamesUnique(a, messages)) return false;

  for (size_t i = firstRoll; i < a.rolls.size(); ++i) {
    RollRec& r = a.rolls[i];
    if (r.id != 0) {
      r.frontId = rollIds.Map(r.frontId);
      r.rearId = rollIds.Map(r.rearId);
    }
    r.trackId = trackIds.Map(r.trackId);
  }
  for (size_t i = firstTrack; i < a.tracks.size(); ++i) {
    GleisRec& t = a.tracks[i];
    if (t.id == 0 || t.endCount <= 0) continue;
    for (int k = 0; k < LinkedEndCount(t); ++k)
      if (t.links[k].otherId != 0) t.links[k].otherId = trackIds.Map(t.links[k].otherId);
  }
  return true;
}

}  // namespace nahtstein
