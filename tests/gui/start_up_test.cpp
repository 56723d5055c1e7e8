/*
 * Checks what comes before the main window: the toolkit's German texts, the search for a display,
 * and the exit status and output of the real program. DisplayAvailable is called directly with a
 * made-up environment. The last two tests start the program through a shell with variables removed
 * or set, read its output to the end and take the status from pclose. All but the first test are
 * built only on Unix systems other than macOS.
 */
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include "gui/start_up.h"

namespace nahtstein {
namespace {

TEST(GuiStartTest, ToolkitSpeaksGerman) {
  // Loaded by the test program as by nahtstein-gui.
  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  // Qt itself labels its standard buttons, so German words here show that its translation is
  // loaded.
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
  // A variable that is set but empty counts as missing, as the second row shows. One filled
  // variable is enough, and so is the -platform option with nothing in the environment.
  const Case cases[] = {
      {{}, {}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"meine.anl"}, false},
      {{{"DISPLAY", ":0"}}, {}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
      {{}, {"-platform", "offscreen", "meine.anl"}, true},
  };
  for (const Case& c : cases) {
    // Behaves like getenv: null for a variable that is not set, otherwise a pointer into c.env,
    // which stays valid because the map does not change.
    auto getEnv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(DisplayAvailable(c.args, getEnv), c.available) << c.env.size() << " " << c.args.size();
  }
}

TEST(GuiStartTest, WithoutDisplayTheProgramPointsToTheCommandLineAndFails) {
  // The order of the redirections matters: standard error is first sent to the pipe, and only then
  // is standard output discarded, so err holds the error text alone.
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + NAHTSTEIN_GUI +
                              "' meine.anl 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string err;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) err.append(buffer, n);
  // pclose gives a wait status, not the exit code, so WIFEXITED has to hold before WEXITSTATUS
  // means anything.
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
  // The rows with usage errors name a platform, so a missing display cannot be what ends the
  // program there; help and version have to work without one.
  const Case cases[] = {
      {noDisplay, "--help", 0, "Aufruf: nahtstein-gui"},
      {noDisplay, "--version", 0, "nahtstein-gui 1.7d\n"},
      {"QT_QPA_PLATFORM=offscreen ", "--bogus meine.anl", 2, "nahtstein-gui: unbekannte Option \"--bogus\"."},
      {"QT_QPA_PLATFORM=offscreen ", "--ubek-dir /gibt/es/nicht meine.anl", 2,
       "nahtstein-gui: --ubek-dir: \"/gibt/es/nicht\" ist kein Verzeichnis."},
      // Without a stored folder (no settings) UBEK_DIR counts, and must name a folder too.
      {"QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=/gibt/es/nicht/config UBEK_DIR=/gibt/es/nicht ", "meine.anl", 2,
       "nahtstein-gui: UBEK_DIR: \"/gibt/es/nicht\" ist kein Verzeichnis."},
  };
  for (const Case& c : cases) {
    // Each env string ends in a blank because it is placed directly before the quoted program
    // path. Here 2>&1 stands alone, so both streams reach the pipe.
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
