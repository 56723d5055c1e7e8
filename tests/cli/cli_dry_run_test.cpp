// "--probelauf" on every writing command, end to end on the demo layout: it prints what the
// real run prints and ends with its exit status, but the folder (the layout, its backup and
// record, its history, a list or a picture) stays as it was, byte for byte.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/run_cli.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

TEST(CliDryRun, PrintsWhatTheRealRunPrintsAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;                 // after the layout
    std::vector<std::vector<std::string>> before;  // real runs first, each as args
    int exitCode = 0;
  };
  const std::vector<std::string> move = {"verschieben", "--gleise", "--x", "1"};
  const Case cases[] = {
      // The first change of a layout makes its backup and history: a dry run makes neither.
      {{"verschieben", "--gleise", "--immobilien", "--x", "1,5"}, {}},
      {{"verschieben", "--kameras", "--y", "-2"}, {move}},
      {{"verschieben", "--x", "3"}, {move}},  // no kind ticked: "Keine Änderung."
      {{"loeschen", "--gleise", "--xmin", "0", "--xmax", "10"}, {move}},
      {{"loeschen", "--gleisstrang"}, {}},
      {{"verbinden", "--anlage2", "ANLAGE2"}, {move}},
      {{"konvertieren", "--nach", "prellbock", "--prellbock", "Prellbock1"}, {move}},
      {{"rollmaterial", "--drehen", "--name", "V 100"}, {move}},
      {{"rollmaterial", "--loeschen", "--name", "gibt es nicht"}, {move}, 1},
      {{"bearbeiten", "--rampe", "--z1", "0", "--z2", "1"}, {move}},
      {{"bearbeiten", "--parallelgleis", "--abstand", "4,5", "--weichen-loeschen"}, {}},
      {{"immobilien", "--aendern", "--immobilie", "Natur\\Baum", "--x", "40", "--y", "25"}, {move}},
      {{"immobilien", "--liste-speichern", "LISTE"}, {move}},
      // A list there already, of the models before they were moved.
      {{"immobilien", "--liste-speichern", "LISTE"},
       {{"immobilien", "--liste-speichern", "LISTE"}, {"verschieben", "--immobilien", "--x", "1"}}},
      {{"bild", "--svg", "BILD", "--gleise", "--xmin", "0", "--xmax", "10"}, {}},
      {{"rueckgaengig"}, {move, move}},
      {{"rueckgaengig", "--schritte", "2"}, {move, move}},
      {{"rueckgaengig", "--schritte", "3"}, {move, move}, 1},
      {{"wiederherstellen"}, {move, {"rueckgaengig"}}},
      {{"wiederherstellen"}, {move}, 1},
      // Without a history, undo puts the backup back.
      {{"rueckgaengig", "--verlauf-schritte", "0"},
       {{"verschieben", "--gleise", "--x", "1", "--verlauf-schritte", "0"}}},
  };
  test::TempDir dir;
  const fs::path layout = dir / "demo.anl";
  const auto run = [&](const std::vector<std::string>& c, bool dry) {
    std::vector<std::string> args = {c[0], layout.string(), "--ubek-dir", test::DemoHost().string()};
    for (size_t i = 1; i < c.size(); ++i) {
      const std::string& a = c[i];
      args.push_back(a == "ANLAGE2" ? (dir / "demo2.anl").string()
                     : a == "LISTE" ? (dir / "liste.txt").string()
                     : a == "BILD"  ? (dir / "bild.svg").string()
                                    : a);
    }
    if (dry) args.push_back("--probelauf");
    return test::RunCli(args);
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    SCOPED_TRACE(name);
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    fs::copy_file(test::DemoLayout(), layout);
    fs::copy_file(test::SourceDir() / "examples" / "demo2.anl", dir / "demo2.anl");
    for (const auto& b : c.before) ASSERT_EQ(run(b, false).exitCode, 0);
    const auto before = test::FolderContents(dir.path());

    const test::CliResult dry = run(c.args, true);
    EXPECT_EQ(dry.exitCode, c.exitCode) << dry.err;
    EXPECT_TRUE(test::FolderContents(dir.path()) == before);

    const test::CliResult real = run(c.args, false);
    EXPECT_EQ(real.exitCode, dry.exitCode);
    EXPECT_EQ(real.out, dry.out);
    EXPECT_EQ(real.err, dry.err);
    // The real run of a change does write (the test would pass for a command that never
    // writes otherwise).
    if (c.exitCode == 0 && dry.out.find("Keine Änderung.") == std::string::npos) {
      EXPECT_FALSE(test::FolderContents(dir.path()) == before);
    }
  }
}

}  // namespace
}  // namespace nahtstein
