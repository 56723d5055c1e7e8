/*
 * Checks MoveLayout against coordinates worked out by hand: a flag picks tracks, models or
 * cameras, dx and dz shift what was picked, and zSet gives it a height. Each block builds its own
 * Sample() and sets only the fields it needs through With(). The first block also checks that the
 * kinds not picked stay where they were.
 */
#include "operations/move.h"

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"

namespace nahtstein {
namespace {

// A MoveParams with the chosen fields set.
template <class F>
MoveParams With(F set) {
  MoveParams p;
  set(p);
  return p;
}

AnlageDoc Sample() {
  AnlageDoc d;
  d.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 10}, {1000, 0, 20}));
  d.tracks.push_back(test::MakeTrack(2, 11, {0, 0, 0}, {10, 0, 0}));
  // The third end lies in ext().point, apart from startPos and endPos, so a move has to reach it
  // separately.
  d.tracks[1].endCount = 3;
  d.tracks[1].ext().point = {5, 5, 5};
  d.tracks.push_back(test::MakeTrack(0, 1, {0, 0, 0}, {10, 0, 0}));  // deleted: moved all the same
  d.immos.push_back(test::MakeImmo(1, "Haus", {100, 100, 50}, {0.6f, 0.8f, 0}));
  // The view drops one unit for each unit forward, so from height 1000 it meets height 0 after
  // 1000, the stored viewDistance.
  for (auto& c : d.cameras) {
    c.dir = {1, 0, -1};
    c.pos = {0, 0, 1000};
    c.viewDistance = 1000;
  }
  return d;
}

TEST(MoveLayout, ShiftsAndHeights) {
  {
    AnlageDoc d = Sample();
    MoveLayout(d, With([](MoveParams& p) {
                 p.moveTracks = true;
                 p.dx = 150;
               }));
    EXPECT_EQ(d.tracks[0].startPos, (Pos3{150, 0, 10}));
    EXPECT_EQ(d.tracks[0].endPos, (Pos3{1150, 0, 20}));
    EXPECT_EQ(d.tracks[1].ext().point, (Pos3{155, 5, 5}));
    EXPECT_EQ(d.tracks[2].startPos.x, 150);
    EXPECT_EQ(d.immos[0].pos, (Pos3{100, 100, 50}));
    EXPECT_EQ(d.cameras[0].pos, (Pos3{0, 0, 1000}));
  }
  {
    AnlageDoc d = Sample();
    MoveLayout(d, With([](MoveParams& p) {
                 p.moveTracks = true;
                 p.dz = 500;
                 p.zSet = 200;
               }));
    // zSet overrides dz: heights 10 and 20 both become 200, with nothing of the 500 left.
    EXPECT_EQ(d.tracks[0].startPos.z, 200);
    EXPECT_EQ(d.tracks[0].endPos.z, 200);
    EXPECT_EQ(d.tracks[1].ext().point.z, 200);
  }
  {
    AnlageDoc d = Sample();
    MoveLayout(d, With([](MoveParams& p) {
                 p.moveImmos = true;
                 p.dx = 1;
                 p.zSet = 0;
               }));
    // A zSet of 0 still counts as set. Models are stored 100 below the given height, so 0 becomes
    // -100, while tracks take the value as it is.
    EXPECT_EQ(d.immos[0].pos, (Pos3{101, 100, -100}));
    EXPECT_EQ(d.immos[0].dir, (Punkt3{0.6f, 0.8f, 0}));
  }
  {
    AnlageDoc d = Sample();
    MoveLayout(d, With([](MoveParams& p) {
                 p.moveCameras = true;
                 p.dz = 1000;
               }));
    EXPECT_EQ(d.cameras[4].pos.z, 2000);
    EXPECT_EQ(d.cameras[4].viewDistance, 2000);
    MoveLayout(d, With([](MoveParams& p) {
                 p.moveCameras = true;
                 p.zSet = 0;
               }));
    EXPECT_EQ(d.cameras[4].pos.z, 0);
    EXPECT_EQ(d.cameras[4].viewDistance, 2000);  // v = 0 < 1: kept
  }
  {
    AnlageDoc d = Sample();
    d.tracks[0].startPos.x = 2147483600;
    MoveLayout(d, With([](MoveParams& p) {
                 p.moveTracks = true;
                 p.dx = 100;
               }));  // wraps like the format's integers, no UB
    // 2147483600 + 100 = 2147483700, and less 2^32 that is -2147483596.
    EXPECT_EQ(d.tracks[0].startPos.x, -2147483596);
  }
}

}  // namespace
}  // namespace nahtstein
