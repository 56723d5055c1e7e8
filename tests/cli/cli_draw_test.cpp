// nahtstein bild end to end: what it refuses and that it writes only the picture. The
// picture's content is read back with an XML reader in tests/gui/scene_svg_test.cpp.
#include <gtest/gtest.h>

#include "testkit/layout_builder.h"
#include "testkit/run_cli.h"

namespace nahtstein {
namespace {

using test::RunCli;

// All runs share one folder and one layout, so a single trace left by a refused run would still be
// seen by the checks at the end.
TEST(CliBild, RefusalsAndFailuresWriteNothing) {
  test::TempDir dir;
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
  // Exit code 2 stands for a wrong call: no --svg, or a picture path that is the layout itself.
  // Exit code 1 stands for a call that is well formed but fails: no marker for the strand, a
  // layout that does not exist, or a target folder that does not exist.
  const Case cases[] = {
      {{"bild", layout.string()}, 2, "--svg fehlt.\nMehr dazu: nahtstein --help\n"},
      {{"bild", layout.string(), "--svg", layout.string()},
       2,
       "--svg " + layout.string() + ": das Bild würde eine Anlage überschreiben.\n"},
      {{"bild", layout.string(), "--svg", svg, "--gleisstrang"}, 1, "Marker nicht gefunden!\n"},
      {{"bild", (dir / "fehlt.anl").string(), "--svg", svg},
       1,
       "Can't open " + (dir / "fehlt.anl").string() + "!\nAnlage " + (dir / "fehlt.anl").string() + " nicht OK!\n"},
      {{"bild", layout.string(), "--svg", (dir / "kein" / "a.svg").string()},
       1,
       (dir / "kein" / "a.svg").string() + " kann nicht geöffnet werden!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exit);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_EQ(test::ReadBytes(layout), original);
  }
  // The loop has shown that the picture did not exist before, so its presence now comes from this
  // run. Success prints nothing on either stream.
  const auto ok = RunCli({"bild", layout.string(), "--svg", svg, "--gleise", "--xmax", "5"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out + ok.err, "");
  EXPECT_TRUE(std::filesystem::exists(svg));
  EXPECT_EQ(test::ReadBytes(layout), original);
  // Counting the entries also finds temporary files whose names the test does not know.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // the layout and the picture, nothing left beside them
}

}  // namespace
}  // namespace nahtstein
