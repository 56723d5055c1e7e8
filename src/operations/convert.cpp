#include "operations/convert.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "geometry/track_shape.h"
#include "operations/strand.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/string_set.h"
#include "support/text.h"

namespace nahtstein {

namespace {

inline constexpr size_t kMaxNameBytes = 255;  // a placed model's name is a short string

GleisRec& Track(AnlageDoc& doc, size_t t) { return doc.tracks[t]; }

// Room for one new placed model per element, made once per operation. The attachments are
// derived again from the models as they stand, as after loading.
void MakeRoom(AnlageDoc& doc) {
  ReserveImmos(doc, doc.tracks.size());
  doc.LinkAttachedImmos();
}

// The new models fit: the list stays within 65535 live models (so ids are left for all of
// them) and every name fits its field. Shows the reason and returns false otherwise.
bool RoomFor(const AnlageDoc& doc, const std::vector<std::string>& names, Messages& messages) {
  const size_t total = doc.CountLiveImmos() + names.size();
  if (total > kMaxRecords) {
    messages.Warn(fmt::format("Zu viele Immobilien: die Anlage hätte {} Immobilien, höchstens {} sind möglich!\n",
                              total, kMaxRecords));
    return false;
  }
  for (const std::string& name : names) {
    if (name.size() > kMaxNameBytes) {
      messages.Warn(fmt::format("Name zu lang: {}!\n", Cp1252ToUtf8(name)));
      return false;
    }
  }
  return true;
}

void MakePlainTrack(GleisRec& t) {
  t.type = kGleisGleis;
  NormalizeType(t);
  t.name = "Gleis";
}

int32_t ChordLength(const GleisRec& t) {
  const double dx = static_cast<double>(int64_t{t.endPos.x} - t.startPos.x);
  const double dy = static_cast<double>(int64_t{t.endPos.y} - t.startPos.y);
  const double dz = static_cast<double>(int64_t{t.endPos.z} - t.startPos.z);
  return SaturatingTruncToInt32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void AppendImmo(AnlageDoc& doc, IdAllocator& ids, ImmoRec m) {
  // RoomFor has made sure that an id is left.
  m.id = ids.Take().value_or(0);
  doc.immos.push_back(std::move(m));
}

// The model element matches a typed model title; an empty title matches every one.
bool MatchesModelTitle(const GleisRec& t, std::string_view title, const std::string& pattern) {
  return t.type == kGleisModell && (title.empty() || (t.model && EqualsIgnoreAsciiCase(*t.model, pattern)));
}

// The indices the strand visits for which `wanted` holds, each once and in visit order.
// Collected before anything changes, so that a refused or failed operation changes nothing;
// the conversions here do not change how the walk goes on.
template <class Wanted>
bool CollectOnStrand(AnlageDoc& doc, const MarkerSpec& spec, Messages& messages, bool stopAtFirst, Wanted wanted,
                     std::vector<size_t>& out) {
  std::vector<bool> seen(doc.tracks.size());
  return WalkStrand(doc, spec, messages, [&](StrandCursor c) {
    const size_t i = static_cast<size_t>(c.track);
    if (!wanted(doc.tracks[i])) return StrandVerdict::Continue();
    if (!seen[i]) out.push_back(i);
    seen[i] = true;
    return stopAtFirst ? StrandVerdict::Stop() : StrandVerdict::Continue();
  });
}

}  // namespace

std::string BridgeImmoName(std::string_view model) { return ".." + StripExtension(model); }

std::string BufferStopImmoName(std::string_view title) { return "..\\Prellbock\\" + std::string(title); }

bool MakesBridgeImmo(const AnlageDoc& doc, const GleisRec& t) {
  return t.type == kGleisModell && t.model && !HasAttachedImmo(doc, t) && !IsMarker(t);
}

bool TakesBufferStop(const AnlageDoc& doc, const GleisRec& t) {
  if (t.endCount > 2 || HasAttachedImmo(doc, t)) return false;
  return t.endCount != 2 || t.links[1].otherId == 0;
}

void ModelElementToImmo(AnlageDoc& doc, size_t t, IdAllocator& ids) {
  GleisRec& track = Track(doc, t);
  if (!MakesBridgeImmo(doc, track)) return;
  ImmoRec m;
  m.name = BridgeImmoName(*track.model);
  m.pos = TrackMidpoint(track);
  m.dir = track.startDir;
  m.length = ChordLength(track);
  m.width = kBridgeImmoWidth;
  AppendImmo(doc, ids, std::move(m));
  MakePlainTrack(doc.tracks[t]);
}

void ModelElementToImmo(AnlageDoc& doc, size_t t) {
  IdAllocator ids(doc.immos);
  ModelElementToImmo(doc, t, ids);
}

void AddBufferStop(AnlageDoc& doc, size_t t, const std::string& name, IdAllocator& ids) {
  if (!TakesBufferStop(doc, Track(doc, t))) return;
  GleisRec& track = Track(doc, t);
  if (track.endCount == 2) {
    // A float times 550 is exact in double.
    const Punkt3& d = track.startDir;
    track.endPos = {WrapAdd(track.startPos.x, RoundHalfAway(double{kBufferStopStub} * d.x)),
                    WrapAdd(track.startPos.y, RoundHalfAway(double{kBufferStopStub} * d.y)),
                    WrapAdd(track.startPos.z, RoundHalfAway(double{kBufferStopStub} * d.z))};
    track.endCount = 1;
  }
  MakePlainTrack(track);
  ImmoRec m;
  m.name = name;
  m.pos = BufferStopPoint(track);
  m.dir = EndDirection(track);
  m.length = kBufferStopLength;
  m.width = kBufferStopWidth;
  AppendImmo(doc, ids, std::move(m));
  doc.tracks[t].attachedImmo = static_cast<int32_t>(doc.immos.size() - 1);
}

void AddBufferStop(AnlageDoc& doc, size_t t, const std::string& name) {
  IdAllocator ids(doc.immos);
  AddBufferStop(doc, t, name, ids);
}

void SnapEndHeights(AnlageDoc& doc, size_t t) {
  const GleisLink& link = Track(doc, t).links[0];
  if (link.other < 0 || static_cast<size_t>(link.other) >= doc.tracks.size()) return;
  const GleisRec& n = doc.tracks[static_cast<size_t>(link.other)];
  const int32_t z = link.otherEnd == 1 ? n.startPos.z : n.endPos.z;
  GleisRec& track = Track(doc, t);
  track.startPos.z = z;
  track.endPos.z = z;
}

bool ConvertModelsToImmos(AnlageDoc& doc, int mode, std::string_view modelTitle, const MarkerSpec& spec,
                          Messages& messages) {
  if (mode == kConvertNothing) return true;
  MakeRoom(doc);
  std::vector<size_t> todo;
  if (mode == kConvertLayout || !modelTitle.empty()) {
    const std::string pattern = fmt::format("\\bruecken\\{}.mod", modelTitle);
    for (size_t i = 0; i < doc.tracks.size(); ++i) {
      const GleisRec& t = doc.tracks[i];
      if (MatchesModelTitle(t, modelTitle, pattern) && MakesBridgeImmo(doc, t)) todo.push_back(i);
    }
  } else if (mode == kConvertStrand) {
    if (!CollectOnStrand(
            doc, spec, messages, false, [&](const GleisRec& t) { return MakesBridgeImmo(doc, t); }, todo))
      return false;
  }
  std::vector<std::string> names;
  names.reserve(todo.size());
  for (size_t i : todo) names.push_back(BridgeImmoName(*doc.tracks[i].model));
  if (!RoomFor(doc, names, messages)) return false;
  IdAllocator ids(doc.immos);
  for (size_t i : todo) ModelElementToImmo(doc, i, ids);
  return true;
}

bool ConvertModelsToTrack(AnlageDoc& doc, int mode, std::string_view modelTitle, const MarkerSpec& spec,
                          Messages& messages) {
  if (mode == kConvertNothing) return true;
  MakeRoom(doc);
  if (mode == kConvertLayout || !modelTitle.empty()) {
    const std::string pattern = fmt::format("\\bruecken\\{}.mod", modelTitle);
    for (GleisRec& t : doc.tracks)
      if (MatchesModelTitle(t, modelTitle, pattern)) MakePlainTrack(t);
    return true;
  }
  if (mode != kConvertStrand) return true;
  return WalkStrand(doc, spec, messages, [&](StrandCursor c) {
    GleisRec& t = doc.tracks[static_cast<size_t>(c.track)];
    if (t.type == kGleisModell) MakePlainTrack(t);
    return StrandVerdict::Continue();
  });
}

bool AddBufferStops(AnlageDoc& doc, int mode, std::string_view title, const MarkerSpec& spec, Messages& messages) {
  if (mode == kConvertNothing) return true;
  MakeRoom(doc);
  const std::string name = BufferStopImmoName(title);
  std::vector<size_t> todo;
  if (mode == kConvertLayout) {
    for (size_t i = 0; i < doc.tracks.size(); ++i)
      if (doc.tracks[i].endCount == 1) todo.push_back(i);
  } else if (mode == kConvertStrand) {
    if (!CollectOnStrand(
            doc, spec, messages, true, [](const GleisRec& t) { return t.endCount == 1; }, todo))
      return false;
  }
  std::vector<std::string> names;
  for (size_t i : todo)
    if (TakesBufferStop(doc, doc.tracks[i])) names.push_back(name);
  if (!RoomFor(doc, names, messages)) return false;
  IdAllocator ids(doc.immos);
  for (size_t i : todo) AddBufferStop(doc, i, name, ids);
  return true;
}

bool ConvertBufferStopModels(AnlageDoc& doc, int mode, std::string_view title, const StringSet& bufferStopModels,
                             const MarkerSpec& spec, Messages& messages) {
  if (mode == kConvertNothing) return true;
  MakeRoom(doc);
  ResolveLinks(doc);
  const bool given = !title.empty();
  if (given && !bufferStopModels.Contains(title)) {
    messages.Warn(fmt::format("Prellbock-Modell {} nicht gefunden!\n", Cp1252ToUtf8(title)));
    return false;
  }
  const std::string pattern = given ? fmt::format("\\Bruecken\\{}.mod", title) : std::string();
  auto matches = [&](const GleisRec& t) {
    if (!t.model) return false;
    return given ? EqualsIgnoreAsciiCase(*t.model, pattern) : bufferStopModels.Contains(BaseName(*t.model));
  };
  std::vector<size_t> todo;
  if (mode == kConvertLayout) {
    for (size_t i = 0; i < doc.tracks.size(); ++i)
      if (matches(doc.tracks[i])) todo.push_back(i);
  } else if (mode == kConvertStrand) {
    if (!CollectOnStrand(doc, spec, messages, true, matches, todo)) return false;
  }
  // Levelling an element changes nothing that decides whether it or another one takes a
  // buffer stop, so the count can be made first.
  std::vector<std::string> names;
  for (size_t i : todo)
    if (TakesBufferStop(doc, doc.tracks[i])) names.push_back(BufferStopImmoName(BaseName(*doc.tracks[i].model)));
  if (!RoomFor(doc, names, messages)) return false;
  IdAllocator ids(doc.immos);
  for (size_t i : todo) {
    SnapEndHeights(doc, i);
    AddBufferStop(doc, i, BufferStopImmoName(BaseName(*doc.tracks[i].model)), ids);
  }
  return true;
}

}  // namespace nahtstein
