// Writes the bundled demo layouts and the demo host folder:
//   make_demo_layout EXAMPLES_DIR
// demo.anl holds every track type, switches with settings, a bridge element and a plain
// track carrying a bridge model, a dead-end track with its buffer stop, the two marker
// elements, a connector track, a coupled train, a vehicle with a ".dll" model and a data
// sheet, a short train before a switch to turn, and five cameras. demo2.anl is a small
// layout with a connector model, made to be joined onto demo.anl.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/anlage_doc.h"
#include "support/messages.h"
#include "testkit/layout_builder.h"

using namespace nahtstein;
using namespace nahtstein::test;

namespace fs = std::filesystem;

namespace {

constexpr int kEt420ExtraLength = 12;

// Data sheets as the demo host folder holds them.
class DemoSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string& rolFile) override {
    return rolFile == "Elektro\\ET420.dll" ? kEt420ExtraLength : 0;
  }
};

LayoutSpec Demo() {
  LayoutSpec s;
  auto& T = s.tracks;
  // Main line along x: marker 1 | track | switch | track with bridge model | bridge element |
  // styled track | marker 2 | connector track.
  T.push_back(MakeMarker(1, 1, {0, 0, 0}, {1000, 0, 0}));
  T.push_back(MakeTrack(2, 1, {1000, 0, 0}, {3000, 0, 0}));
  T.push_back(MakeTrack(3, 3, {3000, 0, 0}, {5000, 0, 0}, {1, 0, 0}, "Weiche"));
  T.back().switchPos = 1;
  T.push_back(MakeTrack(4, 1, {5000, 0, 0}, {7000, 0, 0}));
  T.push_back(MakeTrack(6, 6, {7000, 0, 0}, {9000, 0, 0}, {1, 0, 0}, "Bruecke"));
  T.back().style = 0;
  T.back().SetModel("\\Bruecken\\Stahlbruecke.mod");
  T.push_back(MakeTrack(7, 7, {9000, 0, 0}, {11000, 0, 50}, {1, 0, 0}, "el. Gleis"));
  T.push_back(MakeMarker(8, 2, {11000, 0, 50}, {12000, 0, 50}));
  T.push_back(MakeTrack(15, 1, {12000, 0, 50}, {13000, 0, 50}, {1, 0, 0}, "_Nahtstein01"));
  // Branch: a curved dead-end track behind the switch's end 3.
  T.push_back(MakeTrack(5, 2, {5000, 0, 0}, {7000, 1000, 0}, {1, 0, 0}, "Abstellgleis"));
  // A yard of the other switch kinds and a crossing with five ends.
  T.push_back(MakeTrack(9, 4, {0, 5000, 0}, {2000, 5000, 0}, {1, 0, 0}, "Dreierweiche"));
  T.back().switchPos2 = 1;
  T.push_back(MakeTrack(10, 8, {3000, 5000, 0}, {5000, 5400, 0}, {1, 0, 0}, "Weiche"));
  T.back().switchPos = 1;
  T.push_back(MakeTrack(11, 9, {6000, 5000, 0}, {8000, 5000, 0}, {1, 0, 0}, "Dreierweiche"));
  T.back().style = 2;
  T.push_back(MakeTrack(12, 11, {9000, 5000, 0}, {10000, 5000, 0}, {1, 0, 0}, "Kreuzung"));
  T.back().endCount = 5;
  T.back().ext().dirA = {0, 1, 0};
  T.back().ext().dirB = {0.70710677f, 0.70710677f, 0};
  T.back().ext().point = {9500, 5000, 0};
  T.back().ext().value = 2.5f;
  T.push_back(MakeTrack(13, 1, {10000, 5000, 0}, {11000, 5000, 0}));
  T.push_back(MakeTrack(14, 1, {9500, 4000, 0}, {9500, 4500, 0}, {0, 1, 0}));
  T.push_back(MakeTrack(16, 1, {9500, 5500, 0}, {9500, 6000, 0}, {0, 1, 0}));

  auto at = [&](uint16_t id) -> GleisRec& {
    for (auto& t : T)
      if (t.id == id) return t;
    throw std::runtime_error("no track");
  };
  Connect(at(1), 2, at(2), 1);
  Connect(at(2), 2, at(3), 1);
  Connect(at(3), 2, at(4), 1);
  Connect(at(3), 3, at(5), 1);
  Connect(at(4), 2, at(6), 1);
  Connect(at(6), 2, at(7), 1);
  Connect(at(7), 2, at(8), 1);
  Connect(at(8), 2, at(15), 1);
  Connect(at(9), 2, at(10), 1);
  Connect(at(10), 2, at(11), 1);
  Connect(at(11), 2, at(12), 1);
  Connect(at(12), 2, at(13), 1);
  Connect(at(12), 3, at(14), 2);
  Connect(at(12), 5, at(16), 1);

  auto& M = s.immos;
  M.push_back(MakeImmo(1, "Geb\xE4ude\\Bahnhof", {2000, -1500, -100}));
  M.back().length = 2400;
  M.back().width = 1200;
  M.push_back(MakeImmo(2, "..\\Bruecken\\Bruecke1", {6000, 0, 0}));  // rides on track 4
  M.push_back(MakeImmo(3, "..\\Prellbock\\Prellbock1", {0, 0, 0}));  // rides on track 5 (placed below)
  M.push_back(MakeImmo(4, "Natur\\Baum", {4000, 2500, -100}, {0.8660254f, 0.5f, 0}));
  M.push_back(MakeImmo(5, "Natur\\Baum", {4300, 2600, -100}, {0.5f, 0.8660254f, 0}));

  RawRoll lok;
  lok.id = 2;
  lok.rolFile = "Dampf\\BR50.rol";
  lok.name = "BR 50";
  lok.wheelbase = 1200, lok.overhangFront = 150, lok.totalLength = 1500;
  lok.mass = 100;
  lok.drivePerMass = 0.5f;
  lok.stateValue = 1, lok.stateFlag = 1, lok.coupled = 1;
  lok.rearId = 1, lok.rearSide = 1;
  lok.trackId = 2, lok.trackPos = 1500;
  RawRoll wagen1;
  wagen1.id = 1;
  wagen1.rolFile = "Wagen\\Gueterwagen.rol";
  wagen1.name = "G\xFCterwagen";
  wagen1.coupled = 1;
  wagen1.frontId = 2, wagen1.frontSide = 2;
  wagen1.rearId = 3, wagen1.rearSide = 1;
  wagen1.trackId = 2, wagen1.trackPos = 600;
  RawRoll wagen2 = wagen1;
  wagen2.id = 3;
  wagen2.name = "G\xFCterwagen_2";
  wagen2.frontId = 1, wagen2.frontSide = 2;
  wagen2.rearId = 0, wagen2.rearSide = 0;
  wagen2.trackPos = 100, wagen2.placeFlag = 1;
  RawRoll et;
  et.id = 4;
  et.rolFile = "Elektro\\ET420.dll";
  et.name = "ET 420";
  et.extra = {'E', 'T', '4', '2', '0', 0, 1, 2, 3, 4, 5, 6};
  et.trackId = 13, et.trackPos = 200;
  s.rolls = {lok, wagen1, wagen2, et};

  for (int i = 0; i < 5; ++i) {
    s.cameras[i].dir = {0.70710677f, 0, -0.70710677f};
    s.cameras[i].pos = {-1000 + 2500 * i, 0, 1000};
    s.cameras[i].setting = i;
    s.cameras[i].viewDistance = 1000;
  }
  s.props.tripleA = {1, 2, 3};
  s.props.tripleB = {4, 5, 6};
  s.props.value = 7;
  return s;
}

// A short train for turning ("Rollmaterial", "Rollmat. drehen"), south of the main line:
// track 51 -> end 1 of switch 52 (set to its end 3) -> 53 straight on, 54 branching off.
// "V 100" stands near the switch facing away from it with "Personenwagen" coupled at its
// front; turned, it walks its wheelbase through the switch onto the branch.
void AddTurningTrain(LayoutSpec& s) {
  s.tracks.push_back(MakeTrack(51, 1, {0, -5000, 0}, {2000, -5000, 0}));
  s.tracks.push_back(MakeTrack(52, 3, {2000, -5000, 0}, {2500, -5000, 0}, {1, 0, 0}, "Weiche"));
  s.tracks.back().switchPos = 0;
  s.tracks.push_back(MakeTrack(53, 1, {2500, -5000, 0}, {4500, -5000, 0}));
  s.tracks.push_back(MakeTrack(54, 1, {2500, -5000, 0}, {4500, -4000, 0}));
  const size_t first = s.tracks.size() - 4;
  GleisRec* t = &s.tracks[first];
  Connect(t[0], 2, t[1], 1);
  Connect(t[1], 2, t[2], 1);
  Connect(t[1], 3, t[3], 1);

  RawRoll lok;
  lok.id = 11;
  lok.rolFile = "Diesel\\V100.rol";
  lok.name = "V 100";
  lok.wheelbase = 900, lok.overhangFront = 150, lok.totalLength = 1200;
  lok.mass = 60;
  lok.drivePerMass = 0.5f;
  lok.brakePerMass = 0.125f;
  lok.coupled = 1;
  lok.frontId = 12, lok.frontSide = 2;
  lok.trackId = 51, lok.trackPos = 1800, lok.placeFlag = 0;
  RawRoll wagen;
  wagen.id = 12;
  wagen.rolFile = "Wagen\\Personenwagen.rol";
  wagen.name = "Personenwagen";
  wagen.wheelbase = 700, wagen.overhangFront = 100, wagen.totalLength = 900;
  wagen.mass = 25;
  wagen.coupled = 1;
  wagen.rearId = 11, wagen.rearSide = 1;
  wagen.trackId = 51, wagen.trackPos = 800, wagen.placeFlag = 0;
  s.rolls.push_back(lok);
  s.rolls.push_back(wagen);
}

// For the Konvertieren page: a branch line south of the turning train with a dead-end track
// without its buffer stop, a wooden bridge element and a buffer-stop element at the open
// end: 40 (end track) | 41 | 42 (bridge) | 43 | 44 (buffer-stop element).
void AddKonvertierenExamples(LayoutSpec& s) {
  auto& T = s.tracks;
  const size_t first = T.size();
  T.push_back(MakeTrack(40, 2, {0, -9000, 0}, {-1500, -9000, 0}, {-1, 0, 0}, "Abstellgleis"));
  T.push_back(MakeTrack(41, 1, {0, -9000, 0}, {2000, -9000, 0}));
  T.push_back(MakeTrack(42, 6, {2000, -9000, 0}, {4000, -9000, 0}, {1, 0, 0}, "Bruecke"));
  T.back().SetModel("\\Bruecken\\Holzbruecke.mod");
  T.push_back(MakeTrack(43, 1, {4000, -9000, 0}, {6000, -9000, 0}));
  T.push_back(MakeTrack(44, 6, {6000, -9000, 0}, {6400, -9000, 0}, {1, 0, 0}, "Prellbock"));
  T.back().SetModel("\\Bruecken\\Prellbock2.mod");
  Connect(T[first], 1, T[first + 1], 1);
  for (size_t i = first + 1; i + 1 < T.size(); ++i) Connect(T[i], 2, T[i + 1], 1);
}

LayoutSpec Demo2() {
  LayoutSpec s;
  s.tracks.push_back(MakeTrack(1, 1, {0, 0, 0}, {2000, 0, 0}, {0, 1, 0}));
  s.tracks.back().endPos = {0, 2000, 0};
  s.tracks.push_back(MakeTrack(2, 1, {0, 2000, 0}, {0, 4000, 0}, {0, 1, 0}));
  Connect(s.tracks[0], 2, s.tracks[1], 1);
  s.immos.push_back(MakeImmo(1, "_Nahtstein0", {0, 0, -100}, {0, -1, 0}));
  s.immos.push_back(MakeImmo(2, "Geb\xE4ude\\Stellwerk", {500, 1000, -100}, {0, 1, 0}));
  RawRoll w;
  w.id = 1;
  w.rolFile = "Wagen\\Gueterwagen.rol";
  w.name = "G\xFCterwagen";
  w.trackId = 2;
  w.trackPos = 300;
  s.rolls = {w};
  for (auto& c : s.cameras) c.dir = {0, 1, 0};
  return s;
}

// The library's writer recomputes the vehicles' derived values; store what it writes, so
// that loading and saving the demo changes nothing.
std::vector<uint8_t> Settle(std::vector<uint8_t> bytes, bool attachStop) {
  for (int round = 0; round < 4; ++round) {
    AnlageDoc doc;
    SilentMessages quiet;
    DemoSheets sheets;
    if (!doc.LoadBytes(bytes, quiet, &sheets)) throw std::runtime_error("demo layout does not load");
    if (attachStop && round == 0) {
      // The buffer stop goes where the document puts buffer stops: at the dead end's
      // buffer-stop point, turned along its end direction.
      for (size_t i = 0; i < doc.tracks.size(); ++i)
        if (doc.tracks[i].id == 5) doc.tracks[i].attachedImmo = 2;
    }
    auto next = doc.Serialize();
    if (next == bytes) return bytes;
    bytes = std::move(next);
  }
  throw std::runtime_error("demo layout does not settle");
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void WriteText(const fs::path& p, const std::string& text) { Write(p, std::vector<uint8_t>(text.begin(), text.end())); }

// Track-style files for the Bearbeiten page's "nach:" list; gleis_beton.ini has no number
// in its name and stays out of that list.
void WriteEditDemoFiles(const fs::path& host) {
  const std::pair<int, const char*> styles[] = {
      {0, "Gleis"}, {1, "el. Gleis"}, {2, "Strasse"}, {8, "Wasserweg"}, {12, "Kanal"}};
  for (const auto& [number, name] : styles)
    WriteText(host / "Gleise" / ("Gleis" + std::to_string(number) + ".ini"),
              std::string("[Gleis]\r\nName=") + name + "\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_layout EXAMPLES_DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  try {
    LayoutSpec demoSpec = Demo();
    AddTurningTrain(demoSpec);
    AddKonvertierenExamples(demoSpec);
    const auto demo = Settle(BuildLayout(demoSpec), true);
    const auto demo2 = Settle(BuildLayout(Demo2()), false);
    Write(dir / "demo.anl", demo);
    Write(dir / "demo2.anl", demo2);
    const fs::path host = dir / "ubek";
    Write(host / "Anlagen" / "Demo.anl", demo);
    WriteText(host / "Rollmaterial" / u8"Datenblätter" / "ET420.txt",
              "Datenblatt ET 420\r\n\r\n[Ubek]\r\nZusLen=" + std::to_string(kEt420ExtraLength) + "\r\n");
    WriteText(host / "Gleise" / "gleis_beton.ini", "[Gleis]\r\nName=Betonschwellen\r\n");
    WriteText(host / "Prellbock" / "Prellbock1.mod", "");
    for (const char* stop : {"Prellbock2.mod", "Holzprellbock.mod"}) WriteText(host / "Prellbock" / stop, "");
    WriteText(host / "Modelle" / "Natur" / "Baum.mod", "");
    WriteText(host / "Modelle" / u8"Gebäude" / "Bahnhof.mod", "");
    WriteEditDemoFiles(host);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_layout: %s\n", e.what());
    return 1;
  }
  return 0;
}
