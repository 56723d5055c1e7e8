#include "operations/convert.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "document/anlage_doc.h"
#include "document/ids.h"
#include "format/byte_stream.h"
#include "geometry/track_shape.h"
#include "operations/strand.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/string_set.h"
#include "support/text.h"

namespace nahtstein {

namespace {

GleisRec& Track(AnlageDoc& doc, size_t t) { return doc.tracks[t]; }

// Which elements already carry a model decides where a new one goes: the attachments are
// derived again from the models as they stand, as after loading.
void LinkAsLoaded(AnlageDoc& doc) { doc.LinkAttachedImmos(); }

// The layout stays within 65535 live placed models with `added` more, so ids are left for
// all of them; shows the reason and returns false otherwise. Otherwise makes room for
// exactly those models, so that the list is copied at most once and grows no further than
// it must.
bool RoomForImmos(AnlageDoc& doc, size_t added, Messages& messages) {
  const size_t total = doc.CountLiveImmos() + added;
  if (total > kMaxRecords) {
    messages.Warn(fmt::format("Zu viele Immobilien: die Anlage hätte {} Immobilien, höchstens {} sind möglich!\n",
                              total, kMaxRecords));
    return false;
  }
  doc.immos.reserve(doc.immos.size() + added);
  return true;
}

bool NameFits(std::string_view name, Messages& messages) {
  if (name.size() <= kMaxShortText) return true;
  messages.Warn(fmt::format("Name zu lang: {}!\n", ShownName(name)));
  return false;
}

void MakePlainTrack(GleisRec& t) {
  t.type = kGleisGleis;
  NormalizeType(t);
  t.name = PlainTrackLabel();
}

int32_t ChordLength(const GleisRec& t) {
  const double dx = static_cast<double>(int64_t{t.endPos.x} - t.startPos.x);
  const double dy = static_cast<double>(int64_t{t.endPos.y} - t.startPos.y);
  const double dz = static_cast<double>(int64_t{t.endPos.z} - t.startPos.z);
  return SaturatingTruncToInt32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Callers have made sure that an id is left.
void AppendImmo(AnlageDoc& doc, IdAllocator& ids, ImmoRec m) {
  m.id = ids.Take().value_or(0);
  doc.immos.push_back(std::move(m));
}

// The model element matches a typed model title; an empty title matches every one.
bool MatchesModelTitle(const GleisRec& t, std::string_view title) {
  return t.type == kGleisModell &&
         (title.empty() || (t.model() && EqualsIgnoreAsciiCase(ModelTitle(*t.model()), title)));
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

std::string BufferStopNotFoundMessage(std::string_view title) {
  return fmt::format("Prellbock-Modell {} nicht gefunden!\n", ShownName(title));
}

std::string_view ModelTitle(std::string_view model) {
  constexpr std::string_view kFolder = "\\Bruecken\\";
  constexpr std::string_view kExtension = ".mod";
  if (model.size() > kFolder.size() + kExtension.size() &&
      EqualsIgnoreAsciiCase(model.substr(0, kFolder.size()), kFolder) &&
      EqualsIgnoreAsciiCase(model.substr(model.size() - kExtension.size()), kExtension))
    return model.substr(kFolder.size(), model.size() - kFolder.size() - kExtension.size());
  return model;
}

std::string BridgeImmoName(std::string_view model) { return ".." + StripExtension(model); }

std::string BufferStopImmoName(std::string_view title) { return "..\\Prellbock\\" + std::string(title); }

bool MakesBridgeImmo(const AnlageDoc& doc, const GleisRec& t) {
  return t.type == kGleisModell && t.model() && !HasAttachedImmo(doc, t) && !IsMarker(t);
}

bool TakesBufferStop(const AnlageDoc& doc, const GleisRec& t) {
  if (t.endCount > 2 || HasAttachedImmo(doc, t)) return false;
  return t.endCount != 2 || t.links[1].otherId == 0;
}

namespace {

// ModelElementToImmo with the new model's name already made.
void ConvertToImmo(AnlageDoc& doc, size_t t, IdAllocator& ids, SharedText name) {
  GleisRec& track = Track(doc, t);
  // Without a free id the element stays as it is rather than carry a model that is lost.
  if (!MakesBridgeImmo(doc, track) || !ids.Peek()) return;
  ImmoRec m;
  m.name = std::move(name);
  m.pos = TrackMidpoint(track);
  m.dir = track.startDir;
  m.length = ChordLength(track);
  m.width = kBridgeImmoWidth;
  AppendImmo(doc, ids, std::move(m));
  MakePlainTrack(doc.tracks[t]);
}

}  // namespace

void ModelElementToImmo(AnlageDoc& doc, size_t t, IdAllocator& ids) {
  if (Track(doc, t).model()) ConvertToImmo(doc, t, ids, BridgeImmoName(*Track(doc, t).model()));
}

void ModelElementToImmo(AnlageDoc& doc, size_t t) {
  IdAllocator ids(doc.immos);
  ModelElementToImmo(doc, t, ids);
}

namespace {

// AddBufferStop taking its name.
void PlaceBufferStop(AnlageDoc& doc, size_t t, IdAllocator& ids, SharedText name) {
  if (!TakesBufferStop(doc, Track(doc, t)) || !ids.Peek()) return;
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
  m.name = std::move(name);
  m.pos = BufferStopPoint(track);
  m.dir = EndDirection(track);
  m.length = kBufferStopLength;
  m.width = kBufferStopWidth;
  AppendImmo(doc, ids, std::move(m));
  doc.tracks[t].attachedImmo = static_cast<int32_t>(doc.immos.size() - 1);
}

}  // namespace

void AddBufferStop(AnlageDoc& doc, size_t t, const std::string& name, IdAllocator& ids) {
  PlaceBufferStop(doc, t, ids, name);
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
  LinkAsLoaded(doc);
  std::vector<size_t> todo;
  if (mode == kConvertLayout || !modelTitle.empty()) {
    for (size_t i = 0; i < doc.tracks.size(); ++i) {
      const GleisRec& t = doc.tracks[i];
      if (MatchesModelTitle(t, modelTitle) && MakesBridgeImmo(doc, t)) todo.push_back(i);
    }
  } else if (mode == kConvertStrand) {
    if (!CollectOnStrand(
            doc, spec, messages, false, [&](const GleisRec& t) { return MakesBridgeImmo(doc, t); }, todo))
      return false;
  }
  // The same bridge on many elements: one name for all of its models.
  TextPool pool;
  std::vector<SharedText> names;
  names.reserve(todo.size());
  for (size_t i : todo) {
    names.push_back(pool.Intern(BridgeImmoName(*doc.tracks[i].model())));
    if (!NameFits(names.back(), messages)) return false;
  }
  if (!RoomForImmos(doc, names.size(), messages)) return false;
  IdAllocator ids(doc.immos);
  for (size_t k = 0; k < todo.size(); ++k) ConvertToImmo(doc, todo[k], ids, std::move(names[k]));
  return true;
}

bool ConvertModelsToTrack(AnlageDoc& doc, int mode, std::string_view modelTitle, const MarkerSpec& spec,
                          Messages& messages) {
  if (mode == kConvertNothing) return true;
  if (mode == kConvertLayout || !modelTitle.empty()) {
    for (GleisRec& t : doc.tracks)
      if (MatchesModelTitle(t, modelTitle)) MakePlainTrack(t);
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
  LinkAsLoaded(doc);
  const SharedText name(BufferStopImmoName(title));
  std::vector<size_t> todo;
  if (mode == kConvertLayout) {
    for (size_t i = 0; i < doc.tracks.size(); ++i)
      if (doc.tracks[i].endCount == 1) todo.push_back(i);
  } else if (mode == kConvertStrand) {
    if (!CollectOnStrand(
            doc, spec, messages, true, [](const GleisRec& t) { return t.endCount == 1; }, todo))
      return false;
  }
  size_t added = 0;
  for (size_t i : todo) added += TakesBufferStop(doc, doc.tracks[i]) ? 1 : 0;
  if (added > 0 && !NameFits(name, messages)) return false;
  if (!RoomForImmos(doc, added, messages)) return false;
  IdAllocator ids(doc.immos);
  for (size_t i : todo) PlaceBufferStop(doc, i, ids, name);
  return true;
}

bool ConvertBufferStopModels(AnlageDoc& doc, int mode, std::string_view title, const StringSet& bufferStopModels,
                             const MarkerSpec& spec, Messages& messages) {
  if (mode == kConvertNothing) return true;
  LinkAsLoaded(doc);
  ResolveLinks(doc);
  const bool given = !title.empty();
  if (given && !bufferStopModels.Contains(title)) {
    messages.Warn(BufferStopNotFoundMessage(title));
    return false;
  }
  const std::string pattern = given ? fmt::format("\\Bruecken\\{}.mod", title) : std::string();
  auto matches = [&](const GleisRec& t) {
    if (!t.model()) return false;
    return given ? EqualsIgnoreAsciiCase(*t.model(), pattern) : bufferStopModels.Contains(BaseName(*t.model()));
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
  TextPool pool;
  std::vector<SharedText> names(todo.size());  // empty where no stop is added
  size_t added = 0;
  for (size_t k = 0; k < todo.size(); ++k) {
    if (!TakesBufferStop(doc, doc.tracks[todo[k]])) continue;
    names[k] = pool.Intern(BufferStopImmoName(BaseName(*doc.tracks[todo[k]].model())));
    if (!NameFits(names[k], messages)) return false;
    ++added;
  }
  if (!RoomForImmos(doc, added, messages)) return false;
  IdAllocator ids(doc.immos);
  for (size_t k = 0; k < todo.size(); ++k) {
    SnapEndHeights(doc, todo[k]);
    PlaceBufferStop(doc, todo[k], ids, std::move(names[k]));
  }
  return true;
}

}  // namespace nahtstein
