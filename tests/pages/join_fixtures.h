// Two small layouts that join at their connectors, and the fixture of the join page's
// tests that writes them; shared with the command's join test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pages/join_page.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein::test {

inline RawRoll MakeRoll(uint16_t id, std::string name, uint16_t trackId) {
  RawRoll r;
  r.id = id;
  r.name = std::move(name);
  r.trackId = trackId;
  return r;
}

// Two tracks ending at a connector track along x, a house, a vehicle on track 2.
inline std::vector<uint8_t> FirstLayout() {
  LayoutSpec s;
  s.tracks = {MakeTrack(1, 1, {0, 0, 0}, {1000, 0, 0}), MakeTrack(2, 1, {1000, 0, 0}, {2000, 0, 0}),
              MakeTrack(3, 1, {2000, 0, 0}, {2100, 0, 0}, {1, 0, 0}, "_Nahtstein01")};
  Connect(s.tracks[0], 2, s.tracks[1], 1);
  Connect(s.tracks[1], 2, s.tracks[2], 1);
  s.immos = {MakeImmo(1, "Haus", {500, 300, -100}), MakeImmo(2, "Haus", {500, 300, -100})};
  s.rolls = {MakeRoll(1, "Lok", 2)};
  return BuildLayout(s);
}

// A connector model heading along y at (0, 0), a track leaving it and a coupled pair.
inline std::vector<uint8_t> SecondLayout() {
  LayoutSpec s;
  s.tracks = {MakeTrack(1, 1, {0, 0, 0}, {0, 1000, 0}, {0, 1, 0}),
              MakeTrack(2, 3, {0, 1000, 0}, {0, 2000, 0}, {0, 1, 0})};
  Connect(s.tracks[0], 2, s.tracks[1], 1);
  s.immos = {MakeImmo(7, "_Nahtstein0", {0, 0, -100}, {0, 1, 0}), MakeImmo(8, "Baum", {200, 500, -100}, {0, 1, 0})};
  s.rolls = {MakeRoll(4, "Lok", 1), MakeRoll(5, "Wagen", 1)};
  s.rolls[0].rearId = 5, s.rolls[0].rearSide = 1, s.rolls[0].coupled = 1;
  s.rolls[1].frontId = 4, s.rolls[1].frontSide = 2, s.rolls[1].coupled = 1;
  return BuildLayout(s);
}

class JoinPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(path1, FirstLayout());
    WriteBytes(path2, SecondLayout());
    original = ReadBytes(path1);
  }
  bool Join(bool direkt = false, bool doppelte = false, std::string p2 = "") {
    JoinFields f{path1.string(), p2.empty() ? path2.string() : p2, direkt, doppelte};
    return JoinLayoutFiles(f, messages).ok;
  }

  TempDir dir;
  std::filesystem::path path1 = dir / "eins.anl";
  std::filesystem::path path2 = dir / "zwei.anl";
  std::vector<uint8_t> original;
  RecordingMessages messages;
};

}  // namespace nahtstein::test
