// nahtstein loeschen end to end, with the marker options.
#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "pages/delete_page.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"

namespace nahtstein {
namespace {

using test::RunCli;

// Elements 1..4 in a row (x 0..4000), end 2 of each on end 1 of the next; no markers.
std::vector<uint8_t> Row() {
  // 1000 units are 10 m, so element 2 covers 10 m to 20 m. The house stands at 5 m, outside any
  // box that begins at 10 m.
  test::LayoutSpec s;
  for (uint16_t id = 1; id <= 4; ++id)
    s.tracks.push_back(test::MakeTrack(id, 1, {(id - 1) * 1000, 0, 0}, {id * 1000, 0, 0}));
  for (size_t i = 0; i + 1 < s.tracks.size(); ++i) test::Connect(s.tracks[i], 2, s.tracks[i + 1], 1);
  s.immos = {test::MakeImmo(1, "..\\Haus", {500, 0, 0})};
  return test::BuildLayout(s);
}

class CliLoeschen : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(layout, Row());
    original = test::ReadBytes(layout);
  }
  test::CliResult Run(std::vector<std::string> more) {
    std::vector<std::string> a = {"loeschen", layout.string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(a);
  }
  // Loads the file again and returns the ids in file order. The tests compare whole vectors, so
  // the order of the remaining elements counts too.
  std::vector<uint16_t> LiveTrackIds() {
    test::RecordingMessages msgs;
    AnlageDoc doc;
    EXPECT_TRUE(doc.Load(layout, msgs));
    std::vector<uint16_t> ids;
    for (const GleisRec& t : doc.tracks) ids.push_back(t.id);
    return ids;
  }
  test::TempDir dir;
  std::filesystem::path layout = dir / "reihe.anl";
  std::vector<uint8_t> original;
};

TEST_F(CliLoeschen, MarkerOptionsSelectTheStrand) {
  struct Case {
    std::vector<std::string> marker;
    std::vector<uint16_t> left;
    std::string report;
  };
  // The start and the end both belong to the strand: 2 to 3 deletes both. With nur-ein-gleis the
  // end 4 is ignored and just 2 goes. Without an end the walk runs to the end of the row, so
  // backward from 3 takes 3, 2 and 1, and forward from 2 takes 2, 3 and 4.
  const Case cases[] = {
      {{"--marker", "nur-ein-gleis", "--start", "2", "--ende", "4"}, {1, 3, 4}, "1 Gleis gelöscht"},
      {{"--marker", "vorwaerts", "--start", "2", "--ende", "3"}, {1, 4}, "2 Gleise gelöscht"},
      {{"--marker", "rueckwaerts", "--start", "3"}, {4}, "3 Gleise gelöscht"},
      {{"--marker", "vorwaerts", "--start", "2"}, {1}, "3 Gleise gelöscht"},
  };
  for (const Case& c : cases) {
    // Each case starts from the full row again, since the run before it has deleted elements.
    test::WriteBytes(layout, original);
    std::vector<std::string> args = {"--gleisstrang"};
    args.insert(args.end(), c.marker.begin(), c.marker.end());
    const auto r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Operation ausgeführt.\n" + c.report + "\n");
    EXPECT_EQ(LiveTrackIds(), c.left) << c.marker[1];
  }
}

TEST_F(CliLoeschen, FailedStrandExitsWithOneAndWritesNothing) {
  // The row has no markers, so the default and "aus-anlage" both fail, the latter even with a
  // start number given. An empty start counts as no marker, while a number that is not in the
  // layout is named in the message.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "Marker nicht gefunden!\n"},
      {{"--marker", "aus-anlage", "--start", "2"}, "Marker nicht gefunden!\n"},
      {{"--marker", "vorwaerts", "--start", ""}, "Marker nicht gefunden!\n"},
      {{"--marker", "vorwaerts", "--start", "9"}, "Gleis Nr. 9 nicht gefunden!\n"}};
  for (const auto& [marker, warning] : cases) {
    // The box options would delete elements and the house by themselves; a strand that fails must
    // stop these as well, so that no half-done change is written.
    std::vector<std::string> args = {"--gleisstrang", "--gleise", "--immobilien"};
    args.insert(args.end(), marker.begin(), marker.end());
    const auto r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, warning);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::ReadBytes(layout), original);
  }
  // The walk from 1 ends at 4, the last of the row, without meeting 7.
  const auto r = Run({"--gleisstrang", "--marker", "vorwaerts", "--start", "1", "--ende", "7"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Endemarker wurde nicht erreicht!\n");
  EXPECT_EQ(test::ReadBytes(layout), original);
}

TEST_F(CliLoeschen, BoxOptionsAreThePageFields) {
  // The limits are not swapped when the minimum is the larger one. Nothing lies between 10 and 0,
  // so everything is the rest, and --rest-loeschen deletes all elements.
  auto r = Run({"--gleise", "--rest-loeschen", "--xmin", "10", "--xmax", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(LiveTrackIds().empty());

  test::WriteBytes(layout, original);
  r = Run({"--gleise", "--immobilien", "--xmin", "10", "--xmax", "30,9", "--ymax", ""});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto expected = dir / "erwartet.anl";
  test::WriteBytes(expected, original);
  // The field ymax is left unset here while the command gets an empty --ymax, so equal bytes show
  // that an empty limit means no limit.
  DeleteFields f;
  f.gleise = f.immobilien = true;
  f.xmin = "10";
  f.xmax = "30,9";
  test::RecordingMessages msgs;
  ASSERT_TRUE(ApplyDeletePage(f, {}, expected.string(), msgs));
  EXPECT_EQ(test::ReadBytes(layout), test::ReadBytes(expected));
  // Elements 1 and 4 touch the box with one end each, at 1000 and 3000, and stay; 2 and 3 lie
  // wholly inside and go.
  EXPECT_EQ(LiveTrackIds(), (std::vector<uint16_t>{1, 4}));  // "30,9" reads 30 m: 3000 units, inclusive
}

TEST_F(CliLoeschen, UnknownMarkerModeIsAUsageError) {
  // The mode is spelled "vorwaerts"; the form with the umlaut is not accepted as another spelling.
  const auto r = Run({"--gleisstrang", "--marker", "vorwärts", "--start", "2"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(test::ReadBytes(layout), original);
}

// An option written with "=" and nothing after it holds the empty text and never takes
// the next argument; a value that is an option is a usage error.
TEST_F(CliLoeschen, EmptyValueAfterEqualsSignNeverTakesTheNextArgument) {
  // If "--ymax=" took the argument after it, the marker mode would be lost and the strand would
  // not be found. That just element 2 goes shows that both marker options arrived.
  const auto r = Run({"--gleisstrang", "--ymax=", "--marker=nur-ein-gleis", "--start=2", "--xmin="});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LiveTrackIds(), (std::vector<uint16_t>{1, 3, 4}));

  test::WriteBytes(layout, original);
  // Without the equals sign the next argument would be the value, but here it is itself an option,
  // so the call is refused before anything is written.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--gleisstrang", "--ymax", "--marker=nur-ein-gleis"}, {"--xmin", "--gleise"}, {"--start", "--ende", "2"}}) {
    const auto bad = Run(args);
    EXPECT_EQ(bad.exitCode, 2) << args[0];
    EXPECT_NE(bad.err.find("ist eine Option, kein Wert"), std::string::npos) << bad.err;
  }
  EXPECT_EQ(test::ReadBytes(layout), original);
  // Negative numbers stay values.
  EXPECT_EQ(Run({"--gleise", "--xmin", "-1.5", "--xmax", "-0.5"}).exitCode, 0);
}

}  // namespace
}  // namespace nahtstein
