#include "document/anlage_doc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <unordered_map>

#include "format/byte_stream.h"
#include "format/file_window.h"
#include "geometry/track_shape.h"
#include "support/backup.h"
#include "support/file_io.h"
#include "support/hash.h"
#include "support/numbers.h"
#include "support/text.h"

namespace nahtstein {

namespace {

// Finds the first of many entries (in the order added) that stand at a point (x, y) and
// whose direction matches a given one by the format's float rule (SameDir: -0 equals +0,
// a NaN component on either side matches anything). Entries are grouped by which of their
// components are NaN; for each such group and each set of components that a query
// compares, one hash map from point and compared components to the first entry is built
// when it is first needed. A query looks into at most eight maps, so finding all models
// takes linear time, however many elements share a point.
class PlaceDirIndex {
 public:
  void Add(int32_t x, int32_t y, const Punkt3& dir, size_t index) {
    const unsigned pattern = NaNPattern(dir);
    entries_[pattern].push_back({x, y, dir, index});
  }

  std::optional<size_t> First(int32_t x, int32_t y, const Punkt3& dir) {
    const unsigned queryNaN = NaNPattern(dir);
    std::optional<size_t> best;
    for (unsigned pattern = 0; pattern < 8; ++pattern) {
      if (entries_[pattern].empty()) continue;
      const unsigned compared = 7u & ~(pattern | queryNaN);
      const auto& map = MapFor(pattern, compared);
      const auto it = map.find(KeyOf(x, y, dir, compared));
      if (it != map.end() && (!best || it->second < *best)) best = it->second;
    }
    return best;
  }

 private:
  struct Entry {
    int32_t x, y;
    Punkt3 dir;
    size_t index;
  };
  struct Key {
    int32_t x, y;
    std::array<uint32_t, 3> d;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = HashWord(kHashSeed, (uint64_t(uint32_t(k.x)) << 32) | uint32_t(k.y));
      for (uint32_t v : k.d) h = HashWord(h, v);
      return static_cast<size_t>(h);
    }
  };
  using Map = std::unordered_map<Key, size_t, KeyHash>;

  static Key KeyOf(int32_t x, int32_t y, const Punkt3& d, unsigned compared) {
    return {x, y, ComparedBits(d, compared)};
  }

  const Map& MapFor(unsigned pattern, unsigned compared) {
    std::optional<Map>& slot = maps_[pattern][compared];
    if (!slot) {
      slot.emplace();
      slot->reserve(entries_[pattern].size());
      for (const Entry& e : entries_[pattern]) slot->try_emplace(KeyOf(e.x, e.y, e.dir, compared), e.index);
    }
    return *slot;
  }

  std::array<std::vector<Entry>, 8> entries_;
  std::array<std::array<std::optional<Map>, 8>, 8> maps_;
};

// Where an attached model stands on its element: a buffer stop at the element's
// buffer-stop point in its end direction, any other model at the midpoint in the start
// direction.
std::pair<Pos3, Punkt3> AttachedPlace(const GleisRec& t, const ImmoRec& m) {
  if (IsBufferStopModel(m)) return {BufferStopPoint(t), EndDirection(t)};
  return {TrackMidpoint(t), t.startDir};
}

bool SameBits(const Punkt3& a, const Punkt3& b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

}  // namespace

Pos3 TrackMidpoint(const GleisRec& t) {
  return {WrapHalfway(t.startPos.x, t.endPos.x), WrapHalfway(t.startPos.y, t.endPos.y),
          WrapHalfway(t.startPos.z, t.endPos.z)};
}

void AnlageDoc::Clear() {
  attachedAtLoad.clear();
  tracks.clear();
  tracks.shrink_to_fit();
  immos.clear();
  immos.shrink_to_fit();
  rolls.clear();
  rolls.shrink_to_fit();
  loadedStamp.reset();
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

namespace {

// The same list as calling NextRollInIdOrder from 0 until none, in one pass: for every id
// in 1..65534 the first vehicle in array order that has it. idAt(i) is the id of vehicle i.
template <class IdAt>
std::vector<size_t> PlacementOrder(size_t count, IdAt idAt) {
  const auto placed = [](uint16_t id) { return id >= 1 && id < 65535; };
  // Vehicles nearly always come in rising order of id, each id once: then the order is
  // theirs, found without a table over every id.
  bool rising = true;
  uint16_t last = 0;
  for (size_t i = 0; i < count && rising; ++i) {
    const uint16_t id = idAt(i);
    if (!placed(id)) continue;
    rising = id > last;
    last = id;
  }
  if (rising) {
    std::vector<size_t> order;
    order.reserve(count);
    for (size_t i = 0; i < count; ++i)
      if (placed(idAt(i))) order.push_back(i);
    return order;
  }
  std::vector<int32_t> firstWithId(65535, -1);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t id = idAt(i);
    if (id >= 1 && id < 65535 && firstWithId[id] < 0) firstWithId[id] = static_cast<int32_t>(i);
  }
  std::vector<size_t> order;
  for (int32_t idx : firstWithId)
    if (idx >= 0) order.push_back(static_cast<size_t>(idx));
  return order;
}

}  // namespace

std::vector<size_t> AnlageDoc::RollsInIdOrder() const {
  return PlacementOrder(rolls.size(), [this](size_t i) { return rolls[i].id; });
}

namespace {

Unexpected<LoadFailure> Failed(LoadFailure::Kind kind) {
  LoadFailure f;
  f.kind = kind;
  return Unexpected(std::move(f));
}

Unexpected<LoadFailure> CantOpen(const OpenFailure& why) {
  auto f = Failed(LoadFailure::Kind::kCantOpen);
  f.error().open = why;
  return f;
}

// A failure of the file at path says which file it was.
LoadResult WithPath(const std::filesystem::path& path, LoadResult r) {
  if (!r) r.error().path = path;
  return r;
}

Unexpected<LoadFailure> BrokenRecord(RecordKind record, uint16_t id, const RecordFailure& cause) {
  LoadFailure f;
  f.kind = LoadFailure::Kind::kRecord;
  f.record = record;
  f.id = id;
  f.cause = cause;
  return Unexpected(std::move(f));
}

// Reads one list of records, its count first, through slots (see DocSink and ScanSink),
// calling more() before the count and before each record. broken(record, cause) gives the
// failure of a record that does not read.
template <class Slots, class More, class Read, class Broken>
LoadResult ReadList(Slots slots, ByteReader& in, More& more, Read read, Broken broken) {
  if (!more()) return Failed(LoadFailure::Kind::kReadFailed);
  const size_t count = in.U16();
  slots.Start(count);
  for (size_t i = 0; i < count; ++i) {
    auto& rec = slots.Next();
    if (!more()) return Failed(LoadFailure::Kind::kReadFailed);
    if (const RecordRead r = read(rec); !r) return broken(slots.Last(), r.error());
    slots.Done(rec);
  }
  return {};
}

// True when head, the first bytes of a file (all of them, or at least the first 600), cannot
// start a layout, however damaged. A layout has no header or magic number: it starts with
// the u16 count of its track elements and, when that is not 0, the first element's record,
// whose head (u16 id, short string name, u32 type) the record repeats after its geometry,
// 36, 40, 44 or 52 bytes after the head depending on the type. So the first bytes are no
// layout's only when they are too few for the count, or when the first element's id and name
// are not repeated together at any of these places and, for an element of a known type, not
// even one of them is; a file that ends at such a place may be a layout cut short and counts
// as repeating there, unless the type is unknown as well. Everything else goes on to be read
// and told as a layout: one cut in its first element's head, one without tracks, one damaged
// in its first element's type or in one copy of its id or of its name. Text gives no known
// type and repeats no name; other files repeat neither.
bool CannotStartLayout(std::span<const uint8_t> head) {
  if (head.size() < 2) return true;
  if ((head[0] | head[1]) == 0) return false;
  if (head.size() < 5) return false;
  const size_t nameLength = head[4];
  const size_t headEnd = 2 + 2 + 1 + nameLength + 4;
  if (head.size() < headEnd) return false;
  const uint8_t* type = head.data() + headEnd - 4;
  const bool knownType = IsValidTrackType(static_cast<int32_t>(uint32_t{type[0]} | (uint32_t{type[1]} << 8) |
                                                               (uint32_t{type[2]} << 16) | (uint32_t{type[3]} << 24)));
  // Whether the bytes at `at` repeat those of the head at `from`, as far as the file goes.
  const auto repeats = [&](size_t at, size_t from, size_t length) {
    const size_t there = at < head.size() ? std::min(length, head.size() - at) : 0;
    if (there < length && !knownType) return false;
    const auto first = head.begin() + static_cast<ptrdiff_t>(from);
    return std::equal(first, first + static_cast<ptrdiff_t>(there), head.begin() + static_cast<ptrdiff_t>(at));
  };
  bool both = false, either = false;
  for (const size_t gap : {36, 40, 44, 52}) {
    const size_t at = headEnd + gap;
    const bool id = repeats(at, 2, 2), name = repeats(at + 2, 4, 1 + nameLength);
    both = both || (id && name);
    either = either || id || name;
  }
  return !both && !(knownType && either);
}

// Reads the records from in into sink, calling more() before each so that a reader over a
// window of the file can move it on (kReadFailed when it cannot). Every failure of the
// file is found here; the caller adds the path.
template <class Sink, class More>
LoadResult ParseLayout(Sink& sink, ByteReader& in, More&& more, RollDataSheets& sheets) {
  // The first window holds at least FileWindow::kMaxRecordBytes of the file, or all of it.
  if (!more()) return Failed(LoadFailure::Kind::kReadFailed);
  if (CannotStartLayout(in.unread())) return Failed(LoadFailure::Kind::kNotALayout);
  if (LoadResult list = ReadList(
          sink.Tracks(), in, more, [&](GleisRec& t) { return ReadGleis(t, in); },
          [](const GleisRec& t, const RecordFailure& cause) {
            auto f = BrokenRecord(RecordKind::kTrack, t.id, cause);
            // An unknown type is told with the element's name as far as it was read.
            if (cause.kind == RecordFailure::Kind::kUnknownType) f.error().name = std::string(t.name);
            return f;
          });
      !list)
    return list;
  if (LoadResult list = ReadList(
          sink.Immos(), in, more, [&](ImmoRec& m) { return ReadImmo(m, in); },
          [](const ImmoRec& m, const RecordFailure& cause) { return BrokenRecord(RecordKind::kImmo, m.id, cause); });
      !list)
    return list;
  if (LoadResult list = ReadList(
          sink.Rolls(), in, more, [&](RollRec& r) { return ReadRoll(r, in, sheets); },
          [](const RollRec& r, const RecordFailure& cause) {
            auto f = BrokenRecord(RecordKind::kRoll, r.id, cause);
            // A ".dll" model (the text from the last "." on) needs its data sheet: that is
            // what is missing or wrong, not the record.
            const std::string_view file = r.rolFile;
            const auto dot = file.rfind('.');
            if (dot != std::string_view::npos && EqualsIgnoreAsciiCase(file.substr(dot), ".dll")) {
              f.error().kind = LoadFailure::Kind::kDllModel;
              f.error().name = std::string(file);
            }
            return f;
          });
      !list)
    return list;
  if (!more()) return Failed(LoadFailure::Kind::kReadFailed);
  for (auto& c : sink.Cameras()) ReadKamera(c, in);
  if (const RecordRead p = ReadProps(sink.Props(), in); !p) {
    auto f = Failed(LoadFailure::Kind::kProps);
    f.error().cause = p.error();
    return f;
  }
  if (!sink.ReadPlacements(in, more)) return Failed(LoadFailure::Kind::kReadFailed);
  if (!more()) return Failed(LoadFailure::Kind::kReadFailed);
  if (in.eof()) return Failed(LoadFailure::Kind::kCutShort);
  if (in.remaining() > 0) return Failed(LoadFailure::Kind::kTooLong);
  return {};
}

// Records into a document's lists, each made where it is read, so that its memory is
// written while it is at hand rather than first cleared for all records in a pass of its
// own.
class DocSink {
 public:
  explicit DocSink(AnlageDoc& doc) : doc_(doc) {}

  template <class Rec>
  class Slots {
   public:
    explicit Slots(RecordList<Rec>& list) : list_(list) {}
    void Start(size_t count) {
      list_.clear();
      list_.reserve(count);
    }
    Rec& Next() { return list_.emplace_back(); }
    void Done(const Rec&) {}
    const Rec& Last() const { return list_.back(); }

   private:
    RecordList<Rec>& list_;
  };
  Slots<GleisRec> Tracks() { return Slots<GleisRec>(doc_.tracks); }
  Slots<ImmoRec> Immos() { return Slots<ImmoRec>(doc_.immos); }
  Slots<RollRec> Rolls() { return Slots<RollRec>(doc_.rolls); }
  std::array<KameraRec, 5>& Cameras() { return doc_.cameras; }
  AnlageProps& Props() { return doc_.props; }
  template <class More>
  bool ReadPlacements(ByteReader& in, More& more) {
    for (size_t i : doc_.RollsInIdOrder()) {
      if (!more()) return false;
      ReadRollPlacement(doc_.rolls[i], in);
    }
    return true;
  }

 private:
  AnlageDoc& doc_;
};

// Records handed to a visitor one at a time, each read into the same scratch record.
class ScanSink {
 public:
  explicit ScanSink(LayoutVisitor& visitor) : visitor_(visitor) {}

  template <class Rec>
  class Slots {
   public:
    explicit Slots(ScanSink& sink) : sink_(sink) {}
    void Start(size_t) {}
    Rec& Next() {
      scratch_ = Rec{};
      return scratch_;
    }
    void Done(const Rec& r) { sink_.Visit(r); }
    const Rec& Last() const { return scratch_; }

   private:
    ScanSink& sink_;
    Rec scratch_;
  };
  Slots<GleisRec> Tracks() { return Slots<GleisRec>(*this); }
  Slots<ImmoRec> Immos() { return Slots<ImmoRec>(*this); }
  Slots<RollRec> Rolls() { return Slots<RollRec>(*this); }
  std::array<KameraRec, 5>& Cameras() { return cameras_; }
  AnlageProps& Props() { return props_; }
  template <class More>
  bool ReadPlacements(ByteReader& in, More& more) {
    visitor_.Cameras(cameras_);
    visitor_.Props(props_);
    RollRec placement;
    for (size_t i : PlacementOrder(rollIds_.size(), [this](size_t k) { return rollIds_[k]; })) {
      if (!more()) return false;
      ReadRollPlacement(placement, in);
      visitor_.Placement(i, placement);
    }
    return true;
  }

 private:
  void Visit(const GleisRec& t) { visitor_.Track(t); }
  void Visit(const ImmoRec& m) { visitor_.Immo(m); }
  void Visit(const RollRec& r) {
    rollIds_.push_back(r.id);
    visitor_.Roll(r);
  }

  LayoutVisitor& visitor_;
  std::vector<uint16_t> rollIds_;
  std::array<KameraRec, 5> cameras_{};
  AnlageProps props_;
};

}  // namespace

void AnlageDoc::FinishLoad() {
  LinkAttachedImmos();
  attachedAtLoad.clear();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const GleisRec& t = tracks[i];
    if (!HasAttachedImmo(*this, t)) continue;
    const ImmoRec& m = immos[static_cast<size_t>(t.attachedImmo)];
    const auto [target, targetDir] = AttachedPlace(t, m);
    attachedAtLoad.push_back({i, t.attachedImmo, target, m.pos, targetDir, m.dir});
  }
}

LoadResult AnlageDoc::LoadBytes(std::span<const uint8_t> bytes, DiagnosticSink& diagnostics, RollDataSheets* sheets) {
  HostRollDataSheets hostSheets(&diagnostics);
  ByteReader in(bytes, diagnostics);
  TextPool texts;
  in.ShareTextsIn(&texts);
  DocSink sink(*this);
  LoadResult loaded = ParseLayout(
      sink, in, [] { return true; }, sheets ? *sheets : hostSheets);
  if (loaded) FinishLoad();
  return loaded;
}

LoadResult AnlageDoc::Load(const std::filesystem::path& path, DiagnosticSink& diagnostics, RollDataSheets* sheets) {
  InputFile file;
  if (OpenFailure why; file.Open(path, &why) != FileError::kNone) return WithPath(path, CantOpen(why));
  // The file is read in windows of a fixed size, so that loading never holds the whole file
  // besides the document made of it.
  HostRollDataSheets hostSheets(&diagnostics);
  FileWindow window(file, stampContents);
  ByteReader in({}, diagnostics);
  // The names of a layout repeat: equal ones share their text.
  TextPool texts;
  in.ShareTextsIn(&texts);
  DocSink sink(*this);
  LoadResult loaded = ParseLayout(
      sink, in, [&] { return window.Fill(in); }, sheets ? *sheets : hostSheets);
  if (!loaded) return WithPath(path, std::move(loaded));
  loadedStamp = file.Stamp();
  if (stampContents) loadedContents = window.Contents();
  FinishLoad();
  return loaded;
}

LoadResult ScanLayout(const std::filesystem::path& path, LayoutVisitor& visitor, RollDataSheets* sheets) {
  InputFile file;
  if (OpenFailure why; file.Open(path, &why) != FileError::kNone) return WithPath(path, CantOpen(why));
  NoDiagnostics quiet;
  HostRollDataSheets hostSheets;
  FileWindow window(file);
  ByteReader in({}, quiet);
  TextPool texts;
  in.ShareTextsIn(&texts);
  ScanSink sink(visitor);
  return WithPath(path, ParseLayout(
                            sink, in, [&] { return window.Fill(in); }, sheets ? *sheets : hostSheets));
}

void AnlageDoc::WriteTo(ByteWriter& w) {
  SyncAttachedImmos();
  w.U16(static_cast<uint16_t>(CountLiveTracks()));
  for (auto& t : tracks) WriteGleis(t, w);
  w.U16(static_cast<uint16_t>(CountLiveImmos()));
  for (const auto& m : immos) WriteImmo(m, w);
  w.U16(static_cast<uint16_t>(CountLiveRolls()));
  for (auto& r : rolls) WriteRoll(r, w);
  for (const auto& c : cameras) WriteKamera(c, w);
  WriteProps(props, w);
  for (size_t i : RollsInIdOrder()) WriteRollPlacement(rolls[i], w);
}

std::vector<uint8_t> AnlageDoc::Serialize() {
  ByteWriter w(size_t{64} << 10);
  WriteTo(w);
  return w.Take();
}

SaveResult AnlageDoc::CheckRecordCounts(const std::filesystem::path& path) const {
  if (CountLiveTracks() > kMaxRecords || CountLiveImmos() > kMaxRecords || CountLiveRolls() > kMaxRecords) {
    SaveFailure failure;
    failure.kind = SaveFailure::Kind::kTooManyRecords;
    failure.path = path;
    return Unexpected(std::move(failure));
  }
  return {};
}

FileContents AnlageDoc::Contents() {
  // Written through a small buffer straight into the new file.
  return [this](ByteSink& file) {
    ByteWriter w(file);
    WriteTo(w);
    return w.Finish();
  };
}

SaveResult AnlageDoc::Save(const std::filesystem::path& path, const FileStamp* expected) {
  if (SaveResult counted = CheckRecordCounts(path); !counted) return counted;
  ContentStamper written;
  const FileContents contents = Contents();
  const auto stamped = [&](ByteSink& file) {
    struct Tee final : ByteSink {
      ByteSink& file;
      ContentStamper& stamper;
      Tee(ByteSink& f, ContentStamper& s) : file(f), stamper(s) {}
      bool Put(const uint8_t* data, size_t size) override {
        stamper.Add(data, size);
        return file.Put(data, size);
      }
    } tee(file, written);
    return contents(tee);
  };
  SaveFailure failure;
  ReplaceOptions options;
  options.expected = expected;
  options.why = &failure.open;
  const FileError result = stampContents ? ReplaceFile(path, stamped, options) : ReplaceFile(path, contents, options);
  if (stampContents && (result == FileError::kNone || result == FileError::kDirSyncFailed))
    savedContents = written.Stamp();
  if (result == FileError::kNone) return {};
  failure.file = result;
  failure.path = path;
  return Unexpected(std::move(failure));
}

void AnlageDoc::LinkAttachedImmos() {
  for (auto& t : tracks) t.attachedImmo = kNoIndex;
  // A bridge model rides on the first element that has its midpoint (x, y) and its start
  // direction; a buffer stop on the first one-ended element whose buffer-stop point and end
  // direction it has. Both are found through an index on position and direction instead
  // of a scan per model.
  bool anyBridge = false, anyStop = false;
  for (const auto& m : immos) {
    anyBridge = anyBridge || IsBridgeModel(m);
    anyStop = anyStop || IsBufferStopModel(m);
  }
  if (!anyBridge && !anyStop) return;
  PlaceDirIndex byMidpoint, byStopPoint;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto& t = tracks[i];
    if (anyBridge) {
      const Pos3 mid = TrackMidpoint(t);
      byMidpoint.Add(mid.x, mid.y, t.startDir, i);
    }
    if (anyStop && t.endCount == 1) {
      const Pos3 p = BufferStopPoint(t);
      byStopPoint.Add(p.x, p.y, EndDirection(t), i);
    }
  }
  for (size_t mi = 0; mi < immos.size(); ++mi) {
    const auto& m = immos[mi];
    std::optional<size_t> hit;
    if (IsBridgeModel(m))
      hit = byMidpoint.First(m.pos.x, m.pos.y, m.dir);
    else if (IsBufferStopModel(m))
      hit = byStopPoint.First(m.pos.x, m.pos.y, m.dir);
    if (hit) tracks[*hit].attachedImmo = static_cast<int32_t>(mi);
  }
}

void AnlageDoc::SyncAttachedImmos() {
  // attachedAtLoad is in track order: walked alongside.
  size_t next = 0;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const GleisRec& t = tracks[i];
    while (next < attachedAtLoad.size() && attachedAtLoad[next].track < i) ++next;
    if (t.attachedImmo == kNoIndex || static_cast<size_t>(t.attachedImmo) >= immos.size()) continue;
    ImmoRec& m = immos[static_cast<size_t>(t.attachedImmo)];
    const auto [target, targetDir] = AttachedPlace(t, m);
    if (next < attachedAtLoad.size() && attachedAtLoad[next].track == i) {
      const AttachedAtLoad& was = attachedAtLoad[next];
      if (was.immo == t.attachedImmo && was.target == target && SameBits(was.targetDir, targetDir) &&
          was.pos == m.pos && SameBits(was.dir, m.dir))
        continue;  // neither the element nor the model moved since Load
    }
    m.pos = target;
    m.dir = targetDir;
  }
}

}  // namespace nahtstein
