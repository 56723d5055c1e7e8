/*
 * Checks RigidTransform, a 4x4 float matrix that turns about an axis and then shifts, and the
 * functions that apply it to track and model records. Points go through Apply or ApplyRounded and
 * take the shift; directions go through Rotate and do not. Cases that must be exact compare bit
 * patterns, the others allow a small tolerance. The record tests at the end share one transform,
 * TurnAndShift, whose results can be worked out by hand.
 */
#include "geometry/rigid_transform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "format/gleis_rec.h"
#include "format/immo_rec.h"

namespace nahtstein {
namespace {

// The nearest float to a quarter turn, not the exact angle: its cosine is a tiny nonzero number,
// so results are compared with a tolerance or after rounding.
constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);
constexpr Punkt3 kUp{0.0f, 0.0f, 1.0f};

// Stricter than == on floats: +0 and -0 count as different here, and a NaN equals a NaN with the
// same bits.
void ExpectSameBits(Punkt3 a, Punkt3 b) {
  EXPECT_EQ(std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(b.x));
  EXPECT_EQ(std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(b.y));
  EXPECT_EQ(std::bit_cast<uint32_t>(a.z), std::bit_cast<uint32_t>(b.z));
}

void ExpectNear(Punkt3 a, Punkt3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Elements are addressed as m()[row][column], with the translation in row 3.
void ExpectSameMatrix(const RigidTransform& a, const RigidTransform& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(std::bit_cast<uint32_t>(a.m()[r][c]), std::bit_cast<uint32_t>(b.m()[r][c]))
          << "row " << r << " column " << c;
    }
  }
}

TEST(RigidTransformTest, SmallAnglesGiveExactlyTheIdentity) {
  const RigidTransform identity;
  const Punkt3 points[] = {{123.25f, -456.5f, 7.0f}, {1e7f, -3.0e-3f, 0.1f}, {0.6f, 0.8f, 0.0f}};
  for (float angle : {0.0009f, -0.0009f, 0.0f}) {
    RigidTransform tr;
    // The far pivot makes a leftover turn visible: 0.0009 about x = 5000 would shift y by about
    // 4.5 units. Below the threshold the pivot must leave no trace in the matrix.
    tr.SetRotationAbout({5000.0f, -300.0f, 20.0f}, kUp, angle);
    ExpectSameMatrix(tr, identity);
    for (const Punkt3& p : points) {
      ExpectSameBits(tr.Apply(p), p);
      ExpectSameBits(tr.Rotate(p), p);
    }
    tr.AddTranslation(150, -20, 3);
    EXPECT_EQ(tr.ApplyRounded({1000, 2000, -5}), (Pos3{1150, 1980, -2}));
    ExpectSameBits(tr.Rotate({0.6f, 0.8f, 0.0f}), {0.6f, 0.8f, 0.0f});
  }
}

// With the 0.0009 of the test above, this places the threshold between 0.0009 and 0.0011.
TEST(RigidTransformTest, AngleJustAboveTheThresholdTurns) {
  RigidTransform tr;
  tr.SetRotationAbout({0, 0, 0}, kUp, 0.0011f);
  EXPECT_NE(tr.Rotate({1, 0, 0}).y, 0.0f);
}

TEST(RigidTransformTest, NonFiniteAngleOrZeroAxisGivesTheIdentity) {
  const RigidTransform identity;
  RigidTransform tr;
  // NaN compares false with any limit, so a plain "smaller than the threshold" test would let it
  // through into the matrix.
  tr.SetRotationAbout({10, 20, 30}, kUp, NAN);
  ExpectSameMatrix(tr, identity);
  tr.SetRotationAbout({10, 20, 30}, kUp, INFINITY);
  ExpectSameMatrix(tr, identity);
  // An axis of length 0 has no direction and cannot be scaled to length 1.
  tr.SetRotation({0, 0, 0}, 1.0f);
  ExpectSameMatrix(tr, identity);
}

struct PivotCase {
  const char* label;
  Pos3 in;
  Pos3 out;
};

class QuarterTurnAboutPivotTest : public testing::TestWithParam<PivotCase> {};

TEST_P(QuarterTurnAboutPivotTest, MapsPoints) {
  RigidTransform tr;
  // About (100, 0) a point (x, y) goes to (100 - y, x - 100), and z stays: (100, 50, 7) gives (50,
  // 0, 7).
  tr.SetRotationAbout({100, 0, 0}, kUp, kHalfPi);
  const PivotCase& c = GetParam();
  EXPECT_EQ(tr.ApplyRounded(c.in), c.out);
  const Punkt3 p{static_cast<float>(c.in.x), static_cast<float>(c.in.y), static_cast<float>(c.in.z)};
  ExpectNear(tr.Apply(p), {static_cast<float>(c.out.x), static_cast<float>(c.out.y), static_cast<float>(c.out.z)},
             1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuarterTurnAboutPivotTest,
                         testing::Values(PivotCase{"AlongX", {200, 0, 0}, {100, 100, 0}},
                                         PivotCase{"PivotStays", {100, 0, 0}, {100, 0, 0}},
                                         PivotCase{"HeightKept", {100, 50, 7}, {50, 0, 7}},
                                         PivotCase{"Origin", {0, 0, -40}, {100, -100, -40}}),
                         [](const testing::TestParamInfo<PivotCase>& i) { return std::string(i.param.label); });

TEST(RigidTransformTest, QuarterTurnRotatesVectorsWithoutTranslation) {
  RigidTransform tr;
  tr.SetRotationAbout({100, 0, 0}, kUp, kHalfPi);
  ExpectNear(tr.Rotate({1, 0, 0}), {0, 1, 0}, 1e-6f);
  ExpectNear(tr.Rotate({0, 1, 0}), {-1, 0, 0}, 1e-6f);
  // The last column stays 0, 0, 0, 1, as a turn with a shift needs; these are two of its elements.
  EXPECT_EQ(tr.m()[3][3], 1.0f);
  EXPECT_EQ(tr.m()[0][3], 0.0f);
}

struct RotationCase {
  const char* label;
  Punkt3 axis;
  float angle;
  Punkt3 in;
  Punkt3 out;
};

class RotationTest : public testing::TestWithParam<RotationCase> {};

// Each right-handed case reaches a different pair of off-diagonal elements.
TEST_P(RotationTest, RightHanded) {
  const RotationCase& c = GetParam();
  RigidTransform tr;
  tr.SetRotation(c.axis, c.angle);
  ExpectNear(tr.Rotate(c.in), c.out, 1e-6f);
  // SetRotation takes no pivot and so leaves no shift, which is why Apply must agree with Rotate
  // here.
  ExpectNear(tr.Apply(c.in), c.out, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotationTest,
    testing::Values(
        RotationCase{"AboutZ", kUp, 0.5f, {1, 0, 0}, {std::cos(0.5f), std::sin(0.5f), 0}},
        RotationCase{"AboutZNegative", kUp, -kHalfPi, {1, 0, 0}, {0, -1, 0}},
        RotationCase{"AboutXTakesYToZ", {1, 0, 0}, kHalfPi, {0, 1, 0}, {0, 0, 1}},
        RotationCase{"AboutXTakesZToMinusY", {1, 0, 0}, kHalfPi, {0, 0, 1}, {0, -1, 0}},
        RotationCase{"AboutYTakesZToX", {0, 1, 0}, kHalfPi, {0, 0, 1}, {1, 0, 0}},
        RotationCase{"AboutYTakesXToMinusZ", {0, 1, 0}, kHalfPi, {1, 0, 0}, {0, 0, -1}},
        // A third of a turn about the space diagonal cycles the axes x -> y -> z -> x.
        RotationCase{"DiagonalXToY", {1, 1, 1}, static_cast<float>(2 * std::numbers::pi / 3), {1, 0, 0}, {0, 1, 0}},
        RotationCase{"DiagonalZToX", {2, 2, 2}, static_cast<float>(2 * std::numbers::pi / 3), {0, 0, 1}, {1, 0, 0}}),
    [](const testing::TestParamInfo<RotationCase>& i) { return std::string(i.param.label); });

// All these axes scale to exactly (0, 0, 1), so the matrices can be compared bit by bit, the shift
// from the pivot included. The angles include a negative one and two with a negative cosine.
TEST(RigidTransformTest, AxisLengthDoesNotMatter) {
  for (float angle : {0.3f, kHalfPi, -2.0f, 3.0f}) {
    RigidTransform unit;
    unit.SetRotationAbout({17, -4, 2}, kUp, angle);
    for (Punkt3 axis : {Punkt3{0, 0, 2}, Punkt3{0, 0, 3.7f}}) {
      RigidTransform scaled;
      scaled.SetRotationAbout({17, -4, 2}, axis, angle);
      ExpectSameMatrix(scaled, unit);
    }
  }
}

struct RoundCase {
  const char* label;
  float pivotX;
  int32_t inX;
  float exactX;
  int32_t roundedX;
};

class ApplyRoundedTest : public testing::TestWithParam<RoundCase> {};

// A half turn about a pivot at a quarter-unit position lands integer points on halves.
TEST_P(ApplyRoundedTest, HalvesAwayFromZero) {
  const RoundCase& c = GetParam();
  RigidTransform tr;
  tr.SetRotationAbout({c.pivotX, 0, 0}, kUp, static_cast<float>(std::numbers::pi));
  // A half turn takes x to 2 * pivot - x, here 12.5 - 1 = 11.5 for pivot 6.25. The value must be
  // exactly a half, or the rounding below would prove nothing, so the test stops if it is not.
  ASSERT_EQ(tr.Apply({static_cast<float>(c.inX), 0, 0}).x, c.exactX);
  EXPECT_EQ(tr.ApplyRounded({c.inX, 0, 0}), (Pos3{c.roundedX, 0, 0}));
}

// The cases tell rounding rules apart: half to even would give 12 for 12.5, and adding 0.5 and
// rounding down would give -12 for -12.5 and -11 for -11.5.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyRoundedTest,
                         testing::Values(RoundCase{"PlusTwelveAndHalf", 6.25f, 0, 12.5f, 13},
                                         RoundCase{"MinusTwelveAndHalf", -6.25f, 0, -12.5f, -13},
                                         RoundCase{"PlusElevenAndHalf", 6.25f, 1, 11.5f, 12},
                                         RoundCase{"MinusElevenAndHalf", -6.25f, -1, -11.5f, -12}),
                         [](const testing::TestParamInfo<RoundCase>& i) { return std::string(i.param.label); });

TEST(RigidTransformTest, ApplyRoundedGoesThroughFloats) {
  // 16777217 is not a float: it becomes 16777216 before the shift.
  RigidTransform tr;
  tr.AddTranslation(2, 0, 0);
  // Adding in integers would give 16777219 instead.
  EXPECT_EQ(tr.ApplyRounded({16777217, 0, 0}).x, 16777218);
  // Clears the shift by 2, since AddTranslation adds to what is already there.
  tr.SetIdentity();
  tr.AddTranslation(16777216, 0, 0);
  tr.AddTranslation(1, 0, 0);  // the sum is stored as a float: 16777217 rounds back
  EXPECT_EQ(tr.m()[3][0], 16777216.0f);
}

// The ext() fields are filled for each type, also where they are not to be moved, so that the test
// can see them left alone.
GleisRec MakeTrack(int32_t type) {
  GleisRec t;
  t.name = "Gleis";
  t.id = 12;
  t.type = type;
  t.style = 2;
  t.endCount = 2;
  t.startDir = {1, 0, 0.25f};
  t.startPos = {100, 0, 5};
  t.endPos = {300, 0, 6};
  t.links[0] = {3, 2, 7};
  t.ext().dirA = {1, 0, 0};
  t.ext().dirB = {0, 1, 0.5f};
  t.ext().point = {200, 0, 9};
  t.ext().value = 4.5f;
  return t;
}

// A quarter turn about the origin, then a shift by (10, 20, 30).
RigidTransform TurnAndShift() {
  // The order matters: turning first takes (x, y, z) to (10 - y, 20 + x, 30 + z), so (100, 0, 5)
  // gives (10, 120, 35). Shifting first would take the same point to x = -20, y = 110.
  RigidTransform tr;
  tr.SetRotationAbout({0, 0, 0}, kUp, kHalfPi);
  tr.AddTranslation(10, 20, 30);
  return tr;
}

class TransformTrackTest : public testing::TestWithParam<int32_t> {};

TEST_P(TransformTrackTest, MovesPointsTurnsVectorsKeepsTheRest) {
  const int32_t type = GetParam();
  GleisRec t = MakeTrack(type);
  const GleisRec before = t;
  TransformTrack(t, TurnAndShift());
  ExpectNear(t.startDir, {0, 1, 0.25f}, 1e-6f);
  EXPECT_EQ(t.startPos, (Pos3{10, 120, 35}));
  EXPECT_EQ(t.endPos, (Pos3{10, 320, 36}));
  // Only type 11 has its ext() directions turned and its ext() point moved; for the other types
  // they must keep their exact bits.
  if (type == 11) {
    ExpectNear(t.ext().dirA, {0, 1, 0}, 1e-6f);
    ExpectNear(t.ext().dirB, {-1, 0, 0.5f}, 1e-6f);
    EXPECT_EQ(t.ext().point, (Pos3{10, 220, 39}));
  } else {
    ExpectSameBits(t.ext().dirA, before.ext().dirA);
    ExpectSameBits(t.ext().dirB, before.ext().dirB);
    EXPECT_EQ(t.ext().point, before.ext().point);
  }
  EXPECT_EQ(t.ext().value, 4.5f);
  EXPECT_EQ(t.id, before.id);
  EXPECT_EQ(t.type, type);
  EXPECT_EQ(t.style, before.style);
  EXPECT_EQ(t.name, before.name);
  EXPECT_EQ(t.links, before.links);
}

INSTANTIATE_TEST_SUITE_P(Types, TransformTrackTest, testing::Values(1, 2, 3, 4, 6, 7, 8, 9, 11));

TEST(TransformImmoTest, TurnsDirectionAboutTheVerticalKeepingItsHeightPart) {
  ImmoRec m;
  m.id = 4;
  m.name = "Haus";
  m.pos = {0, 200, -100};
  m.dir = {0.6f, 0.8f, 0.3f};
  m.length = 11;
  m.width = 22;
  TransformImmo(m, TurnAndShift());
  ExpectNear(m.dir, {-0.8f, 0.6f, 0.3f}, 1e-6f);
  // The tolerance above would hide a small drift in the height part, so its bits are compared as
  // well.
  EXPECT_EQ(std::bit_cast<uint32_t>(m.dir.z), std::bit_cast<uint32_t>(0.3f));
  // From (0, 200, -100): 10 - 200 = -190, 20 + 0 = 20 and 30 - 100 = -70.
  EXPECT_EQ(m.pos, (Pos3{-190, 20, -70}));
  EXPECT_EQ(m.id, 4);
  EXPECT_EQ(m.name, "Haus");
  EXPECT_EQ(m.length, 11);
  EXPECT_EQ(m.width, 22);
}

}  // namespace
}  // namespace nahtstein
