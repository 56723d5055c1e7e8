// `nahtstein bild`: the picture read back with Qt's XML reader.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeImmo;
using test::MakeTrack;
using test::RunCli;

// What a test needs to know of one picture. The counts are per element, while the marked numbers
// are sets, so a number drawn twice shows once there.
struct Drawn {
  std::map<std::string, int> count;             // by first class word ("gleis", "immobilie", ...)
  std::map<std::string, std::set<int>> marked;  // "gleis loeschen" -> numbers
  std::map<std::string, int> groupChildren;     // elements directly in each top-level group
  std::vector<std::string> titles;
};

// Reads the file in one pass and keeps the nesting depth by hand: the root is depth 1, the
// top-level groups are depth 2 and their direct children depth 3.
Drawn ReadSvg(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  Drawn d;
  int depth = 0;
  std::string group;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      const auto attrs = xml.attributes();
      if (depth == 2 && xml.name() == u"g") group = attrs.value("id").toString().toStdString();
      if (depth == 3) ++d.groupChildren[group];
      // readElementText also consumes the closing tag, so the EndElement branch never sees it and
      // the depth has to be lowered here. Without that, everything after the first title would
      // seem one level too deep.
      if (xml.name() == u"title") d.titles.push_back(xml.readElementText().toStdString()), --depth;
      const std::string cls = attrs.value("class").toString().toStdString();
      // Only elements with both a class and a record number count as drawn records. The depth was
      // already raised above, so skipping the rest keeps it right.
      if (cls.empty() || !attrs.hasAttribute("data-nr")) continue;
      // With no space in the class, find gives npos and substr returns the whole word.
      const std::string kind = cls.substr(0, cls.find(' '));
      ++d.count[kind];
      const int nr = attrs.value("data-nr").toInt();
      // An element can carry several marks: class "gleis loeschen strang" with number 2 puts 2
      // into both "gleis loeschen" and "gleis strang".
      for (const char* mark : {"loeschen", "strang", "marker", "nahtstein"})
        if (cls.find(mark) != std::string::npos) d.marked[kind + " " + mark].insert(nr);
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  // The loop also ends on a parse error, so this tells a complete picture from a broken one.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return d;
}

// Four elements in a row along x (ids 1..4, 10 m each, the last a dead end), a switch
// branch, three houses, vehicles on elements 1, 2 and 4, a connector model.
test::LayoutSpec Row() {
  test::LayoutSpec s;
  // Coordinates are in centimetres: element 2 runs from x = 1000 to x = 2000, which is 10 m.
  for (uint16_t id = 1; id <= 3; ++id)
    s.tracks.push_back(MakeTrack(id, kGleisGleis, {(id - 1) * 1000, 0, 0}, {id * 1000, 0, 0}));
  s.tracks.push_back(MakeTrack(4, kGleisAbstell, {3000, 0, 0}, {4000, 0, 0}, {1, 0, 0}, "Abstellgleis"));
  s.tracks.push_back(MakeTrack(5, kGleisWeiche, {0, 1000, 0}, {1000, 1500, 0}, {1, 0, 0}, "Weiche"));
  s.tracks.push_back(MakeTrack(6, kGleisGleis, {1000, 1000, 0}, {2000, 1000, 0}));
  // The vector counts from 0 and the ids from 1. i runs from 0 to 2 and links end 2 of elements 1,
  // 2 and 3 to end 1 of the next.
  for (size_t i = 0; i + 1 < 4; ++i) Connect(s.tracks[i], 2, s.tracks[i + 1], 1);
  // Elements 5 and 6 are linked to each other but not to the row.
  Connect(s.tracks[4], 3, s.tracks[5], 1);
  // The name holds characters that XML reserves, so the picture is readable only if they are
  // escaped; the title test reads the name back.
  s.immos.push_back(MakeImmo(1, "Haus <Nr. 1> & \"Hof\"", {500, 500, 0}));
  s.immos.push_back(MakeImmo(2, "Haus", {3500, 500, 0}));
  // The connector stands exactly at the end of element 4, the dead end of the row.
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

// Returns the ids found in the first layout but not in the second; kind 0 means tracks, 1 immos
// and 2 rolls. With {1, 2, 3} before and {3} after, the result is {1, 2}. This relies on surviving
// records keeping their ids.
std::set<int> GoneIds(const std::filesystem::path& before, const std::filesystem::path& after, int kind) {
  test::RecordingMessages m;
  AnlageDoc a, b;
  a.Load(before, m, nullptr);
  b.Load(after, m, nullptr);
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

  // Each set holds at least one box limit, which is why a single "loeschbereich" element is
  // expected every time.
  const std::vector<std::vector<std::string>> optionSets = {
      {"--gleise", "--xmax", "25"},
      {"--immobilien", "--rollmaterial", "--xmin", "20", "--rest-loeschen"},
      {"--gleisstrang", "--marker", "vorwaerts", "--start", "2", "--ende", "3", "--immobilien", "--ymin", "4"},
  };
  for (const auto& options : optionSets) {
    SCOPED_TRACE(options.front());
    // The same options go to "bild" here and to "loeschen" below, so the expected marks come from
    // a real deletion and not from numbers written down by hand.
    std::vector<std::string> draw = {"bild", layout.string(), "--svg", (dir / "bild.svg").string()};
    draw.insert(draw.end(), options.begin(), options.end());
    const auto r = RunCli(draw);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::ReadBytes(layout), original);  // only the picture is written

    Drawn d = ReadSvg(dir / "bild.svg");
    EXPECT_EQ(d.count.at("gleis"), 6);
    EXPECT_EQ(d.count.at("immobilie"), 3);
    EXPECT_EQ(d.count.at("rollmaterial"), 3);
    // Row() adds no cameras, so this number does not follow from the spec above, unlike the three
    // before it.
    EXPECT_EQ(d.count.at("kamera"), 5);
    EXPECT_EQ(d.marked["immobilie nahtstein"], std::set<int>{3});
    EXPECT_EQ(d.groupChildren["loeschbereich"], 1);

    // "loeschen" changes the file it is given. Each round therefore starts from a fresh copy, and
    // the layout itself stays as the "before" side.
    const auto copy = dir / "run.anl";
    test::WriteBytes(copy, original);
    std::vector<std::string> run = {"loeschen", copy.string()};
    run.insert(run.end(), options.begin(), options.end());
    ASSERT_EQ(RunCli(run).exitCode, 0);
    // The index operator yields an empty set for a missing mark, which matches an empty result
    // when nothing of that kind is deleted.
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
  // The straight line between the ends of element 5 is only 11.18 m (1000 by 500 cm); the title
  // gives 11.59 m.
  EXPECT_TRUE(has("Gleis Nr. 5 (Weiche), Länge 11,59 m"));
  // The XML reader has undone the escaping, so the name appears as it was put into the layout,
  // inner quotes included.
  EXPECT_TRUE(has("Immobilie Nr. 1 \"Haus <Nr. 1> & \"Hof\"\""));
  EXPECT_TRUE(has("Rollmaterial Nr. 4 \"Wagen4\" auf Gleis Nr. 4"));
  EXPECT_EQ(d.groupChildren.count("loeschbereich"), 0u);  // no box without box options
}

TEST(BildSvg, AJoinShowsTheSecondLayoutInPlaceAndTheSeam) {
  test::TempDir dir;
  test::WriteBytes(dir / "a.anl", test::BuildLayout(Row()));
  test::LayoutSpec b;
  b.tracks.push_back(MakeTrack(1, kGleisGleis, {0, 0, 0}, {1000, 0, 0}));
  b.tracks.push_back(MakeTrack(2, kGleisGleis, {1000, 0, 0}, {2000, 500, 0}));
  // The second layout's connector, at the start of its first element. It is one of four records,
  // which leaves the three expected below.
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
  // The failing run writes to a new name, k.svg, because j.svg exists from the run above and would
  // make the last check meaningless.
  EXPECT_EQ(fail.exitCode, 1);
  EXPECT_EQ(fail.err, "2: Nahtstein nicht gefunden!\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "k.svg"));
}

}  // namespace
}  // namespace nahtstein
