#include "operations/ramp.h"

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand_fixtures.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeTrack;
using test::RecordingMessages;
using H = std::vector<int32_t>;

// Straight elements along x with the given lengths, ids 1.., end 2 linked to the next end 1.
AnlageDoc Chain(const std::vector<int32_t>& lengths) {
  AnlageDoc doc;
  int32_t x = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    doc.tracks.push_back(MakeTrack(static_cast<uint16_t>(i + 1), 1, {x, 0, 0}, {x + lengths[i], 0, 0}));
    x += lengths[i];
  }
  // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
  for (size_t i = 0; i + 1 < lengths.size(); ++i) Connect(doc.tracks[i], 2, doc.tracks[i + 1], 1);
  return doc;
}

// Heights at the start of the first element and at the end of every element.
H Heights(const AnlageDoc& doc) {
  // Needs at least one element. The start heights of later elements are not in the list, so a step
  // between two neighbours has to be checked separately.
  H h{doc.tracks.front().startPos.z};
  for (const GleisRec& t : doc.tracks) h.push_back(t.endPos.z);
  return h;
}

// A missing value is stored as 0 with its flag false, so the flags alone tell a given 0 from no
// value.
RampSpec Spec(std::optional<int32_t> z1, std::optional<int32_t> z2, std::optional<double> slope) {
  RampSpec s;
  s.z1 = z1.value_or(0);
  s.hasZ1 = z1.has_value();
  s.z2 = z2.value_or(0);
  s.hasZ2 = z2.has_value();
  s.slope = slope.value_or(0);
  s.hasSlope = slope.has_value();
  return s;
}

// Starts at element 1, entered at end 1; -1 asks for no end element, so the walk may run to the
// open end.
const MarkerSpec kWhole{1, 1, -1};

TEST(ApplyRamp, GivenHeightsAndGradientsSpreadOverTheLength) {
  // The lengths 1000, 2000, 1000 make 4000. From 100 to 500 the slope is 0.1, giving steps of 100,
  // 200 and 100. A slope of 0.05 rises 200 in all, so a lone end height of 500 puts the start at
  // 300.
  struct Case {
    RampSpec spec;
    H heights;
  } const cases[] = {
      {Spec(100, 500, std::nullopt), {100, 200, 400, 500}},
      {Spec(100, 500, 0.9), {100, 200, 400, 500}},  // both heights given: the gradient is ignored
      {Spec(100, std::nullopt, 0.05), {100, 150, 250, 300}},
      {Spec(std::nullopt, 500, 0.05), {300, 350, 450, 500}},
      {Spec(std::nullopt, std::nullopt, 0.05), {0, 50, 150, 200}},
      {Spec(std::nullopt, 400, std::nullopt), {0, 100, 300, 400}},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = Chain({1000, 2000, 1000});
    RecordingMessages messages;
    ASSERT_TRUE(ApplyRamp(doc, c.spec, kWhole, messages));
    EXPECT_EQ(Heights(doc), c.heights) << c.spec.z1 << " " << c.spec.z2 << " " << c.spec.slope;
    EXPECT_TRUE(messages.all.empty());
    EXPECT_EQ(doc.tracks[1].startPos.x, 1000);  // only heights change
  }
}

// Each joint at the height of the length travelled so far, rounded once: the gradient
// stays steady, and the last element still ends exactly at z2.
TEST(ApplyRamp, JointsRiseWithTheLengthTravelledAndTheLastElementEndsAtZ2) {
  AnlageDoc doc = Chain({5, 5, 5, 5});
  RecordingMessages messages;
  ASSERT_TRUE(ApplyRamp(doc, Spec(0, std::nullopt, 0.3), kWhole, messages));
  EXPECT_EQ(Heights(doc), (H{0, 2, 3, 5, 6}));  // 1.5, 3, 4.5 rounded; z2 = 6

  // 100 elements of 1 m from 0 to 0.5 m: half a centimetre each, never a step.
  AnlageDoc long100 = Chain(std::vector<int32_t>(100, 100));
  ASSERT_TRUE(ApplyRamp(long100, Spec(0, 50, std::nullopt), kWhole, messages));
  const H h = Heights(long100);
  EXPECT_EQ(h.front(), 0);
  EXPECT_EQ(h.back(), 50);
  for (size_t i = 1; i < h.size(); ++i) {
    EXPECT_LE(h[i] - h[i - 1], 1) << i;
    EXPECT_GE(h[i] - h[i - 1], 0) << i;
    EXPECT_EQ(h[i], (static_cast<int32_t>(i) + 1) / 2) << i;  // 0.5 i rounded half away
  }
  // Falling the same way.
  AnlageDoc down = Chain({5, 5, 5, 5});
  ASSERT_TRUE(ApplyRamp(down, Spec(0, std::nullopt, -0.3), kWhole, messages));
  EXPECT_EQ(Heights(down), (H{0, -2, -3, -5, -6}));
  EXPECT_TRUE(messages.all.empty());
}

TEST(ApplyRamp, AnElementWithAnAttachedModelAddsNoLengthAndStaysLevel) {
  AnlageDoc doc = Chain({1000, 1000, 1000});
  doc.immos.push_back(test::MakeImmo(1, "..\\Bruecken\\Steg", {1500, 0, 0}));
  // An index into doc.immos, so 0 refers to the model just added.
  doc.tracks[1].attachedImmo = 0;
  RecordingMessages messages;
  ASSERT_TRUE(ApplyRamp(doc, Spec(0, 200, std::nullopt), kWhole, messages));
  EXPECT_EQ(Heights(doc), (H{0, 100, 100, 200}));
}

TEST(ApplyRamp, FixedElementsKeepTheirHeightsAndSplitTheRamp) {
  // 1000 | bridge 1000 at heights 300/400 | 1000 | 1000, ramp from 0 to 800.
  AnlageDoc doc = Chain({1000, 1000, 1000, 1000});
  GleisRec& bridge = doc.tracks[1];
  bridge.type = kGleisModell;
  bridge.SetModel("\\Bruecken\\Bruecke.mod");
  bridge.startPos.z = 300;
  bridge.endPos.z = 400;
  RecordingMessages messages;
  // The bridge's own heights become the targets: 0 to 300 before it, then 400 to 800 over 2000,
  // which puts the middle joint at 600.
  ASSERT_TRUE(ApplyRamp(doc, Spec(0, 800, std::nullopt), kWhole, messages));
  EXPECT_EQ(Heights(doc), (H{0, 300, 400, 600, 800}));
  EXPECT_EQ(doc.tracks[1].startPos.z, 300);

  // Two fixed elements after each other: the empty section between them changes nothing.
  AnlageDoc two = Chain({1000, 1000, 1000, 1000});
  for (size_t i : {1u, 2u}) {
    two.tracks[i].type = kGleisMehrfach;
    two.tracks[i].startPos.z = 100 * static_cast<int32_t>(i);
    two.tracks[i].endPos.z = 100 * static_cast<int32_t>(i) + 50;
  }
  // The elements lie at 100/150 and 200/250, so the section between them would have to rise from
  // 150 to 200 over no length. The last element then climbs from 250 to 1000 alone.
  ASSERT_TRUE(ApplyRamp(two, Spec(0, 1000, std::nullopt), kWhole, messages));
  EXPECT_EQ(Heights(two), (H{0, 100, 150, 250, 1000}));
}

TEST(ApplyRamp, ASectionOfLengthZeroWithDifferingHeightsIsLeftAndTheRampSucceeds) {
  AnlageDoc doc = Chain({1000, 0, 1000});
  const MarkerSpec secondOnly{2, 1, 2};
  RecordingMessages messages;
  ASSERT_TRUE(ApplyRamp(doc, Spec(10, 90, std::nullopt), secondOnly, messages));
  EXPECT_EQ(Heights(doc), (H{0, 0, 0, 0}));
  EXPECT_TRUE(messages.all.empty());

  // Without length, equal heights are solved with slope 0, but a slope with one missing height is
  // refused.
  RampSpec s = Spec(50, 50, std::nullopt);
  EXPECT_TRUE(SolveSectionRamp(s, 0));
  EXPECT_EQ(s.slope, 0);
  s = Spec(50, std::nullopt, 0.1);
  EXPECT_FALSE(SolveSectionRamp(s, 0));
}

TEST(ApplyRamp, TheRampEndsAtTheChosenEndElementWhateverItsType) {
  // Element 3 is a bridge and the chosen end: the ramp stops at its entry height and
  // leaves element 4 beyond it alone.
  AnlageDoc doc = Chain({1000, 1000, 1000, 1000});
  doc.tracks[2].type = kGleisModell;
  doc.tracks[2].SetModel("\\Bruecken\\B.mod");
  doc.tracks[2].startPos.z = doc.tracks[2].endPos.z = 400;
  doc.tracks[3].endPos.z = 77;
  RecordingMessages messages;
  // The bridge's 400 replaces the requested 999: 0 to 400 over 2000 gives 200 at the first joint.
  ASSERT_TRUE(ApplyRamp(doc, Spec(0, 999, std::nullopt), {1, 1, 3}, messages));
  EXPECT_EQ(Heights(doc), (H{0, 200, 400, 400, 77}));

  // "nur ein Gleis" on a type-11 element: nothing to ramp, and no walk beyond it.
  AnlageDoc one = Chain({1000, 1000});
  one.tracks[0].type = kGleisMehrfach;
  ASSERT_TRUE(ApplyRamp(one, Spec(0, 999, std::nullopt), {1, 1, 1}, messages));
  EXPECT_EQ(Heights(one), (H{0, 0, 0}));
  EXPECT_TRUE(messages.all.empty());
}

TEST(ApplyRamp, AWalkThatFailsChangesNoHeight) {
  AnlageDoc doc = Chain({1000, 1000});
  RecordingMessages messages;
  EXPECT_FALSE(ApplyRamp(doc, Spec(0, 500, std::nullopt), {1, 1, 9}, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string(kEndMarkerNotReached)});
  EXPECT_EQ(Heights(doc), (H{0, 0, 0}));

  AnlageDoc none = Chain({1000});
  messages.clear();
  EXPECT_FALSE(ApplyRamp(none, Spec(0, 500, std::nullopt), {}, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string(kMarkerNotFound)});
  messages.clear();
  EXPECT_FALSE(ApplyRamp(none, Spec(0, 500, std::nullopt), {7, 1, -1}, messages));
  EXPECT_EQ(messages.Warnings(), std::vector<std::string>{"Gleis Nr. 7 nicht gefunden!\n"});
}

// The step limit counts the elements of one section and the fixed elements between the
// sections, not the whole strand; a strand that comes back to itself fails at once.
TEST(ApplyRamp, TheStepLimitCountsPerSection) {
  struct Case {
    const char* what;
    int elements;
    std::vector<int> fixedAt;  // indices of bridge elements
    bool loop;
    bool ok;
  } const cases[] = {
      {"6000 elements, a bridge in the middle", 6000, {3000}, false, true},
      {"5001 elements without bridge", 5001, {}, false, true},
      {"5002 elements without bridge", 5002, {}, false, false},
      {"5002 elements after a bridge", 5004, {1}, false, false},
      {"a loop without bridge", 10, {}, true, false},
      {"a loop with a bridge", 10, {4}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnlageDoc doc = test::ChainDoc(c.elements, c.loop);
    for (int i : c.fixedAt) {
      doc.tracks[static_cast<size_t>(i)].type = kGleisModell;
      doc.tracks[static_cast<size_t>(i)].SetModel("\\Bruecken\\B.mod");
    }
    RecordingMessages messages;
    EXPECT_EQ(ApplyRamp(doc, Spec(0, std::nullopt, 0.01), kWhole, messages), c.ok);
    if (c.ok) {
      EXPECT_TRUE(messages.all.empty());
      EXPECT_EQ(doc.tracks.back().endPos.z,
                (c.elements - static_cast<int>(c.fixedAt.size())) * 10 - (c.fixedAt.empty() ? 0 : (c.fixedAt[0]) * 10));
    } else {
      EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string(kTooManyTracks)});
      EXPECT_EQ(doc.tracks.back().endPos.z, 0);
    }
  }
}

TEST(ApplyRamp, WalkedBackwardsTheHeightsGoAtTheEntryEnds) {
  AnlageDoc doc = Chain({1000, 1000});
  RecordingMessages messages;
  // Entering element 2 at its end 2 puts the first height there and the second at the start of
  // element 1, so the list falls in id order.
  ASSERT_TRUE(ApplyRamp(doc, Spec(0, 200, std::nullopt), {2, 2, -1}, messages));
  EXPECT_EQ(Heights(doc), (H{200, 100, 0}));
}

// A height worked out from the gradient is rounded half away from zero; the steps between
// stay truncated. 1000, 2000 and 1008 long at 6.25 %: 62.5 + 125 + 63 = 250.5.
TEST(ApplyRamp, AHeightFromTheGradientIsRoundedHalfAwayFromZero) {
  const struct {
    RampSpec spec;
    H heights;
  } cases[] = {
      // The joints too: 62,5 and 187,5 above the start.
      {Spec(100, std::nullopt, 0.0625), {100, 163, 288, 351}},
      {Spec(std::nullopt, 351, 0.0625), {101, 164, 289, 351}},
      {Spec(-100, std::nullopt, -0.0625), {-100, -163, -288, -351}},
  };
  for (const auto& c : cases) {
    AnlageDoc doc = Chain({1000, 2000, 1008});
    RecordingMessages messages;
    ASSERT_TRUE(ApplyRamp(doc, c.spec, kWhole, messages));
    EXPECT_EQ(Heights(doc), c.heights) << c.spec.z1 << " " << c.spec.z2 << " " << c.spec.slope;
  }
}

}  // namespace
}  // namespace nahtstein
