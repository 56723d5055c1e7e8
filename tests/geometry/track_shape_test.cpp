/*
 * Checks the plan geometry computed for a track element and the operations built on it: the buffer
 * stop point, the sideways copy, the full copy and the reversal. MakeTrack supplies a plain
 * record, which LinkedSource and Chain extend with links, so the tests share no state and are free
 * to alter what they get. Case tables feed the parametrised tests, while the single tests cover
 * precision, aliasing and links. The geometry comes first because the later operations are judged
 * by it: a shifted or reversed arc is measured again with TrackLength and EndDirection.
 */
#include "geometry/track_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace nahtstein {
namespace {

constexpr double kPi = std::numbers::pi;

// Defaults to heading +x with two ends, the only end count ReverseTrack is shown to accept. Links
// stay at their defaults, so a test that needs neighbours sets them itself.
GleisRec MakeTrack(Pos3 start, Pos3 end, Punkt3 dir = {1.0f, 0.0f, 0.0f}, int16_t ends = 2) {
  GleisRec t;
  t.name = "Gleis";
  t.id = 1;
  t.type = 1;
  t.startPos = start;
  t.endPos = end;
  t.startDir = dir;
  t.endCount = ends;
  return t;
}

// One element with the shape it must give. The label becomes part of the test name, so within a
// table it has to be unique and made of letters, digits or underscores. The start heading may be
// sloped, zero or not of unit length; the expected end heading is a flat unit vector.
struct ShapeCase {
  const char* label;
  Pos3 start;
  Punkt3 dir;
  Pos3 end;
  bool arc;
  // Measured along the track, not across the chord. For ShallowArc the radius is 4250 and the
  // turned angle atan2(2000, 4250 - 500), about 0.49 rad, which gives about 2082 against a chord
  // of about 2062.
  double length;
  Punkt3 endDir;
};

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, LengthDirectionAndKind) {
  const ShapeCase& c = GetParam();
  const TrackShape s = ComputeShape(MakeTrack(c.start, c.end, c.dir));
  EXPECT_EQ(s.arc, c.arc);
  // The tolerance grows with the length because single precision does too: the nearly full circle
  // is about 784901 long, where neighbouring floats lie 0.0625 apart, and gets about 0.158. Short
  // tracks are left with little more than the fixed 0.001.
  EXPECT_NEAR(s.length, c.length, 1e-3 + 2e-7 * c.length);
  EXPECT_NEAR(s.endDir.x, c.endDir.x, 1e-5);
  EXPECT_NEAR(s.endDir.y, c.endDir.y, 1e-5);
  // Holds even for HeightIgnoredArc, whose start heading has a z of 0.5: the slope must not leak
  // into the end heading.
  EXPECT_EQ(s.endDir.z, 0.0f);
  // Compared without tolerance: the two single-value functions must agree with ComputeShape
  // exactly, not merely come close.
  EXPECT_EQ(TrackLength(MakeTrack(c.start, c.end, c.dir)), s.length);
  EXPECT_EQ(EndDirection(MakeTrack(c.start, c.end, c.dir)), s.endDir);
}

// Expected values come from the circle itself (centre, radius, turned angle), not from
// the chord formula: the circle tangent to +x at the origin through (2000, 500) has its
// centre at (0, 4250); the one through (-500, -1) has its centre at (0, -125000.5).
const ShapeCase kShapeCases[] = {
    {"Straight", {0, 0, 0}, {1, 0, 0}, {1000, 0, 0}, false, 1000.0, {1, 0, 0}},
    {"QuarterLeft", {0, 0, 0}, {1, 0, 0}, {1000, 1000, 0}, true, kPi / 2 * 1000, {0, 1, 0}},
    {"QuarterRight", {0, 0, 0}, {1, 0, 0}, {1000, -1000, 0}, true, kPi / 2 * 1000, {0, -1, 0}},
    {"ShallowArc",
     {0, 0, 0},
     {1, 0, 0},
     {2000, 500, 0},
     true,
     4250.0 * std::atan2(2000.0, 3750.0),
     {0.88235295f, 0.47058824f, 0}},
    {"StraightBehind", {0, 0, 0}, {1, 0, 0}, {-500, 0, 0}, false, 500.0, {-1, 0, 0}},
    {"NearlyFullCircleClockwise",
     {0, 0, 0},
     {1, 0, 0},
     {-500, -1, 0},
     true,
     125000.5 * (2 * kPi - 2 * std::atan(1.0 / 500.0)),
     {0.999992f, 0.003999984f, 0}},
    {"HeightIgnoredStraight", {0, 0, 0}, {1, 0, 0}, {1000, 0, 300}, false, 1000.0, {1, 0, 0}},
    {"HeightIgnoredArc", {0, 0, -40}, {1, 0, 0.5f}, {1000, 1000, 900}, true, kPi / 2 * 1000, {0, 1, 0}},
    // Heading north from an offset start: left quarter ends heading west.
    {"OffsetNorthLeft", {100, 200, 0}, {0, 1, 0}, {-900, 1200, 0}, true, kPi / 2 * 1000, {-1, 0, 0}},
    // Heading west with the chord to the south-west: the raw angle is -7/4 pi and must be
    // brought back to +pi/4.
    {"WestTurningSouth", {0, 0, 0}, {-1, 0, 0}, {-1000, -1000, 0}, true, kPi / 2 * 1000, {0, -1, 0}},
    // Heading south with the chord to the north-west: raw +5/4 pi becomes -3/4 pi, a right
    // turn of 270 degrees.
    {"SouthThreeQuarterRight", {0, 0, 0}, {0, -1, 0}, {-1000, 1000, 0}, true, 3 * kPi / 2 * 1000, {1, 0, 0}},
    {"NonUnitStartDir", {0, 0, 0}, {3, 0, 0}, {1000, 1000, 0}, true, kPi / 2 * 1000, {0, 1, 0}},
    {"ZeroStartDirActsAsX", {0, 0, 0}, {0, 0, 0}, {1000, 0, 0}, false, 1000.0, {1, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShapeTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& i) { return std::string(i.param.label); });

TEST(ShapeTest, ChordIsHeldInSinglePrecision) {
  // sqrt(3000^2 + 1000^2) = 3162.27766... is not a float; a straight's length is the
  // float chord exactly.
  const float ux = static_cast<float>(3000.0 / std::sqrt(1e7));
  // The heading is the unit vector along the chord, rounded to float. That rounding must not be
  // enough to turn the straight into an arc of huge radius.
  const float uy = static_cast<float>(1000.0 / std::sqrt(1e7));
  const TrackShape s = ComputeShape(MakeTrack({0, 0, 0}, {3000, 1000, 0}, {ux, uy, 0}));
  ASSERT_FALSE(s.arc);
  EXPECT_EQ(s.length, double{static_cast<float>(std::sqrt(1e7))});
  // Proves that the float and the double chord differ for these numbers; if they were equal, the
  // check above could not tell which one was used.
  EXPECT_NE(s.length, std::sqrt(1e7));
}

// The x difference is 4294967295, about twice what int32_t can hold, so it has to be formed in a
// wider type. Neighbouring floats are 256 apart just below 2^32, hence the wide tolerance.
TEST(ShapeTest, ExtremeCoordinatesDoNotOverflow) {
  const TrackShape s = ComputeShape(MakeTrack({INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}));
  EXPECT_FALSE(s.arc);
  EXPECT_NEAR(s.length, 4294967295.0, 1e3);
  EXPECT_EQ(s.endDir, (Punkt3{1, 0, 0}));
}

// An element whose ends coincide in plan has no chord to take a heading from, so the expected end
// heading depends on the start heading alone.
struct ZeroChordCase {
  const char* label;
  Punkt3 dir;
  Punkt3 endDir;
};

class ZeroChordTest : public testing::TestWithParam<ZeroChordCase> {};

TEST_P(ZeroChordTest, KeepsStartHeadingWithLengthZero) {
  const ZeroChordCase& c = GetParam();
  // The ends differ by 500 in height only, which must count as no distance at all.
  const TrackShape s = ComputeShape(MakeTrack({10, 20, 0}, {10, 20, 500}, c.dir));
  EXPECT_FALSE(s.arc);
  EXPECT_EQ(s.length, 0.0);
  EXPECT_NEAR(s.endDir.x, c.endDir.x, 1e-6);
  EXPECT_NEAR(s.endDir.y, c.endDir.y, 1e-6);
  EXPECT_EQ(s.endDir.z, 0.0f);
}

// SlopedNotUnit drops its z and is divided by its plan length: (1.2, 1.6) has length 2 and becomes
// (0.6, 0.8). A zero heading falls back to +x, and so does one with a single NaN component,
// although its y is usable.
INSTANTIATE_TEST_SUITE_P(Cases, ZeroChordTest,
                         testing::Values(ZeroChordCase{"North", {0, 1, 0}, {0, 1, 0}},
                                         ZeroChordCase{"SlopedNotUnit", {1.2f, 1.6f, 0.5f}, {0.6f, 0.8f, 0}},
                                         ZeroChordCase{"ZeroDir", {0, 0, 0}, {1, 0, 0}},
                                         ZeroChordCase{"NanDir", {NAN, 1, 0}, {1, 0, 0}}),
                         [](const testing::TestParamInfo<ZeroChordCase>& i) { return std::string(i.param.label); });

// With a chord present, a NaN heading does not act as +x: that would give a half circle of radius
// 350, about 1099.6 long. The element counts as a straight along its chord instead.
TEST(ShapeTest, NanStartDirectionGivesFiniteStraight) {
  const TrackShape s = ComputeShape(MakeTrack({0, 0, 0}, {0, 700, 0}, {NAN, NAN, 0}));
  EXPECT_EQ(s.length, 700.0);
  EXPECT_EQ(s.endDir, (Punkt3{0, 1, 0}));
}

struct BufferStopCase {
  const char* label;
  Pos3 end;
  Pos3 expected;
};

class BufferStopTest : public testing::TestWithParam<BufferStopCase> {};

// The step back runs against the end heading, not along the chord, and keeps the height of the
// end. Results are rounded to the nearest unit: in ShallowArc 500 - 141.2 = 358.8 becomes 359,
// where cutting off would give 358.
TEST_P(BufferStopTest, StandsThreeHundredBackFromTheEnd) {
  const BufferStopCase& c = GetParam();
  EXPECT_EQ(BufferStopPoint(MakeTrack({0, 0, 0}, c.end)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferStopTest,
                         testing::Values(BufferStopCase{"Straight", {1000, 0, 50}, {700, 0, 50}},
                                         BufferStopCase{"QuarterLeft", {1000, 1000, 0}, {1000, 700, 0}},
                                         BufferStopCase{"QuarterRight", {1000, -1000, 0}, {1000, -700, 0}},
                                         // 300 * (0.88235, 0.47059) = (264.7, 141.2)
                                         BufferStopCase{"ShallowArc", {2000, 500, 20}, {1735, 359, 20}},
                                         BufferStopCase{"StraightBehind", {-500, 0, 0}, {-200, 0, 0}}),
                         [](const testing::TestParamInfo<BufferStopCase>& i) { return std::string(i.param.label); });

// Gives the fields that the copy tests look at values unlike those of MakeTrack, so a field that
// was not carried over shows up.
GleisRec LinkedSource() {
  GleisRec t = MakeTrack({0, 0, 0}, {1000, 0, 0});
  t.id = 42;
  t.type = 7;
  t.style = 3;
  t.SetModel("\\Bruecken\\Bruecke.mod");
  t.switchPos = 1;
  t.attachedImmo = 9;
  t.links[0] = {5, 2, 4};
  t.links[1] = {6, 1, 5};
  return t;
}

struct ParallelCase {
  const char* label;
  Pos3 end;
  // Positive shifts to the left of the running direction, negative to the right.
  int32_t distance;
  Pos3 start;
  Pos3 endCopy;
};

class ParallelCopyTest : public testing::TestWithParam<ParallelCase> {};

// The start moves at right angles to the start heading and the end at right angles to the end
// heading, so on an arc the two move in different directions. The target begins with other points
// and another name, which must all be replaced.
TEST_P(ParallelCopyTest, ShiftsStartAndEndSideways) {
  const ParallelCase& c = GetParam();
  GleisRec src = LinkedSource();
  src.endPos = c.end;
  GleisRec dst = MakeTrack({1, 2, 3}, {4, 5, 6});
  dst.name = "alt";
  ParallelCopy(src, dst, c.distance);
  EXPECT_EQ(dst.startPos, c.start);
  EXPECT_EQ(dst.endPos, c.endCopy);
  EXPECT_EQ(dst.startDir, src.startDir);
  EXPECT_EQ(dst.id, 42);
  EXPECT_EQ(dst.type, 7);
  EXPECT_EQ(dst.style, 3);
  EXPECT_EQ(dst.switchPos, 1);
  EXPECT_EQ(dst.name, "Gleis");
  EXPECT_EQ(dst.model(), src.model());
  // The copy takes over looks and settings but no connections: the attached object and both links
  // are back at their empty values.
  EXPECT_EQ(dst.attachedImmo, kNoIndex);
  EXPECT_EQ(dst.links[0], GleisLink{});
  EXPECT_EQ(dst.links[1], GleisLink{});
  // The source keeps its links and model.
  EXPECT_EQ(src.links[0], (GleisLink{5, 2, 4}));
  EXPECT_EQ(src.attachedImmo, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelCopyTest,
    testing::Values(ParallelCase{"StraightLeft", {1000, 0, 0}, 450, {0, 450, 0}, {1000, 450, 0}},
                    ParallelCase{"StraightRight", {1000, 0, 0}, -450, {0, -450, 0}, {1000, -450, 0}},
                    // The quarter circle's centre is (0, 1000): shifting left by 100 gives
                    // the concentric arc of radius 900, the end shifted against its own
                    // direction (0, 1).
                    ParallelCase{"QuarterInner", {1000, 1000, 70}, 100, {0, 100, 0}, {900, 1000, 70}},
                    ParallelCase{"QuarterOuter", {1000, 1000, 0}, -100, {0, -100, 0}, {1100, 1000, 0}}),
    [](const testing::TestParamInfo<ParallelCase>& i) { return std::string(i.param.label); });

// Only the two points move while the start heading is kept, so the shape has to follow from them:
// (0, 100) to (900, 1000) still has its chord at 45 degrees and turns 90 degrees, now on radius
// 900.
TEST(ParallelCopyTest, ArcStaysConcentric) {
  GleisRec copy;
  ParallelCopy(MakeTrack({0, 0, 0}, {1000, 1000, 0}), copy, 100);
  EXPECT_NEAR(TrackLength(copy), kPi / 2 * 900, 1e-3);
  EXPECT_NEAR(EndDirection(copy).y, 1.0f, 1e-6);
}

TEST(ParallelCopyTest, OpensEveryEndOfASwitchAndWorksInPlace) {
  GleisRec sw = MakeTrack({0, 0, 0}, {1000, 0, 0}, {1, 0, 0}, 3);
  sw.links[0] = {1, 1, 0};
  sw.links[1] = {2, 1, 1};
  sw.links[2] = {3, 1, 2};
  // Source and target are the same record, so the end heading must be worked out before the start
  // is overwritten. Taken from a start already at (0, 450), the chord to (1000, 0) would be
  // slanted and the end would miss (1000, 450).
  ParallelCopy(sw, sw, 450);
  EXPECT_EQ(sw.startPos, (Pos3{0, 450, 0}));
  EXPECT_EQ(sw.endPos, (Pos3{1000, 450, 0}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(sw.links[k], GleisLink{}) << k;
}

// Unlike ParallelCopy, CopyTrack keeps the links and the attached object, up to the fifth link and
// the values behind ext().
TEST(CopyTrackTest, CopiesEveryFieldAndOwnsItsStrings) {
  GleisRec src = LinkedSource();
  src.type = 11;
  src.endCount = 5;
  src.links[4] = {8, 3, 7};
  src.ext().dirA = {0.5f, 0.25f, 1};
  src.ext().point = {7, 8, 9};
  src.ext().value = 2.5f;
  GleisRec dst = MakeTrack({9, 9, 9}, {8, 8, 8});
  dst.SetModel("alt");
  CopyTrack(dst, src);
  EXPECT_EQ(dst.name, src.name);
  EXPECT_EQ(dst.model(), src.model());
  EXPECT_EQ(dst.attachedImmo, 9);
  EXPECT_EQ(dst.links, src.links);
  EXPECT_EQ(dst.startPos, src.startPos);
  EXPECT_EQ(dst.endCount, 5);
  EXPECT_EQ(dst.ext().dirA, src.ext().dirA);
  EXPECT_EQ(dst.ext().point, src.ext().point);
  EXPECT_EQ(dst.ext().value, 2.5f);
  // Changing the source afterwards would show through in the target if the two shared a string or
  // the ext() data.
  src.name = "Xleis";
  src.SetModel("X");
  src.ext().value = 4.5f;
  EXPECT_EQ(dst.name, "Gleis");
  EXPECT_EQ(dst.ext().value, 2.5f);
  EXPECT_EQ(dst.model(), "\\Bruecken\\Bruecke.mod");
}

// Three elements in a row, C(7) -> A(5) -> B(6): A's end 1 touches C's end 2, A's end 2
// touches B's end 1. Indices: A 0, B 1, C 2.
std::vector<GleisRec> Chain() {
  std::vector<GleisRec> v(3);
  v[0] = MakeTrack({0, 0, 0}, {1000, 1000, 0});
  v[0].id = 5;
  // Slot k describes end k + 1 of this element. A link holds the partner's id, the partner's end
  // counted from 1 and the partner's index in the list: {7, 2, 2} is end 2 of the element with id
  // 7 at index 2.
  v[0].links[0] = {7, 2, 2};
  v[0].links[1] = {6, 1, 1};
  v[1] = MakeTrack({1000, 1000, 0}, {1000, 2000, 0}, {0, 1, 0});
  v[1].id = 6;
  v[1].links[0] = {5, 2, 0};
  v[2] = MakeTrack({-1000, 0, 0}, {0, 0, 0});
  v[2].id = 7;
  v[2].links[1] = {5, 1, 0};
  return v;
}

TEST(ReverseTrackTest, SwapsPointsLinksAndFixesBackLinks) {
  std::vector<GleisRec> v = Chain();
  ASSERT_TRUE(ReverseTrack(v, 0));
  const GleisRec& a = v[0];
  EXPECT_EQ(a.startPos, (Pos3{1000, 1000, 0}));
  EXPECT_EQ(a.endPos, (Pos3{0, 0, 0}));
  EXPECT_EQ(a.links[0], (GleisLink{6, 1, 1}));
  EXPECT_EQ(a.links[1], (GleisLink{7, 2, 2}));
  // B stays joined at the same point, but that point is now A's end 1 instead of its end 2, so the
  // end number in B's link must change with it.
  EXPECT_EQ(v[1].links[0], (GleisLink{5, 1, 0}));
  EXPECT_EQ(v[2].links[1], (GleisLink{5, 2, 0}));
  // The same quarter circle run backwards: start heading south, end heading west.
  EXPECT_NEAR(a.startDir.x, 0.0f, 1e-6);
  EXPECT_NEAR(a.startDir.y, -1.0f, 1e-6);
  EXPECT_NEAR(TrackLength(a), kPi / 2 * 1000, 1e-3);
  const Punkt3 e = EndDirection(a);
  EXPECT_NEAR(e.x, -1.0f, 1e-6);
  EXPECT_NEAR(e.y, 0.0f, 1e-5);
}

TEST(ReverseTrackTest, TwiceRestoresTheElement) {
  const std::vector<GleisRec> before = Chain();
  std::vector<GleisRec> v = before;
  ASSERT_TRUE(ReverseTrack(v, 0));
  const Punkt3 onceEnd = EndDirection(v[0]);
  ASSERT_TRUE(ReverseTrack(v, 0));
  EXPECT_EQ(v[0].startPos, before[0].startPos);
  EXPECT_EQ(v[0].endPos, before[0].endPos);
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].links, before[i].links) << i;
  // The second reversal starts from the negated end heading of the first, so this match is exact.
  // Against the original +x only a near match is asked for, since the heading has been through the
  // arc calculation.
  EXPECT_EQ(v[0].startDir, (Punkt3{-onceEnd.x, -onceEnd.y, -onceEnd.z}));
  EXPECT_NEAR(v[0].startDir.x, 1.0f, 1e-6);
  EXPECT_NEAR(v[0].startDir.y, 0.0f, 1e-6);
}

// A refusal must come before the first write, so points, heading and the links of the neighbours
// are compared with a freshly built chain. Index 3 is one past the end of the three elements and
// is refused as well.
TEST(ReverseTrackTest, RefusesOtherEndCountsWithoutChange) {
  for (int16_t ends : {int16_t{1}, int16_t{3}, int16_t{4}}) {
    std::vector<GleisRec> v = Chain();
    v[0].endCount = ends;
    ASSERT_FALSE(ReverseTrack(v, 0)) << ends;
    const std::vector<GleisRec> fresh = Chain();
    EXPECT_EQ(v[0].startPos, fresh[0].startPos);
    EXPECT_EQ(v[0].endPos, fresh[0].endPos);
    EXPECT_EQ(v[0].startDir, fresh[0].startDir);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].links, fresh[i].links) << ends << " " << i;
  }
  std::vector<GleisRec> v = Chain();
  EXPECT_FALSE(ReverseTrack(v, 3));
}

// A link that leads nowhere does not stop the reversal: A's own links still change places as they
// are, and only the correction at the neighbour is left out.
TEST(ReverseTrackTest, UnresolvedAndOutOfRangeLinksWriteNothing) {
  std::vector<GleisRec> v = Chain();
  v[0].links[0] = {7, 2, kNoIndex};  // not resolved
  v[0].links[1] = {6, 21, 1};        // names no end of B
  const std::vector<GleisRec> before = v;
  ASSERT_TRUE(ReverseTrack(v, 0));
  EXPECT_EQ(v[0].links[0], (GleisLink{6, 21, 1}));
  EXPECT_EQ(v[0].links[1], (GleisLink{7, 2, kNoIndex}));
  EXPECT_EQ(v[1].links, before[1].links);
  EXPECT_EQ(v[2].links, before[2].links);

  // Index 99 must be caught before the list is accessed.
  v[0].links[0] = {6, 1, 99};  // index outside the list
  EXPECT_TRUE(ReverseTrack(v, 0));
}

TEST(ReverseTrackTest, LinkToItselfKeepsPointingAtTheSameEnd) {
  // A loop whose end 2 is joined to its own end 1.
  std::vector<GleisRec> v(1);
  v[0] = MakeTrack({0, 0, 0}, {0, 10, 0});
  v[0].id = 3;
  v[0].links[0] = {3, 2, 0};
  v[0].links[1] = {3, 1, 0};
  // Swapping the slots alone would leave slot 0 as {3, 1, 0}, end 1 joined to itself. The end
  // numbers inside the links have to be exchanged too, which brings both slots back to their old
  // contents.
  ASSERT_TRUE(ReverseTrack(v, 0));
  EXPECT_EQ(v[0].links[0], (GleisLink{3, 2, 0}));
  EXPECT_EQ(v[0].links[1], (GleisLink{3, 1, 0}));
}

// Both back links sit in one element, and each must change exactly once: 1 becomes 2 in one slot
// and 2 becomes 1 in the other, without the second correction undoing the first.
TEST(ReverseTrackTest, BothEndsOnTheSameNeighbour) {
  // A's end 1 touches B's end 1 and A's end 2 touches B's end 2.
  std::vector<GleisRec> v(2);
  v[0] = MakeTrack({0, 0, 0}, {1000, 1000, 0});
  v[0].id = 1;
  v[0].links[0] = {2, 1, 1};
  v[0].links[1] = {2, 2, 1};
  v[1] = MakeTrack({1000, 1000, 0}, {0, 0, 0}, {-1, 0, 0});
  v[1].id = 2;
  v[1].links[0] = {1, 1, 0};
  v[1].links[1] = {1, 2, 0};
  ASSERT_TRUE(ReverseTrack(v, 0));
  EXPECT_EQ(v[0].links[0], (GleisLink{2, 2, 1}));
  EXPECT_EQ(v[0].links[1], (GleisLink{2, 1, 1}));
  EXPECT_EQ(v[1].links[0], (GleisLink{1, 2, 0}));
  EXPECT_EQ(v[1].links[1], (GleisLink{1, 1, 0}));
}

}  // namespace
}  // namespace nahtstein
