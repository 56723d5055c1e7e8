// nahtstein konvertieren end to end: the options are the page's fields.
#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "pages/convert_page.h"
#include "support/host_dir.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeTrack;

// Marker 1 -> bridge 2 -> end track 3; a quarter circle 4; a buffer-stop element 5.
std::vector<uint8_t> Layout() {
  // The ends meet at shared points, so a walk forward from the marker passes 2 and reaches 3.
  // Elements 4 and 5 are joined to nothing; a strand that starts there cannot go on.
  test::LayoutSpec s;
  GleisRec m1 = test::MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec b2 = MakeTrack(2, 6, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Bruecke");
  GleisRec e3 = MakeTrack(3, 2, {1000, 0, 0}, {2000, 0, 0}, {1, 0, 0}, "Abstellgleis");
  GleisRec q4 = MakeTrack(4, 1, {0, 5000, 0}, {1000, 6000, 0});
  GleisRec p5 = MakeTrack(5, 6, {0, 9000, 0}, {400, 9000, 0}, {1, 0, 0}, "Prellbock");
  // Called Prellbock, but its model lies under \Bruecken\, so its title Holz turns up among the
  // layout's models as well as among the buffer stops of the host folder.
  p5.SetModel("\\Bruecken\\Holz.mod");
  Connect(m1, 2, b2, 1);
  Connect(b2, 2, e3, 1);
  s.tracks = {m1, b2, e3, q4, p5};
  return test::BuildLayout(s);
}

class CliKonvertieren : public ::testing::Test {
 protected:
  // The two buffer-stop models are empty files, so these tests depend on their names and not on
  // their contents. The folder bare exists but has no Prellbock folder in it.
  void SetUp() override {
    test::WriteBytes(layout, Layout());
    original = test::ReadBytes(layout);
    std::filesystem::create_directories(host / "Prellbock");
    for (const char* f : {"Holz.mod", "Beton.mod"}) test::WriteBytes(host / "Prellbock" / f, {});
    std::filesystem::create_directories(bare.path());
  }
  // The folder option goes before the command name; host is used unless a test passes another
  // folder.
  test::CliResult Run(std::vector<std::string> more, const test::TempDir* ubek = nullptr) {
    std::vector<std::string> a = {"--ubek-dir", (ubek ? *ubek : host).path().string(), "konvertieren", layout.string()};
    a.insert(a.end(), more.begin(), more.end());
    return test::RunCli(a);
  }
  // Gives the expected bytes by calling the page function directly on a fresh copy of the
  // original, without the command line. The host folder is set just while the catalog is filled
  // and cleared before the conversion, so the setting does not stay behind for later code.
  std::vector<uint8_t> ByLibrary(const KonvParams& p, const MarkerSpec& spec) {
    const auto copy = dir / "kopie.anl";
    test::WriteBytes(copy, original);
    SetHostInstallDirOption(host.path().string());
    BufferStopCatalog stops;
    FillBufferStopCatalog(stops);
    SetHostInstallDirOption(std::nullopt);
    test::RecordingMessages msgs;
    EXPECT_TRUE(ApplyKonvPage(p, stops, spec, copy.string(), msgs));
    return test::ReadBytes(copy);
  }
  // Members are built in the order of declaration, and layout is made from dir, so dir has to stay
  // above it.
  test::TempDir dir, host, bare;
  std::filesystem::path layout = dir / "anlage.anl";
  std::vector<uint8_t> original;
};

TEST_F(CliKonvertieren, OptionsAreThePageFields) {
  struct Case {
    std::vector<std::string> args;
    KonvParams params;
    MarkerSpec spec;
  };
  // The model is asked for as "bruecke1" though --modelle lists "Bruecke1", so case does not
  // matter. An empty --nach chooses the page's empty item. With nur-ein-gleis and start 2, the
  // strand runs forward from 2 to 2.
  const Case cases[] = {
      {{"--nach", "immobilie"}, {kKonvToImmo, false, "", ""}, {}},
      {{"--nach", "Gleis", "--modell", "bruecke1"}, {kKonvToTrack, false, "bruecke1", ""}, {}},
      {{"--nach", "prellbock", "--prellbock", "Beton"}, {kKonvBufferStopModels, false, "", "Beton"}, {}},
      {{"--nach", "", "--prellbock", "Beton", "--marker-benutzen"}, {kKonvEmptyItem, true, "", "Beton"}, {}},
      {{"--nach", "immobilie", "--marker-benutzen", "--marker", "nur-ein-gleis", "--start", "2"},
       {kKonvToImmo, true, "", ""},
       {2, kStrandForward, 2}},
  };
  for (const Case& c : cases) {
    test::WriteBytes(layout, original);
    const auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Operation ausgeführt.\n")) << r.out;  // and what changed
    EXPECT_EQ(test::ReadBytes(layout), ByLibrary(c.params, c.spec)) << c.args[1];
    // Without this check, a command and a page function that both did nothing would agree and
    // pass.
    EXPECT_NE(test::ReadBytes(layout), original) << c.args[1];
  }
}

TEST_F(CliKonvertieren, ShowingOptionsPrintAndWriteNothing) {
  auto r = Run({"--werte-aus-anlage", "4", "--modelle", "--prellboecke"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The output order is fixed, models, then buffer stops, then values, although --werte-aus-anlage
  // is given first. Element 4 is a quarter circle from (0, 5000) to (1000, 6000), so its radius is
  // 1000 units or 10 m, and its length is 10 * pi / 2 = 15.708.
  EXPECT_EQ(r.out, "_Marker01\nBruecke1\nHolz\nBeton\nHolz\nLänge: 15.708\nÄndern in: Gleis\n");
  EXPECT_EQ(test::ReadBytes(layout), original);

  r = Run({"--werte-aus-anlage", "9"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Gleis Nr. 9 nicht gefunden!\n");

  // Listing and converting in one call is wrong usage (2), unlike the element that is not found
  // above (1).
  r = Run({"--modelle", "--nach", "gleis"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(test::ReadBytes(layout), original);
}

TEST_F(CliKonvertieren, RefusalsLeaveTheLayout) {
  // Without buffer-stop models the page offers no "Prellbock".
  auto r = Run({"--nach", "prellbock"}, &bare);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--nach prellbock"), std::string::npos) << r.err;

  // With --nach prellbock, the name from --modell is sought among the buffer stops. The host
  // folder has Holz and Beton there, so the name of a bridge fails.
  r = Run({"--nach", "prellbock", "--modell", "Bruecke1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Prellbock-Modell Bruecke1 nicht gefunden!\n");
  EXPECT_EQ(r.out, "");

  // Element 4 has no neighbour, so the walk ends at once. The end number 7 does not exist in the
  // layout either, but the message is still that the end was not reached.
  r = Run({"--nach", "immobilie", "--marker-benutzen", "--marker", "vorwaerts", "--start", "4", "--ende", "7"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Endemarker wurde nicht erreicht!\n");

  r = Run({"--nach", "bruecke"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(test::ReadBytes(layout), original);

  // A buffer stop that the UBEK folder does not hold would name a missing file.
  r = Run({"--prellbock", "Gibtsnicht"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Prellbock-Modell Gibtsnicht nicht gefunden!\n");
  EXPECT_EQ(test::ReadBytes(layout), original);
}

// A bridge from a subfolder is listed by its path below \Bruecken\, and that title converts it.
TEST_F(CliKonvertieren, ModelTitlesFromSubfoldersNameTheirModel) {
  test::LayoutSpec s;
  // The element's own name is Deck as well, so the "Sub\" in the listing can come from nowhere but
  // the model path.
  s.tracks = {MakeTrack(1, 6, {0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, "Deck")};
  s.tracks[0].SetModel("\\Bruecken\\Sub\\Deck.mod");
  test::WriteBytes(layout, test::BuildLayout(s));
  auto r = Run({"--modelle"});
  EXPECT_EQ(r.out, "Sub\\Deck\n");
  r = Run({"--nach", "immobilie", "--modell", "Sub\\Deck"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The element stays in the layout and counts as changed, while the building is a new record
  // beside it.
  EXPECT_EQ(r.out, "Operation ausgeführt.\n1 Immobilie hinzugefügt; 1 Gleis geändert\n");
}

}  // namespace
}  // namespace nahtstein
