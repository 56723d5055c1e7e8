// paired_runs must never report a time for a run that failed, wherever the failure is.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testkit/run_cli.h"
#include "testkit/temp_dir.h"

namespace {

using nahtstein::test::CliResult;
using nahtstein::test::RunProgram;
using nahtstein::test::TempDir;

CliResult Paired(const std::vector<std::string>& args) { return RunProgram(PAIRED_RUNS, args); }

std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  return v;
}

TEST(PairedRuns, ReportsMediansPeaksAndRatios) {
  const CliResult r =
      Paired({"--paare", "3", "--zahlen", "--", "sleep", "0.06", "--gegen", "sleep", "0.02", "--gegen", "true"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<double> v = Numbers(r.out);
  ASSERT_EQ(v.size(), 8u) << r.out;
  EXPECT_GE(v[0], 60);  // A's median in ms
  EXPECT_GT(v[1], 0);   // A's peak in KiB
  EXPECT_GE(v[2], 20);
  EXPECT_GT(v[4], 1.5);  // A against B: about 3
  EXPECT_LT(v[4], 5.0);
  EXPECT_GT(v[7], v[4]);  // A against true: larger
}

TEST(PairedRuns, RunsTheSetupBeforeEveryRunOfItsCommand) {
  TempDir dir;
  const std::string flag = (dir / "frisch").string();
  // A succeeds only on a fresh flag and uses it up; B fails when a flag is left over.
  const CliResult r = Paired({"--paare", "4", "--", "sh", "-c", "rm \"$1\"", "sh", flag, "--vorher", "touch", flag,
                              "--gegen", "sh", "-c", "! test -e \"$1\"", "sh", flag});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(PairedRuns, AnyFailedRunEndsItWithoutATime) {
  TempDir dir;
  const std::string count = (dir / "zahl").string();
  // Succeeds twice (the warm-up and round 1), then fails in round 2.
  const std::string laterFails = "n=$(cat \"$1\" 2>/dev/null || echo 0); echo $((n + 1)) >\"$1\"; [ $n -lt 2 ]";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--", "sh", "-c", "echo kaputt >&2; exit 3", "--gegen", "true"}, "A (Aufwärmlauf) endete mit dem Status 3"},
      {{"--", "true", "--gegen", "sh", "-c", laterFails, "sh", count}, "B (Lauf 2) endete mit dem Status 1"},
      {{"--", "sh", "-c", "kill -9 $$", "--gegen", "true"}, "durch das Signal 9"},
      {{"--", "true", "--vorher", "false", "--gegen", "true"}, "Die Vorbereitung von A (Aufwärmlauf)"},
      {{"--", "/gibt/es/nicht", "--gegen", "true"}, "lässt sich nicht starten"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--paare", "3", "--zahlen"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Paired(args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The failed command's own message is shown.
  const CliResult r = Paired({"--", "sh", "-c", "echo kaputt >&2; exit 3", "--gegen", "true"});
  EXPECT_NE(r.err.find("kaputt"), std::string::npos) << r.err;
}

TEST(PairedRuns, WrongUsageRunsNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--", "true"},                                 // nothing to compare with
      {"--", "true", "--gegen"},                      // an empty command
      {"--", "--vorher", "true", "--gegen", "true"},  // a setup without its command
      {"--", "true", "--vorher", "--gegen", "true"},  // an empty setup
      {"--paare", "0", "--", "true", "--gegen", "true"},
      {"true", "--gegen", "true"},  // the commands without "--"
  };
  for (const auto& args : cases) {
    const CliResult r = Paired(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
