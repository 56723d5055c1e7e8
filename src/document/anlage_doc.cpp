#include "document/anlage_doc.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "format/byte_stream.h"
#include "geometry/track_shape.h"
#include "support/file_io.h"
#include "support/messages.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein {

namespace {

std::string PathText(const std::filesystem::path& p) { return Utf8FromPath(p); }

}  // namespace

Pos3 TrackMidpoint(const GleisRec& t) {
  auto mid = [](int32_t a, int32_t b) { return RoundHalfAway(WrapAdd(a, b) * 0.5); };
  return {mid(t.startPos.x, t.endPos.x), mid(t.startPos.y, t.endPos.y), mid(t.startPos.z, t.endPos.z)};
}

void AnlageDoc::Clear() {
  tracks.clear();
  tracks.shrink_to_fit();
  immos.clear();
  immos.shrink_to_fit();
  rolls.clear();
  rolls.shrink_to_fit();
  loadedOk = false;
}

size_t AnlageDoc::CountLiveTracks() const {
  return static_cast<size_t>(std::count_if(tracks.begin(), tracks.end(), [](const auto& r) { return r.id != 0; }));
}
size_t AnlageDoc::CountLiveImmos() const {
  return static_cast<size_t>(std::count_if(immos.begin(), immos.end(), [](const auto& r) { return r.id != 0; }));
}
size_t AnlageDoc::CountLiveRolls() const {
  return static_cast<size_t>(std::count_if(rolls.begin(), rolls.end(), [](const auto& r) { return r.id != 0; }));
}

std::optional<size_t> AnlageDoc::NextRollInIdOrder(uint16_t& prev) const {
  std::optional<size_t> best;
  for (size_t i = 0; i < rolls.size(); ++i) {
    const uint16_t id = rolls[i].id;
    if (id > prev && id < 65535 && (!best || id < rolls[*best].id)) best = i;
  }
  if (best) prev = rolls[*best].id;
  return best;
}

std::vector<size_t> AnlageDoc::RollsInIdOrder() const {
  // The same list as calling NextRollInIdOrder from 0 until none, in one pass: for every id
  // in 1..65534 the first vehicle in array order that has it.
  std::vector<int32_t> firstWithId(65535, -1);
  for (size_t i = 0; i < rolls.size(); ++i) {
    const uint16_t id = rolls[i].id;
    if (id >= 1 && id < 65535 && firstWithId[id] < 0) firstWithId[id] = static_cast<int32_t>(i);
  }
  std::vector<size_t> order;
  for (int32_t idx : firstWithId)
    if (idx >= 0) order.push_back(static_cast<size_t>(idx));
  return order;
}

void AnlageDoc::LoadBytes(std::span<const uint8_t> bytes, Messages& messages, RollDataSheets* sheets) {
  HostRollDataSheets hostSheets;
  RollDataSheets& dataSheets = sheets ? *sheets : hostSheets;
  ByteReader in(bytes, messages);

  tracks.resize(in.U16());
  for (auto& t : tracks) {
    if (!ReadGleis(t, in)) {
      messages.Warn(fmt::format("Gleis Nr. {} fehlerhaft!\n", t.id));
      return;
    }
  }
  immos.resize(in.U16());
  for (auto& m : immos) {
    if (!ReadImmo(m, in)) {
      messages.Warn(fmt::format("Modell Nr. {} fehlerhaft!\n", m.id));
      return;
    }
  }
  rolls.resize(in.U16());
  for (auto& r : rolls) {
    if (!ReadRoll(r, in, dataSheets)) {
      const auto dot = r.rolFile.rfind('.');
      if (dot != std::string::npos && EqualsIgnoreAsciiCase(std::string_view(r.rolFile).substr(dot), ".dll"))
        messages.Warn(fmt::format("Dll-Modell \"{}\" kann nicht benutzt werden!\n", Cp1252ToUtf8(r.rolFile)));
      else
        messages.Warn(fmt::format("Rollmaterial Nr. {} fehlerhaft!\n", r.id));
      return;
    }
  }
  for (auto& c : cameras) ReadKamera(c, in);
  if (!ReadProps(props, in)) return;
  for (size_t i : RollsInIdOrder()) ReadRollPlacement(rolls[i], in);
  if (in.eof()) {
    messages.Warn("Formatfehler!\n");
    return;
  }
  if (in.remaining() > 0) {
    messages.Warn("Datei zu lang!\n");
    return;
  }
  loadedOk = true;
  LinkAttachedImmos();
}

void AnlageDoc::Load(const std::filesystem::path& path, Messages& messages, RollDataSheets* sheets) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, bytes) != FileError::kNone) {
    messages.Warn(fmt::format("Can't open {}!\n", PathText(path)));
    return;
  }
  LoadBytes(bytes, messages, sheets);
}

std::vector<uint8_t> AnlageDoc::Serialize() {
  SyncAttachedImmos();
  ByteWriter w(198 + tracks.size() * 112 + immos.size() * 64 + rolls.size() * 96);
  w.U16(static_cast<uint16_t>(CountLiveTracks()));
  for (auto& t : tracks) WriteGleis(t, w);
  w.U16(static_cast<uint16_t>(CountLiveImmos()));
  for (const auto& m : immos) WriteImmo(m, w);
  w.U16(static_cast<uint16_t>(CountLiveRolls()));
  for (auto& r : rolls) WriteRoll(r, w);
  for (const auto& c : cameras) WriteKamera(c, w);
  WriteProps(props, w);
  for (size_t i : RollsInIdOrder()) WriteRollPlacement(rolls[i], w);
  return w.Take();
}

bool AnlageDoc::Save(const std::filesystem::path& path, Messages& messages) {
  if (CountLiveTracks() > kMaxRecords || CountLiveImmos() > kMaxRecords || CountLiveRolls() > kMaxRecords) {
    messages.Warn(fmt::format("Anlage {} hat zu viele Einträge und wurde nicht gespeichert!\n", PathText(path)));
    return false;
  }
  switch (ReplaceFile(path, Serialize())) {
    case FileError::kNone:
      return true;
    case FileError::kCantOpen:
      messages.Warn(fmt::format("Can't open {}!\n", PathText(path)));
      return false;
    case FileError::kDiskFull:
      messages.Warn(
          fmt::format("Fehler beim Schreiben von {}: der Datenträger ist voll. Die Anlage wurde nicht verändert.\n",
                      PathText(path)));
      return false;
    case FileError::kLocked:
      messages.Warn(
          fmt::format("{} ist in einem anderen Programm geöffnet und kann nicht ersetzt werden. "
                      "Die Anlage wurde nicht verändert.\n",
                      PathText(path)));
      return false;
    case FileError::kWriteFailed:
      break;
  }
  messages.Warn(fmt::format("Fehler beim Schreiben von {}! Die Anlage wurde nicht verändert.\n", PathText(path)));
  return false;
}

void AnlageDoc::LinkAttachedImmos() {
  for (auto& t : tracks) t.attachedImmo = kNoIndex;
  // A bridge model rides on the first element that has its midpoint (x, y) and its start
  // direction; a buffer stop on the first one-ended element whose buffer-stop point and end
  // direction it has. Both are found through an index on (x, y) instead of a scan per model.
  struct Key {
    int32_t x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()((uint64_t(uint32_t(k.x)) << 32) | uint32_t(k.y));
    }
  };
  std::unordered_multimap<Key, size_t, KeyHash> byMidpoint, byStopPoint;
  std::vector<Punkt3> endDirs;
  bool anyBridge = false, anyStop = false;
  for (const auto& m : immos) {
    anyBridge = anyBridge || IsBridgeModel(m);
    anyStop = anyStop || IsBufferStopModel(m);
  }
  if (!anyBridge && !anyStop) return;
  if (anyStop) endDirs.resize(tracks.size());
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto& t = tracks[i];
    if (anyBridge) {
      const Pos3 mid = TrackMidpoint(t);
      byMidpoint.emplace(Key{mid.x, mid.y}, i);
    }
    if (anyStop && t.endCount == 1) {
      const Pos3 p = BufferStopPoint(t);
      endDirs[i] = EndDirection(t);
      byStopPoint.emplace(Key{p.x, p.y}, i);
    }
  }
  auto firstMatch = [](const auto& index, Key key, auto&& matches) -> std::optional<size_t> {
    std::optional<size_t> best;
    auto [lo, hi] = index.equal_range(key);
    for (auto it = lo; it != hi; ++it)
      if ((!best || it->second < *best) && matches(it->second)) best = it->second;
    return best;
  };
  for (size_t mi = 0; mi < immos.size(); ++mi) {
    const auto& m = immos[mi];
    std::optional<size_t> hit;
    if (IsBridgeModel(m))
      hit = firstMatch(byMidpoint, Key{m.pos.x, m.pos.y}, [&](size_t i) { return SameDir(tracks[i].startDir, m.dir); });
    else if (IsBufferStopModel(m))
      hit = firstMatch(byStopPoint, Key{m.pos.x, m.pos.y}, [&](size_t i) { return SameDir(endDirs[i], m.dir); });
    if (hit) tracks[*hit].attachedImmo = static_cast<int32_t>(mi);
  }
}

void AnlageDoc::SyncAttachedImmos() {
  for (auto& t : tracks) {
    if (t.attachedImmo == kNoIndex || static_cast<size_t>(t.attachedImmo) >= immos.size()) continue;
    ImmoRec& m = immos[static_cast<size_t>(t.attachedImmo)];
    if (IsBufferStopModel(m)) {
      m.pos = BufferStopPoint(t);
      m.dir = EndDirection(t);
    } else {
      m.pos = TrackMidpoint(t);
      m.dir = t.startDir;
    }
  }
}

}  // namespace nahtstein
