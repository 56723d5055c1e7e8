#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "gui/start_up.h"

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
  };
  for (const Case& c : cases) {
    const GuiArguments got = ParseGuiArguments(c.args);
    const std::string first = c.args.empty() ? "" : c.args[0];
    EXPECT_TRUE(got.error.empty()) << first;
    EXPECT_EQ(got.ubekDir, c.ubekDir) << first;
    EXPECT_EQ(got.layoutPath, c.layout) << first;
  }
  EXPECT_FALSE(ParseGuiArguments({"--ubek-dir"}).error.empty());
}

#if defined(__unix__) && !defined(__APPLE__)
TEST(GuiStartTest, DisplayIsFoundThroughTheEnvironmentOrAPlatformOption) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    bool available;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"meine.anl"}, false},
      {{{"DISPLAY", ":0"}}, {}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
      {{}, {"-platform", "offscreen", "meine.anl"}, true},
  };
  for (const Case& c : cases) {
    auto getEnv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(DisplayAvailable(c.args, getEnv), c.available) << c.env.size() << " " << c.args.size();
  }
}

TEST(GuiStartTest, WithoutDisplayTheProgramPointsToTheCommandLineAndFails) {
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + NAHTSTEIN_GUI +
                              "' meine.anl 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string err;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) err.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
  EXPECT_NE(err.find("nahtstein verschieben ANLAGE --gleise --x 1.5"), std::string::npos) << err;
}
#endif

}  // namespace
}  // namespace nahtstein
