/*
 * Checks how the GUI program starts: what its arguments mean, whether it finds a display, and how
 * it ends when it cannot go on. The parsing and display functions are called directly with tables
 * of cases, and DisplayAvailable gets a made-up environment through a callback. The last two tests
 * run the real program through a shell and look at its exit status and output. Status 0 stands for
 * help or version, 1 for a missing display and 2 for a usage error.
 */
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include "gui/start_up.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

TEST(GuiArgumentsTest, FirstArgumentIsTheLayoutAfterAnOptionalUbekDir) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> ubekDir;
    std::string layout;
  };
  // The option is accepted as two arguments or joined with "=". Arguments after the layout are
  // ignored and are no error.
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
  };
  for (const Case& c : cases) {
    const GuiArguments got = ParseGuiArguments(c.args);
    // Only a label for failures; the first case has no arguments, so indexing it directly would be
    // out of range.
    const std::string first = c.args.empty() ? "" : c.args[0];
    EXPECT_TRUE(got.error.empty()) << first;
    // Compares optionals, so "not given" is distinct from an empty folder name.
    EXPECT_EQ(got.ubekDir, c.ubekDir) << first;
    EXPECT_EQ(got.layoutPath, c.layout) << first;
  }
  // The option without its value is an error.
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
    SCOPED_TRACE(c.args[0]);
    // Every text starts with an empty string, so the first half alone would let unexpected output
    // pass. If "" is expected and help text comes back, the second half compares true with false
    // and fails.
    EXPECT_TRUE(got.output.starts_with(c.output) && (c.output.empty() == got.output.empty())) << got.output;
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.layoutPath, c.layout);
  }
  // Before the display is looked for, the toolkit's options are still in the list.
  EXPECT_EQ(HelpOrVersionRequest({"-platform", "offscreen", "--version"}), "nahtstein-gui 1.7d\n");
  // "--" ends the search here too, so the "--help" after it is taken as a file name.
  EXPECT_EQ(HelpOrVersionRequest({"meine.anl", "--", "--help"}), "");

  test::TempDir dir;
  // Without the option there is nothing to check and so no error.
  EXPECT_EQ(UbekDirError(std::nullopt), "");
  EXPECT_EQ(UbekDirError(dir.path().string()), "");
  // Never created, and the temporary folder is the test's own, so the path surely does not exist.
  const std::string missing = (dir / "fehlt").string();
  EXPECT_EQ(UbekDirError(missing),
            "nahtstein-gui: --ubek-dir: \"" + missing + "\" ist kein Verzeichnis.\nMehr dazu: nahtstein-gui --help\n");
}

TEST(GuiStartTest, ToolkitSpeaksGerman) {
  // Loaded by the test program as by nahtstein-gui.
  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  // The box need not be shown: Qt labels its standard buttons when it creates them.
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Öffnen"));
}

#if defined(__unix__) && !defined(__APPLE__)
TEST(GuiStartTest, DisplayIsFoundThroughTheEnvironmentOrAPlatformOption) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    bool available;
  };
  // A variable that is set but empty counts as missing, as the second case shows. A platform named
  // in the environment or in the arguments is enough without either display variable.
  const Case cases[] = {
      {{}, {}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"meine.anl"}, false},
      {{{"DISPLAY", ":0"}}, {}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
      {{}, {"-platform", "offscreen", "meine.anl"}, true},
  };
  for (const Case& c : cases) {
    // Stands in for getenv, with null for a missing name, so the result does not depend on where
    // the tests run. The returned pointer belongs to the case's map and stays valid during the
    // call.
    auto getEnv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(DisplayAvailable(c.args, getEnv), c.available) << c.env.size() << " " << c.args.size();
  }
}

TEST(GuiStartTest, WithoutDisplayTheProgramPointsToTheCommandLineAndFails) {
  // Removes all three variables, so the child has no display even if the tests themselves run with
  // one. The order of the redirections matters: standard error first goes to the pipe, then
  // standard output alone is dropped. The other way round both would be lost.
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + NAHTSTEIN_GUI +
                              "' meine.anl 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string err;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) err.append(buffer, n);
  // pclose waits for the child and returns a wait status, not the exit code. WIFEXITED must hold
  // before the code is taken out; it is false if a signal ended the program.
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
  EXPECT_NE(err.find("nahtstein verschieben ANLAGE --gleise --x 1.5"), std::string::npos) << err;
}

TEST(GuiStartTest, HelpNeedsNoDisplayAndUsageErrorsExitWithTwo) {
  struct Case {
    std::string env, args;
    int status;
    std::string shown;  // in the output, both streams
  };
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  // Help and version run without a display to show that they need none. The usage errors get the
  // offscreen platform, so that status 2 comes from the arguments and a missing display cannot
  // interfere.
  const Case cases[] = {
      {noDisplay, "--help", 0, "Aufruf: nahtstein-gui"},
      {noDisplay, "--version", 0, "nahtstein-gui 1.7d\n"},
      {"QT_QPA_PLATFORM=offscreen ", "--bogus meine.anl", 2, "nahtstein-gui: unbekannte Option \"--bogus\"."},
      {"QT_QPA_PLATFORM=offscreen ", "--ubek-dir /gibt/es/nicht meine.anl", 2,
       "nahtstein-gui: --ubek-dir: \"/gibt/es/nicht\" ist kein Verzeichnis."},
  };
  for (const Case& c : cases) {
    // Both streams go into the pipe here, because help is normal output while errors may be on the
    // other stream. The quotes keep a program path with spaces in one piece.
    const std::string command = c.env + "'" + NAHTSTEIN_GUI + "' " + c.args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.args << ": " << out;
  }
}
#endif

}  // namespace
}  // namespace nahtstein
