// "verlauf", "rueckgaengig --schritte N" and "wiederherstellen" end to end on the demo layout.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/run_cli.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

// Drives the step history through real commands on one copy of the demo layout in a temporary
// folder. Run slips the layout's path in behind the command name and appends the host folder, so a
// test writes just the command and its options. Commands within a test build on each other: moves
// create steps, undo and redo walk along them, and the expected texts depend on that order.
class CliHistory : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(test::DemoLayout(), layout); }
  test::CliResult Run(std::vector<std::string> args) {
    // The path goes in at position 1, so args must hold at least the command name: {"verlauf"}
    // becomes verlauf, layout, --ubek-dir, host folder.
    args.insert(args.begin() + 1, layout.string());
    args.insert(args.end(), {"--ubek-dir", test::DemoHost().string()});
    return test::RunCli(args);
  }
  // Must stay declared before layout, whose initializer uses it.
  test::TempDir dir;
  fs::path layout = dir / "demo.anl";
};

TEST_F(CliHistory, VerlaufListsTheStepsNewestFirstWithTimeAndReport) {
  auto r = Run({"verlauf"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Die Anlage " + layout.string() + " hat noch keinen Verlauf.\n");

  ASSERT_EQ(Run({"verschieben", "--gleise", "--x", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"verschieben", "--kameras", "--y", "2.5"}).exitCode, 0);
  r = Run({"rueckgaengig"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Operation ausgeführt.\nSchritt 2 rückgängig gemacht (5 Kameras um (0,00 | 2,50 | 0,00) m verschoben); die "
            "Anlage ist jetzt die Fassung nach Schritt 1.\n");

  r = Run({"verlauf"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string time = R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)";
  // An undone step stays in the list because it can still be restored. Only the times vary, so the
  // rest is matched literally, with bars and parentheses escaped.
  const std::regex listed("   2  " + time +
                          R"(  5 Kameras um \(0,00 \| 2,50 \| 0,00\) m verschoben \(rückgängig gemacht\)
   1  )" + time + R"(  25 Gleise und 2 Immobilien um \(1,00 \| 0,00 \| 0,00\) m verschoben \(jetziger Stand\)
   0  )" + time + R"(  Ausgangsfassung
)");
  EXPECT_TRUE(std::regex_match(r.out, listed)) << r.out;

  // Just step 2 is undone here, so asking for 2 is refused as a whole and step 2 stays restorable
  // for the next call.
  r = Run({"wiederherstellen", "--schritte", "2"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Für die Anlage " + layout.string() +
                       " können nur 1 Schritt wiederhergestellt werden, nicht 2. Nichts wurde verändert.\n");
  r = Run({"wiederherstellen"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Operation ausgeführt.\nSchritt 2 wiederhergestellt (5 Kameras um (0,00 | 2,50 | 0,00) m verschoben).\n");
  r = Run({"rueckgaengig", "--schritte", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Operation ausgeführt.\nSchritte 1 bis 2 rückgängig gemacht; die Anlage ist jetzt die "
            "Ausgangsfassung des Verlaufs.\n");
  // With both steps undone the file must equal the demo layout byte for byte, not merely in its
  // positions.
  EXPECT_TRUE(test::ReadBytes(layout) == test::ReadBytes(test::DemoLayout()));
}

// A step count is a whole number from 1; anything else is wrong usage and nothing is read.
TEST_F(CliHistory, AStepCountThatIsNoWholeNumberIsRefused) {
  for (const char* steps : {"0", "1,5", "zwei", "", "-1"}) {
    SCOPED_TRACE(steps);
    const auto r = Run({"rueckgaengig", "--schritte", steps});
    // Exit code 2 marks wrong usage; an operation that was understood but could not be done gives
    // 1.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("ist keine ganze Zahl von 1 bis 1000"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace nahtstein
