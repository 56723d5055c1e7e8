// The line after "Operation ausgeführt.": what each command did to the demo layout.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/run_cli.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

// Runs a table of commands on the demo layout and compares the whole standard output with the
// success line plus one report line. Both demo files are copied anew for each case, so the counts
// do not depend on the order of the table. A command that finds nothing to do still succeeds and
// reports that nothing changed.
TEST(CliReport, EachCommandSaysWhatItChanged) {
  struct Case {
    // The first entry is the command name, and the word ANLAGE2 stands for the path of the second
    // layout, known only at run time.
    std::vector<std::string> args;  // after the layout
    const char* report;
  };
  const Case cases[] = {
      {{"verbinden", "--anlage2", "ANLAGE2"}, "1 Gleis, 1 Immobilie und 1 Fahrzeug hinzugefügt; 1 Gleis geändert"},
      {{"verschieben", "--gleise", "--immobilien", "--x", "1.5"},
       "25 Gleise und 5 Immobilien um (1,50 | 0,00 | 0,00) m verschoben"},
      // 25,5 cm: to the nearest centimetre, half away from zero.
      {{"verschieben", "--kameras", "--y", "-2", "--z", "0.255"}, "5 Kameras um (0,00 | -2,00 | 0,26) m verschoben"},
      {{"verschieben", "--gleise", "--immobilien", "--x", "1,5"},
       "25 Gleise und 5 Immobilien um (1,50 | 0,00 | 0,00) m verschoben"},
      {{"verschieben", "--gleise", "--x", "0"}, "Keine Änderung."},
      {{"verschieben", "--x", "3"}, "Keine Änderung."},  // no kind ticked
      {{"loeschen", "--gleise", "--xmin", "0", "--xmax", "10"}, "1 Gleis gelöscht"},
      {{"loeschen", "--gleise", "--immobilien", "--rollmaterial", "--xmin", "500", "--xmax", "510"},
       "Keine Änderung."},  // a box that holds nothing
      {{"loeschen", "--gleisstrang"}, "5 Gleise, 1 Immobilie und 3 Fahrzeuge gelöscht"},
      {{"konvertieren", "--nach", "prellbock", "--prellbock", "Prellbock1"},
       "2 Immobilien hinzugefügt; 2 Gleise geändert"},
      {{"rollmaterial", "--drehen", "--name", "V 100"}, "2 Fahrzeuge geändert"},
      {{"rollmaterial", "--loeschen", "--name", "Güterwagen"}, "1 Fahrzeug gelöscht"},
      {{"bearbeiten", "--rampe", "--z1", "0", "--z2", "1"}, "1 Gleis geändert"},
      {{"bearbeiten", "--parallelgleis", "--abstand", "4.5", "--weichen-loeschen"}, "5 Gleise hinzugefügt"},
      {{"immobilien", "--aendern", "--immobilie", "Natur\\Baum", "--x", "40", "--y", "25", "--winkel", "45"},
       "1 Immobilie geändert"},
  };
  test::TempDir dir;
  const fs::path layout = dir / "demo.anl";
  const fs::path layout2 = dir / "demo2.anl";
  for (const Case& c : cases) {
    // Reads args[1], so each case needs at least one argument after the command name.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
    // Overwriting is required: from the second case on the file already exists, and a plain
    // copy_file would throw.
    fs::copy_file(test::DemoLayout(), layout, fs::copy_options::overwrite_existing);
    fs::copy_file(test::SourceDir() / "examples" / "demo2.anl", layout2, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {c.args[0], layout.string(), "--ubek-dir", test::DemoHost().string()};
    // Starts at 1 because the command name is already in front of the layout path.
    for (size_t i = 1; i < c.args.size(); ++i) args.push_back(c.args[i] == "ANLAGE2" ? layout2.string() : c.args[i]);
    const test::CliResult r = test::RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Compared in full, so an extra line or a different count fails; "1 Gleis" and "5 Gleise" also
    // pin singular and plural.
    EXPECT_EQ(r.out, std::string("Operation ausgeführt.\n") + c.report + "\n");
  }
}

}  // namespace
}  // namespace nahtstein
