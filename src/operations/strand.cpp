/*
 * Follows connected track elements link by link and hands those it meets to a caller's visit.
 * FindStrandStart turns the marker settings into a first cursor; from there StepStrand combines
 * ExitEnd, which picks the end to leave by, with Beyond, which crosses the link at that end.
 * WalkStrand drives the loop and decides between success and a warning. A null cursor is the
 * shared sign for "no element", so the helpers can be chained without checks in between.
 */
#include "operations/strand.h"

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "support/messages.h"
#include "support/text.h"

namespace nahtstein {

std::string TrackNumberNotFoundMessage(int32_t number) { return fmt::format("Gleis Nr. {} nicht gefunden!\n", number); }

std::optional<StartMarker> FindStartMarker(const AnlageDoc& doc) {
  for (size_t i = 0; i < doc.tracks.size(); ++i) {
    const GleisRec& t = doc.tracks[i];
    if (t.type != kGleisModell || !t.model()) continue;
    if (EqualsIgnoreAsciiCase(*t.model(), kMarker01Model)) return StartMarker{i, 2};
    if (EqualsIgnoreAsciiCase(*t.model(), kMarker02Model)) return StartMarker{i, 1};
  }
  return std::nullopt;
}

StrandCursor FindStrandStart(const AnlageDoc& doc, const MarkerSpec& spec) {
  if (spec.direction != kStrandFromMarkers) {
    // The range check has to come before the cast to 16 bits: 65537 would wrap to 1 and start the
    // walk at element 1.
    if (spec.startId < 1 || spec.startId > 65535) return {};
    std::optional<size_t> found = FindTrack(doc, static_cast<uint16_t>(spec.startId));
    if (!found) return {};
    // The direction value serves directly as the entry end. ExitEnd leaves by end 1 for every
    // entry other than 1, so a stored 3 walks the same way as 2.
    return {static_cast<int32_t>(*found), static_cast<uint16_t>(spec.direction)};
  }
  std::optional<StartMarker> m = FindStartMarker(doc);
  if (!m) return {};
  return Beyond(doc, static_cast<int32_t>(m->track), m->exitEnd);
}

bool IsStartMarker(const GleisRec& t) {
  return t.type == kGleisModell && t.model() &&
         (EqualsIgnoreAsciiCase(*t.model(), kMarker01Model) || EqualsIgnoreAsciiCase(*t.model(), kMarker02Model));
}

bool IsMarker(const GleisRec& t) {
  return t.type == kGleisModell && t.model().has_value() && t.name.starts_with(kMarkerNamePrefix);
}

bool IsStrandEnd(const GleisRec& t, const MarkerSpec& spec) { return static_cast<int32_t>(t.id) == spec.endId; }

uint16_t ExitEnd(const GleisRec& t, uint16_t entryEnd) {
  if (entryEnd != 1) return 1;
  switch (t.endCount) {
    case 3:
      return t.switchPos != 0 ? 2 : 3;
    case 4:
      // switchPos2 outranks switchPos: with both at 1 the walk leaves by end 4, with only
      // switchPos at 1 by end 2, and with both at 0 by end 3.
      if (t.switchPos2 != 0) return 4;
      return t.switchPos != 0 ? 2 : 3;
    default:
      return 2;
  }
}

uint16_t ExitEnd(const AnlageDoc& doc, StrandCursor c) {
  if (c.IsNull() || static_cast<size_t>(c.track) >= doc.tracks.size()) return c.end == 1 ? 2 : 1;
  return ExitEnd(doc.tracks[static_cast<size_t>(c.track)], c.end);
}

StrandCursor Beyond(const AnlageDoc& doc, int32_t track, uint16_t end) {
  if (track < 0 || static_cast<size_t>(track) >= doc.tracks.size() || end < 1 || end > kMaxEnds) return {};
  const GleisLink& link = doc.tracks[static_cast<size_t>(track)].links[end - 1];
  // A stale or damaged index must not lead the walk outside the list.
  if (link.other < 0 || static_cast<size_t>(link.other) >= doc.tracks.size()) return {};
  return {link.other, link.otherEnd};
}

StrandCursor StepStrand(const AnlageDoc& doc, StrandCursor c) {
  if (c.IsNull()) return {};
  return Beyond(doc, c.track, ExitEnd(doc, c));
}

bool WalkStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, const StrandVisit& visit,
                StrandWalkOptions options) {
  if (!spec.refusal.empty()) {
    messages.Warn(spec.refusal);
    return false;
  }
  // Links must be resolved before the start is sought, because a start from the markers already
  // crosses one through Beyond.
  ResolveLinks(doc);
  StrandCursor c = options.start ? *options.start : FindStrandStart(doc, spec);
  // A start given by the caller may lie outside the list; making it null sends it to the warning
  // below and keeps the indexing in the loop valid.
  if (!c.IsNull() && static_cast<size_t>(c.track) >= doc.tracks.size()) c = {};
  if (c.IsNull()) {
    if (!options.start && spec.direction != kStrandFromMarkers)
      messages.Warn(TrackNumberNotFoundMessage(spec.startId));
    else
      messages.Warn(kMarkerNotFound);
    return false;
  }
  for (int counter = 0;; ++counter) {
    // Re-read the element through its index each time: a visit may grow the list.
    if (IsMarker(doc.tracks[static_cast<size_t>(c.track)])) return true;
    if (options.stopAtEndZero && c.end == 0) return true;
    bool isEnd = options.strandEndBeforeVisit && IsStrandEnd(doc.tracks[static_cast<size_t>(c.track)], spec);
    const StrandVerdict verdict = visit(c);
    if (verdict.kind == StrandVerdict::kStop) return true;
    if (!options.strandEndBeforeVisit) isEnd = IsStrandEnd(doc.tracks[static_cast<size_t>(c.track)], spec);
    if (isEnd) return true;
    c = verdict.kind == StrandVerdict::kLeaveBy ? Beyond(doc, c.track, verdict.exitEnd) : StepStrand(doc, c);
    // This test precedes the one for an open end, so a strand that runs out in the very step that
    // exceeds the limit still fails. With maxSteps 5000, a counter of 5000 passes and 5001 fails.
    if (counter > options.maxSteps) {
      messages.Warn(kTooManyTracks);
      return false;
    }
    if (c.IsNull()) {
      if (spec.endId > 0) {
        messages.Warn(kEndMarkerNotReached);
        return false;
      }
      return true;
    }
  }
}

bool ListStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, std::vector<size_t>& visited) {
  visited.clear();
  return WalkStrand(doc, spec, messages, [&](StrandCursor c) {
    visited.push_back(static_cast<size_t>(c.track));
    return StrandVerdict::Continue();
  });
}

}  // namespace nahtstein
