/*
 * Checks the start arguments of the GUI program and the messages about its UBEK folder, without
 * opening a window. A list goes through ParseGuiArguments, whose result holds the folder, the
 * layout path, a text to print and an error. HelpOrVersionRequest finds the text to print on its
 * own, in a list that may still hold the toolkit's options. The last checks change the UBEK_DIR
 * environment variable and put it back at the end.
 */
#include "pages/gui_arguments.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/env.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

TEST(GuiArgumentsTest, FirstArgumentIsTheLayoutAfterAnOptionalUbekDir) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> ubekDir;
    std::string layout;
  };
  const Case cases[] = {
      {{}, std::nullopt, ""},
      {{"meine.anl"}, std::nullopt, "meine.anl"},
      {{"a.anl", "b.anl", "c"}, std::nullopt, "a.anl"},
      {{"/pfad mit leerzeichen/m\xC3\xA4rz.anl"}, std::nullopt, "/pfad mit leerzeichen/m\xC3\xA4rz.anl"},
      {{"--ubek-dir", "/opt/ubek", "meine.anl", "weiter"}, "/opt/ubek", "meine.anl"},
      {{"--ubek-dir=/opt/ubek"}, "/opt/ubek", ""},
      {{"--ubek-dir", "/opt/ubek"}, "/opt/ubek", ""},
      // Only a leading option is taken; later ones belong to the ignored rest.
      {{"meine.anl", "--ubek-dir", "/opt/ubek"}, std::nullopt, "meine.anl"},
      // Paths pasted in the quotes Explorer adds.
      {{"--ubek-dir=\"/opt/ubek\"", "\"/pfad/Große Anlage.anl\""}, "/opt/ubek", "/pfad/Große Anlage.anl"},
  };
  for (const Case& c : cases) {
    const GuiArguments got = ParseGuiArguments(c.args);
    const std::string first = c.args.empty() ? "" : c.args[0];
    EXPECT_TRUE(got.error.empty()) << first;
    EXPECT_EQ(got.ubekDir, c.ubekDir) << first;
    EXPECT_EQ(got.layoutPath, c.layout) << first;
  }
  // The option ends the list with no folder after it: that must give an error, not an empty
  // folder.
  EXPECT_FALSE(ParseGuiArguments({"--ubek-dir"}).error.empty());
}

TEST(GuiArgumentsTest, HelpAndVersionPrintAndOtherOptionsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string output;  // start of it
    std::string error;
    std::string layout;
  };
  const Case cases[] = {
      {{"--help"}, "Aufruf: nahtstein-gui", "", ""},
      {{"-h", "meine.anl"}, "Aufruf: nahtstein-gui", "", ""},
      {{"--ubek-dir", "/opt/ubek", "--version"}, "nahtstein-gui 1.7d\n", "", ""},
      {{"--bogus", "meine.anl"},
       "",
       "nahtstein-gui: unbekannte Option \"--bogus\".\nMehr dazu: nahtstein-gui --help\n",
       ""},
      {{"-x"}, "", "nahtstein-gui: unbekannte Option \"-x\".\nMehr dazu: nahtstein-gui --help\n", ""},
      // "--" ends the options: a layout may start with a dash; so may "-" alone.
      {{"--", "--help"}, "", "", "--help"},
      {{"--ubek-dir=/u", "--", "-x.anl"}, "", "", "-x.anl"},
      {{"-"}, "", "", "-"},
  };
  for (const Case& c : cases) {
    const GuiArguments got = ParseGuiArguments(c.args);
    // Needs at least one argument in the row, which each row of this table has.
    SCOPED_TRACE(c.args[0]);
    // Every string starts with "", so starts_with alone would let unexpected output pass where
    // none is wanted; comparing the two empty() results rules that out.
    EXPECT_TRUE(got.output.starts_with(c.output) && (c.output.empty() == got.output.empty())) << got.output;
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.layoutPath, c.layout);
  }
  // Before the display is looked for, the toolkit's options are still in the list.
  EXPECT_EQ(HelpOrVersionRequest({"-platform", "offscreen", "--version"}), "nahtstein-gui 1.7d\n");
  // "--" ends the search here too, so a layout named --help does not bring up the help.
  EXPECT_EQ(HelpOrVersionRequest({"meine.anl", "--", "--help"}), "");

  test::TempDir dir;
  EXPECT_EQ(UbekDirError(std::nullopt), "");
  EXPECT_EQ(UbekDirError(dir.path().string()), "");
  const std::string missing = (dir / "fehlt").string();
  EXPECT_EQ(UbekDirError(missing),
            "nahtstein-gui: --ubek-dir: \"" + missing + "\" ist kein Verzeichnis.\nMehr dazu: nahtstein-gui --help\n");
  const char* saved = std::getenv("UBEK_DIR");
  // Copied into a string at once, because the pointer from getenv may no longer hold once the
  // variable is changed below.
  const std::optional<std::string> savedEnv = saved ? std::optional<std::string>(saved) : std::nullopt;
  test::SetEnv("UBEK_DIR", missing.c_str());
  EXPECT_EQ(UbekEnvironmentError(),
            "nahtstein-gui: UBEK_DIR: \"" + missing + "\" ist kein Verzeichnis.\nMehr dazu: nahtstein-gui --help\n");
  test::SetEnv("UBEK_DIR", dir.path().string().c_str());
  EXPECT_EQ(UbekEnvironmentError(), "");
  // Passes nullptr if the variable was not set at the start, which is not the same as set to an
  // empty text.
  test::SetEnv("UBEK_DIR", savedEnv ? savedEnv->c_str() : nullptr);
}

}  // namespace
}  // namespace nahtstein
