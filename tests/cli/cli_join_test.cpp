// The join command gives the bytes of the join page.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/join_fixtures.h"
#include "testkit/run_cli.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;
using test::JoinPageTest;

// Joins the same pair of layouts twice, once through the page on path1 and once through the
// command on a copy, and compares the bytes. The copy is taken before the page changes path1, and
// the second round, with --direkt, continues from the first round's result on both sides.
// Afterwards a second layout without a seam must make the command fail and leave its file alone.
TEST_F(JoinPageTest, CommandLineGivesTheBytesOfThePageOperation) {
  const fs::path viaCli = dir / "cli.anl";
  fs::copy_file(path1, viaCli);
  for (const bool direkt : {false, true}) {
    messages.clear();
    ASSERT_TRUE(Join(direkt, true));
    std::vector<std::string> args = {"verbinden", viaCli.string(), "--anlage2", path2.string(),
                                     "--doppelte-immobilien-loeschen"};
    if (direkt) args.push_back("--direkt");
    const test::CliResult r = test::RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Operation ausgeführt.\n")) << r.out;  // and what changed
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::ReadBytes(viaCli), test::ReadBytes(path1));
  }
  // Equal bytes would also result if neither side did anything, so path1 must have changed.
  EXPECT_NE(test::ReadBytes(path1), original);

  test::WriteBytes(viaCli, original);
  test::WriteBytes(path2, test::BuildLayout({}));
  const auto before = test::ReadBytes(viaCli);
  const test::CliResult r = test::RunCli({"verbinden", viaCli.string(), "--anlage2", path2.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "2: Nahtstein nicht gefunden!\n");
  EXPECT_EQ(test::ReadBytes(viaCli), before);
}

}  // namespace
}  // namespace nahtstein
