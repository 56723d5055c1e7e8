// nahtstein bearbeiten end to end on copies of the demo layout.
#include <fstream>

#include <gtest/gtest.h>

#include "pages/edit_page.h"
#include "pages/marker_dialog.h"
#include "support/host_dir.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

using test::RunCli;

class CliBearbeiten : public ::testing::Test {
 protected:
  // The tests work on a copy in a temporary folder; the demo file itself is just read.
  void SetUp() override {
    original = test::ReadBytes(test::DemoLayout());
    test::WriteBytes(layout, original);
  }
  test::CliResult Run(std::vector<std::string> more) {
    std::vector<std::string> a = {"bearbeiten", layout.string(), "--ubek-dir", test::DemoHost().string()};
    a.insert(a.end(), more.begin(), more.end());
    return RunCli(a);
  }
  // What the page function makes of the demo with these fields.
  std::vector<uint8_t> ByPage(const WorkFields& fields, const MarkerDialogFields& marker = {}) {
    // The page function gets its own copy of the original, so it does not depend on whether the
    // command has already changed layout. The host folder stays set during the call and is cleared
    // afterwards, so that it does not reach the next run.
    const auto copy = dir / "seite.anl";
    test::WriteBytes(copy, original);
    SetHostInstallDirOption(test::DemoHost().string());
    test::RecordingMessages quiet;
    EXPECT_TRUE(ApplyWorkPage(fields, StoreMarkerDialog(marker), copy.string(), quiet));
    SetHostInstallDirOption(std::nullopt);
    return test::ReadBytes(copy);
  }
  test::TempDir dir;
  std::filesystem::path layout = dir / "demo.anl";
  std::vector<uint8_t> original;
};

TEST_F(CliBearbeiten, OptionsFillThePageFieldsAndGiveThePagesBytes) {
  struct Case {
    std::vector<std::string> args;
    WorkFields fields;
    MarkerDialogFields marker;
  };
  std::vector<Case> cases;
  {
    // No marker options are given, so the marker fields keep their defaults, just as in a dialog
    // nobody has touched.
    Case c{{"--rampe", "--z1", "0", "--z2", "1"}, {}, {}};
    c.fields.rampe = true, c.fields.z1 = "0", c.fields.z2 = "1";
    cases.push_back(c);
  }
  {
    // "vorwaerts" is mode 2 of the marker dialog, and the numbers stay texts as in its edit
    // fields. The comma in "0,5" is handed on as typed; reading it is left to the page.
    Case c{{"--rampe", "--z1", "0,5", "--steigung", "2", "--marker", "vorwaerts", "--start", "2", "--ende", "3"},
           {},
           {2, "2", "3"}};
    c.fields.rampe = true, c.fields.z1 = "0,5", c.fields.steigung = "2";
    cases.push_back(c);
  }
  {
    // The negative distance is a value and not an option, although it begins with a minus sign.
    Case c{{"--parallelgleis", "--abstand", "-4.5", "--umkehren", "--weichen-loeschen"}, {}, {}};
    c.fields.parallelgleis = c.fields.umkehren = c.fields.weichenLoeschen = true, c.fields.abstand = "-4.5";
    cases.push_back(c);
  }
  {
    // "002" has the form in which --stile-in-anlage prints a style, and "  12 Kanal" is a line of
    // --gleisstile with its leading blanks, so printed items can be passed back unchanged.
    Case c{{"--stil", "ganze-anlage", "--von-gleise", "--von-el-gleise", "--von-strassen", "--von-el-strassen",
            "--von-wasserwege", "--von-stil", "002", "--nach", "  12 Kanal", "--nicht-benoetigte-weichen-loeschen",
            "--marker-aktion", "umwandeln"},
           {},
           {}};
    c.fields.styleMode = kStyleWholeLayout;
    c.fields.styleBoxes = {true, true, true, true, true};
    c.fields.customStyle = true, c.fields.customStyleText = "002", c.fields.targetStyleText = "  12 Kanal";
    c.fields.nichtBenoetigteWeichen = true, c.fields.markerAction = kMarkerConvert;
    cases.push_back(c);
  }
  {
    // A bare number is enough for the target style, and --von-gleise ticks the first of the five
    // style boxes and leaves the others off.
    Case c{{"--strang-umkehren", "--stil", "marker-benutzen", "--von-gleise", "--nach", "2", "--marker-aktion",
            "loeschen"},
           {},
           {}};
    c.fields.strangUmkehren = true, c.fields.styleMode = kStyleMarkedStrand, c.fields.styleBoxes[0] = true;
    c.fields.targetStyleText = "2", c.fields.markerAction = kMarkerDelete;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    test::WriteBytes(layout, original);
    const auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Operation ausgeführt.\n")) << r.out;  // and what changed
    EXPECT_EQ(r.err, "");
    const auto written = test::ReadBytes(layout);
    // This shows that the operation did something; otherwise the comparison with the page would
    // also hold for two runs without effect.
    EXPECT_FALSE(test::SameBytes(written, original));
    EXPECT_TRUE(test::SameBytes(written, ByPage(c.fields, c.marker)));
  }
  // Nothing chosen: loaded and written back unchanged.
  test::WriteBytes(layout, original);
  // Deleting unneeded switches goes with a change of style; given alone, the option starts no
  // operation but still ends with success.
  EXPECT_EQ(Run({"--nicht-benoetigte-weichen-loeschen"}).exitCode, 0);
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

TEST_F(CliBearbeiten, ListingsPrintTheComboItemsAndWriteNothing) {
  auto r = Run({"--gleisstile"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // With style files in the host folder, the numbers are set right-aligned to four places; the
  // built-in items further down have no such blanks.
  EXPECT_EQ(r.out, "   0 Gleis\n   1 el. Gleis\n   2 Strasse\n   8 Wasserweg\n  12 Kanal\n");
  // A listing takes precedence over the operation in the same call: the parallel track is neither
  // built nor reported.
  r = Run({"--stile-in-anlage", "--parallelgleis", "--abstand", "3"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "000\n001\n002\n");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));

  // Without style files the built-in items.
  r = RunCli({"bearbeiten", layout.string(), "--gleisstile", "--ubek-dir", dir.path().string()});
  EXPECT_EQ(r.out, "0 Gleis\n1 el. Gleis\n2 Strasse\n3 el. Strasse\n8 Wasserweg\n");
  // A style file far too large to be one (300 MB, sparse) is not read: its number alone,
  // and a word why.
  std::filesystem::create_directories(dir / "Gleise");
  { std::ofstream(dir / "Gleise" / "Gleis3.ini") << "[Gleis]\nName=Riesig\n"; }
  // The stream above is closed by now, so the text is on disk before the file grows. 300u << 20 is
  // 314572800 bytes, far beyond the 1 MB named in the message.
  std::filesystem::resize_file(dir / "Gleise" / "Gleis3.ini", 300u << 20);
  r = RunCli({"bearbeiten", layout.string(), "--gleisstile", "--ubek-dir", dir.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The name Riesig does not appear, which proves that the file was not read even though its first
  // lines are valid. The skipped file is reported on the error stream and does not change the exit
  // code.
  EXPECT_EQ(r.out, "   3\n");
  EXPECT_EQ(r.err,
            "Die Datei " + (dir / "Gleise" / "Gleis3.ini").string() + " ist größer als 1 MB und wird nicht gelesen.\n");
  const std::string missing = (dir / "fehlt.anl").string();
  r = RunCli({"bearbeiten", missing, "--stile-in-anlage"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Anlage " + missing + " nicht OK!\n"), std::string::npos) << r.err;
}

TEST_F(CliBearbeiten, FailuresAndWrongUsageLeaveTheLayout) {
  // Neither 9 nor 20 is reached in the demo, and the refusal is about the end marker; in the next
  // run a single element that does not exist is named by its number.
  auto r = Run({"--rampe", "--z2", "1", "--marker", "vorwaerts", "--start", "9", "--ende", "20"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Endemarker wurde nicht erreicht!\n");
  r = Run({"--parallelgleis", "--abstand", "4", "--marker", "nur-ein-gleis", "--start", "99"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Gleis Nr. 99 nicht gefunden!\n");
  EXPECT_EQ(r.out, "");
  // Two options with unknown words and two that lack their value; all four are wrong usage and end
  // with 2.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--stil", "alles"}, {"--marker-aktion", "entfernen"}, {"--abstand"}, {"--von-stil"}}) {
    r = Run(bad);
    EXPECT_EQ(r.exitCode, 2) << bad.front();
  }
  // One comparison at the end covers all the runs above, since a write by any of them would still
  // show here.
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
}

}  // namespace
}  // namespace nahtstein
