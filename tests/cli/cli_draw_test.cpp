// nahtstein bild end to end: what it refuses, that it writes only the picture, and the
// picture read back with the XML reader: every record once, marked as the command of the
// same options would change it.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/xml_reader.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeImmo;
using test::MakeTrack;
using test::RunCli;
using test::XmlElement;

TEST(CliBild, RefusalsAndFailuresWriteNothing) {
  test::TempDir dir;
  // One element is enough here, because the cases are about paths, options and exit codes and not
  // about what is drawn.
  test::LayoutSpec s;
  s.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}));
  const auto layout = dir / "a.anl";
  const auto original = test::BuildLayout(s);
  test::WriteBytes(layout, original);
  const std::string svg = (dir / "a.svg").string();
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string err;
  };
  // Exit code 2 stands for wrong usage, 1 for a run that failed. The second case aims the picture
  // at the layout itself, which must be refused before the file is opened for writing. The last
  // one names a folder that does not exist, and it is not created.
  const Case cases[] = {
      {{"bild", layout.string()}, 2, "--svg fehlt.\nMehr dazu: nahtstein --help\n"},
      {{"bild", layout.string(), "--svg", layout.string()},
       2,
       "--svg " + layout.string() + ": das Bild würde eine Anlage überschreiben.\n"},
      {{"bild", layout.string(), "--svg", svg, "--gleisstrang"}, 1, "Marker nicht gefunden!\n"},
      {{"bild", (dir / "fehlt.anl").string(), "--svg", svg},
       1,
       (dir / "fehlt.anl").string() + " kann nicht geöffnet werden: Datei nicht gefunden.\nAnlage " +
           (dir / "fehlt.anl").string() + " nicht OK!\n"},
      {{"bild", layout.string(), "--svg", (dir / "kein" / "a.svg").string()},
       1,
       (dir / "kein" / "a.svg").string() + " kann nicht geöffnet werden!\n"},
  };
  // No case may leave a picture behind, not even the ones that fail after the layout has been
  // loaded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exit);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_EQ(test::ReadBytes(layout), original);
  }
  const auto ok = RunCli({"bild", layout.string(), "--svg", svg, "--gleise", "--xmax", "5"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  // Success is silent on both streams; the picture is the whole result.
  EXPECT_EQ(ok.out + ok.err, "");
  EXPECT_TRUE(std::filesystem::exists(svg));
  EXPECT_EQ(test::ReadBytes(layout), original);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // the layout and the picture, nothing left beside them
}

// What a picture holds, reduced to what the tests compare. The counts keep duplicates while the
// sets of marked numbers do not, so a record drawn twice shows up in count.
struct Drawn {
  std::map<std::string, int> count;             // by first class word ("gleis", "immobilie", ...)
  std::map<std::string, std::set<int>> marked;  // "gleis loeschen" -> numbers
  std::map<std::string, int> groupChildren;     // elements directly in each top-level group
  std::vector<std::string> titles;
};

// Parses the picture and collects it in two passes: the direct children of the root for the group
// sizes, then all descendants for titles and records. A picture that cannot be parsed fails the
// test and gives an empty result, so the caller's own checks still run.
Drawn ReadSvg(const std::filesystem::path& path) {
  const auto bytes = test::ReadBytes(path);
  const auto xml = test::ParseXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  Drawn d;
  EXPECT_TRUE(xml.root) << xml.error;
  if (!xml.root) return d;
  // Groups without an id are added together under the empty name.
  for (const XmlElement& top : xml.root->children)
    if (top.name == "g") d.groupChildren[top.Attribute("id").value_or("")] += static_cast<int>(top.children.size());
  for (const XmlElement* e : xml.root->Descendants()) {
    if (e->name == "title") d.titles.push_back(e->text);
    const std::string cls = e->Attribute("class").value_or("");
    const auto nr = e->Attribute("data-nr");
    // An element counts as a record if it has both a class and a number; outlines, labels and the
    // like are passed over.
    if (cls.empty() || !nr) continue;
    // With a single class word find gives npos, and substr then takes the whole text. The class
    // "gleis loeschen" with number 3 adds one to count["gleis"] and puts 3 into marked["gleis
    // loeschen"].
    const std::string kind = cls.substr(0, cls.find(' '));
    ++d.count[kind];
    for (const char* mark : {"loeschen", "strang", "marker", "nahtstein"})
      if (cls.find(mark) != std::string::npos) d.marked[kind + " " + mark].insert(std::stoi(*nr));
  }
  return d;
}

// Four elements in a row along x (ids 1..4, 10 m each, the last a dead end), a switch
// branch, three houses, vehicles on elements 1, 2 and 4, a connector model.
test::LayoutSpec Row() {
  // The row lies on y = 0 from 0 m to 40 m, and the switch with element 6 lies apart from it, so a
  // strand along the row never reaches them.
  test::LayoutSpec s;
  for (uint16_t id = 1; id <= 3; ++id)
    s.tracks.push_back(MakeTrack(id, kGleisGleis, {(id - 1) * 1000, 0, 0}, {id * 1000, 0, 0}));
  s.tracks.push_back(MakeTrack(4, kGleisAbstell, {3000, 0, 0}, {4000, 0, 0}, {1, 0, 0}, "Abstellgleis"));
  s.tracks.push_back(MakeTrack(5, kGleisWeiche, {0, 1000, 0}, {1000, 1500, 0}, {1, 0, 0}, "Weiche"));
  s.tracks.push_back(MakeTrack(6, kGleisGleis, {1000, 1000, 0}, {2000, 1000, 0}));
  // The bound is 4 and not the size, because the switch and element 6 are not part of the row;
  // they are joined on the next line by end 3 of the switch.
  for (size_t i = 0; i + 1 < 4; ++i) Connect(s.tracks[i], 2, s.tracks[i + 1], 1);
  Connect(s.tracks[4], 3, s.tracks[5], 1);
  // The angle brackets, the ampersand and the quotes would break the XML if the name were written
  // unescaped.
  s.immos.push_back(MakeImmo(1, "Haus <Nr. 1> & \"Hof\"", {500, 500, 0}));
  s.immos.push_back(MakeImmo(2, "Haus", {3500, 500, 0}));
  // The connector sits at the open end of element 4, which is where the second layout is joined.
  s.immos.push_back(MakeImmo(3, "_Nahtstein0", {4000, 0, 0}));
  for (uint16_t id : {1, 2, 4}) {
    test::RawRoll r;
    r.id = id;
    r.name = "Wagen" + std::to_string(id);
    r.trackId = id;
    r.trackPos = 500;
    s.rolls.push_back(r);
  }
  return s;
}

// Compares two files by record number and returns the numbers missing from the second; kind 0 is
// elements, 1 buildings, 2 vehicles. This relies on the deletion leaving the numbers of the
// remaining records as they were.
std::set<int> GoneIds(const std::filesystem::path& before, const std::filesystem::path& after, int kind) {
  test::RecordingMessages m;
  AnlageDoc a, b;
  EXPECT_TRUE(a.Load(before, m, nullptr));
  EXPECT_TRUE(b.Load(after, m, nullptr));
  std::set<int> all, kept;
  auto collect = [kind](const AnlageDoc& d, std::set<int>& out) {
    if (kind == 0)
      for (const auto& t : d.tracks) out.insert(t.id);
    if (kind == 1)
      for (const auto& t : d.immos) out.insert(t.id);
    if (kind == 2)
      for (const auto& t : d.rolls) out.insert(t.id);
  };
  collect(a, all);
  collect(b, kept);
  std::set<int> gone;
  for (int id : all)
    if (!kept.count(id)) gone.insert(id);
  return gone;
}

TEST(BildSvg, HoldsEveryRecordAndMarksWhatLoeschenDeletes) {
  test::TempDir dir;
  const auto layout = dir / "row.anl";
  const auto original = test::BuildLayout(Row());
  test::WriteBytes(layout, original);

  // Each set has at least one box limit, which is why the box group is expected in all three
  // pictures. The last set combines a strand with a box that applies to buildings.
  const std::vector<std::vector<std::string>> optionSets = {
      {"--gleise", "--xmax", "25"},
      {"--immobilien", "--rollmaterial", "--xmin", "20", "--rest-loeschen"},
      {"--gleisstrang", "--marker", "vorwaerts", "--start", "2", "--ende", "3", "--immobilien", "--ymin", "4"},
  };
  for (const auto& options : optionSets) {
    SCOPED_TRACE(options.front());
    std::vector<std::string> draw = {"bild", layout.string(), "--svg", (dir / "bild.svg").string()};
    draw.insert(draw.end(), options.begin(), options.end());
    const auto r = RunCli(draw);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::ReadBytes(layout), original);  // only the picture is written

    Drawn d = ReadSvg(dir / "bild.svg");
    // at() throws when a kind is not drawn at all, so a missing kind cannot pass as zero. Row()
    // names no cameras; the five come with the built test layout.
    EXPECT_EQ(d.count.at("gleis"), 6);
    EXPECT_EQ(d.count.at("immobilie"), 3);
    EXPECT_EQ(d.count.at("rollmaterial"), 3);
    EXPECT_EQ(d.count.at("kamera"), 5);
    EXPECT_EQ(d.marked["immobilie nahtstein"], std::set<int>{3});
    EXPECT_EQ(d.groupChildren["loeschbereich"], 1);

    // The deletion runs on a copy, so that layout is still there as the state before it.
    const auto copy = dir / "run.anl";
    test::WriteBytes(copy, original);
    std::vector<std::string> run = {"loeschen", copy.string()};
    run.insert(run.end(), options.begin(), options.end());
    ASSERT_EQ(RunCli(run).exitCode, 0);
    // For a kind that the options leave alone, the map gives an empty set, which must equal the
    // empty set of deleted numbers. This way marks that are too many fail just like marks that are
    // missing.
    EXPECT_EQ(d.marked["gleis loeschen"], GoneIds(layout, copy, 0));
    EXPECT_EQ(d.marked["immobilie loeschen"], GoneIds(layout, copy, 1));
    EXPECT_EQ(d.marked["rollmaterial loeschen"], GoneIds(layout, copy, 2));
  }
}

TEST(BildSvg, NamesAndNumbersAreTitles) {
  test::TempDir dir;
  test::WriteBytes(dir / "row.anl", test::BuildLayout(Row()));
  ASSERT_EQ(RunCli({"bild", (dir / "row.anl").string(), "--svg", (dir / "b.svg").string()}).exitCode, 0);
  Drawn d = ReadSvg(dir / "b.svg");
  auto has = [&](const std::string& t) { return std::find(d.titles.begin(), d.titles.end(), t) != d.titles.end(); };
  // The switch branch leaves (0, 1000) along x and ends at (1000, 1500), 10 m on and 5 m aside.
  // That is an arc of radius (10² + 5²) / (2 * 5) = 12.5 m over 0.9273 rad, so 12.5 * 0.9273 =
  // 11.59 m.
  EXPECT_TRUE(has("Gleis Nr. 5 (Weiche), Länge 11,59 m"));
  // The reader has undone the escaping, so the title must hold the name just as it stands in the
  // layout.
  EXPECT_TRUE(has("Immobilie Nr. 1 \"Haus <Nr. 1> & \"Hof\"\""));
  EXPECT_TRUE(has("Rollmaterial Nr. 4 \"Wagen4\" auf Gleis Nr. 4"));
  // count() asks without adding the key, which the index operator would do.
  EXPECT_EQ(d.groupChildren.count("loeschbereich"), 0u);  // no box without box options
}

TEST(BildSvg, AJoinShowsTheSecondLayoutInPlaceAndTheSeam) {
  test::TempDir dir;
  test::WriteBytes(dir / "a.anl", test::BuildLayout(Row()));
  test::LayoutSpec b;
  b.tracks.push_back(MakeTrack(1, kGleisGleis, {0, 0, 0}, {1000, 0, 0}));
  b.tracks.push_back(MakeTrack(2, kGleisGleis, {1000, 0, 0}, {2000, 500, 0}));
  // This connector lies at the origin and the one in Row() at x = 4000, so the second layout has
  // to be moved for the two to meet.
  b.immos.push_back(MakeImmo(1, "_Nahtstein0", {0, 0, 0}));
  b.immos.push_back(MakeImmo(2, "Schuppen", {500, 500, 0}));
  test::WriteBytes(dir / "b.anl", test::BuildLayout(b));
  const auto r = RunCli(
      {"bild", (dir / "a.anl").string(), "--svg", (dir / "j.svg").string(), "--anlage2", (dir / "b.anl").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Drawn d = ReadSvg(dir / "j.svg");
  EXPECT_EQ(d.groupChildren["anlage2"], 3);  // two elements and the shed; the connector goes
  EXPECT_EQ(d.groupChildren["nahtstein"], 1);

  // Without a connector in the second layout, the join's own message.
  b.immos.erase(b.immos.begin());
  test::WriteBytes(dir / "b.anl", test::BuildLayout(b));
  const auto fail = RunCli(
      {"bild", (dir / "a.anl").string(), "--svg", (dir / "k.svg").string(), "--anlage2", (dir / "b.anl").string()});
  EXPECT_EQ(fail.exitCode, 1);
  // The leading "2:" tells which of the two layouts lacks the connector. The picture gets a new
  // name, because j.svg exists from the first run and would hide whether this one wrote anything.
  EXPECT_EQ(fail.err, "2: Nahtstein nicht gefunden!\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "k.svg"));
}

}  // namespace
}  // namespace nahtstein
