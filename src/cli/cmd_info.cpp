// nahtstein info: what a layout holds.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "cli/commands.h"
#include "document/anlage_doc.h"
#include "geometry/track_shape.h"
#include "operations/join.h"
#include "operations/strand.h"
#include "support/numbers.h"
#include "support/paths.h"
#include "support/text.h"

namespace nahtstein::cli {

namespace {

// Loads one layout and prints a summary to stdout without changing it. PrintInfo makes one pass
// over the tracks for the counts per type and the extent, adds the placed models to that extent,
// and then prints connectors, start markers, cameras and, on request, a line per track. Lengths
// and positions are stored in hundredths of a metre, and this helper converts them for output: 250
// units are 2.5 m, shown with two decimals.
std::string Metres(int64_t units) { return FormatFixed(static_cast<double>(units) / 100.0, 2); }

// Starts inside out, with lo at the maximum and hi at the minimum, so the first point sets both:
// after adding x = 5, lo[0] and hi[0] are 5. The 64-bit values leave room for the height offset on
// top of a 32-bit z.
struct Box {
  int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
  int64_t hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
  void Add(const Pos3& p, int32_t zOffset = 0) {
    const int64_t v[3] = {p.x, p.y, int64_t{p.z} + zOffset};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v[i]);
      hi[i] = std::max(hi[i], v[i]);
    }
  }
  // Testing one axis is enough, since Add updates all three together.
  bool empty() const { return lo[0] > hi[0]; }
};

std::string Direction(float v) { return FormatFixed(v, 3); }

// One element: number, type, name, where its ends lead and its length, so that the
// numbers for "Marker definieren" can be found.
std::string TrackLine(const GleisRec& t) {
  std::string ends;
  // Ends are numbered from 1 as in the printed text, while links is indexed from 0. An otherId of
  // 0 marks an open end, so a track may read "1: Nr. 12 Ende 2, 2: offen".
  for (int e = 1; e <= LinkedEndCount(t); ++e) {
    const GleisLink& l = t.links[static_cast<size_t>(e - 1)];
    ends += fmt::format("{}{}: {}", e > 1 ? ", " : "", e,
                        l.otherId == 0 ? std::string("offen") : fmt::format("Nr. {} Ende {}", l.otherId, l.otherEnd));
  }
  std::string name = fmt::format("\"{}\"", ShownName(t.name));
  if (t.model()) name += fmt::format(" Modell \"{}\"", ShownName(*t.model()));
  // TrackLength is rounded to whole units before conversion, and a track without linked ends shows
  // "keine" in place of an empty list.
  return fmt::format("Gleis Nr. {}: Typ {} ({}), {}, Enden {}, Länge {}", t.id, t.type, GleisTypeName(t.type), name,
                     ends.empty() ? std::string("keine") : ends,
                     Metres(static_cast<int64_t>(std::llround(TrackLength(t)))));
}

void PrintInfo(AnlageDoc& doc, const std::string& path, bool listTracks) {
  auto line = [](const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
  };
  line(fmt::format("Anlage: {}", ShownPath(path)));
  // An ordered map, so the counts per type come out by ascending type number.
  std::map<int32_t, size_t> byType;
  Box box;
  for (const auto& t : doc.tracks) {
    ++byType[t.type];
    // Just the two end points enter the box, so the extent says nothing about how far a curve
    // swings out between them.
    box.Add(t.startPos);
    box.Add(t.endPos);
  }
  line(fmt::format("Gleise: {}", doc.tracks.size()));
  for (const auto& [type, n] : byType) line(fmt::format("Gleise Typ {} ({}): {}", type, GleisTypeName(type), n));
  line(fmt::format("Immobilien: {}", doc.immos.size()));
  // Placed models are shown at the height the pages use, 1 m above the stored value.
  for (const auto& m : doc.immos) box.Add(m.pos, 100);
  line(fmt::format("Rollmaterial: {}", doc.rolls.size()));
  // Counts vehicles, not couplings: two vehicles joined to each other add 2, and one coupled at
  // both ends adds 1.
  const size_t coupled = static_cast<size_t>(std::count_if(
      doc.rolls.begin(), doc.rolls.end(), [](const RollRec& r) { return r.frontId != 0 || r.rearId != 0; }));
  line(fmt::format("Rollmaterial gekuppelt: {}", coupled));
  // Without tracks and placed models the box still holds its start values, which must not be
  // printed. Vehicles and cameras do not widen it.
  if (!box.empty()) {
    static const char* kAxis[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
      line(fmt::format("Bereich {}: {} bis {}", kAxis[i], Metres(box.lo[i]), Metres(box.hi[i])));
  }
  // Connectors can appear as placed models and as tracks, so both lists are searched; the model
  // name is compared without regard to ASCII case.
  for (const auto& m : doc.immos)
    if (EqualsIgnoreAsciiCase(m.name, "_Nahtstein0"))
      line(fmt::format("Nahtstein: Immobilie Nr. {} \"{}\" bei X {} Y {}", m.id, ShownName(m.name), Metres(m.pos.x),
                       Metres(m.pos.y)));
  for (const auto& t : doc.tracks)
    if (IsConnectorTrack(t)) line(fmt::format("Nahtstein: Gleis Nr. {} \"{}\"", t.id, ShownName(t.name)));
  // The model name is dereferenced without a test, which relies on IsStartMarker accepting just
  // tracks that have one.
  for (const auto& t : doc.tracks)
    if (IsStartMarker(t)) line(fmt::format("Marker: Gleis Nr. {} \"{}\"", t.id, ShownName(*t.model())));
  for (size_t i = 0; i < doc.cameras.size(); ++i) {
    const KameraRec& c = doc.cameras[i];
    line(fmt::format("Kamera {}: X {} Y {} Z {}, Blickrichtung {} {} {}, Sichtweite {}, Einstellung {}", i + 1,
                     Metres(c.pos.x), Metres(c.pos.y), Metres(c.pos.z), Direction(c.dir.x), Direction(c.dir.y),
                     Direction(c.dir.z), Metres(c.viewDistance), c.setting));
  }
  if (listTracks)
    for (const auto& t : doc.tracks) line(TrackLine(t));
  std::fflush(stdout);
}

}  // namespace

void RegisterInfo(CLI::App& app, CliContext& ctx) {
  auto* sub = app.add_subcommand("info", "zeigt, was eine Anlage enthält");
  AddLayoutArgument(*sub, ctx);
  // The flag is bound to a bool on the heap that the closure shares; a local variable would be
  // gone by the time parsing writes to it.
  auto listTracks = std::make_shared<bool>(false);
  sub->add_flag("--gleise", *listTracks,
                "jedes Gleis auf einer Zeile: Nummer, Typ, Name, Enden, Länge (die Nummern für \"Marker definieren\")");
  sub->callback([&ctx, listTracks] {
    ctx.run = [&ctx, listTracks] {
      AnlageDoc doc;
      if (!LoadPageLayout(doc, ctx.state.currentLayoutPath, ctx.messages)) return kExitFailed;
      PrintInfo(doc, ctx.state.currentLayoutPath, *listTracks);
      return kExitOk;
    };
  });
}

}  // namespace nahtstein::cli
