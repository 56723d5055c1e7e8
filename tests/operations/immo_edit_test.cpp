#include "operations/immo_edit.h"

#include <cmath>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::MakeImmo;

// Three "Haus" (one spelt differently), a tree and the two protected kinds, all named
// so that a case-blind match would also take the protected ones.
AnlageDoc Sample() {
  AnlageDoc d;
  d.immos = {MakeImmo(1, "Haus", {0, 0, 0}),
             MakeImmo(2, "HAUS", {3000, 0, 0}),
             MakeImmo(3, "Baum", {1000, 2000, 0}),
             MakeImmo(4, "..\\Bruecken\\B", {900, 2000, 0}),
             MakeImmo(5, "..\\Prellbock\\P", {0, 0, 0}),
             MakeImmo(6, "haus", {-1000, 0, 0})};
  for (auto& m : d.immos) m.length = m.width = 500;
  return d;
}

ImmoParams Params(ImmoMode mode, std::string name, std::string newName = "") {
  ImmoParams p;
  p.mode = mode;
  p.immoName = std::move(name);
  p.newName = std::move(newName);
  return p;
}

std::vector<uint16_t> LiveIds(const AnlageDoc& d) {
  std::vector<uint16_t> ids;
  for (const auto& m : d.immos)
    if (m.id) ids.push_back(m.id);
  return ids;
}

TEST(EditImmos, ChangeMovesTheNearestOfTheNameWithHeadingFromDegrees) {
  AnlageDoc d = Sample();
  ImmoParams p = Params(ImmoMode::kChange, "haus");
  p.haveXY = true;
  p.x = 2000;  // nearer to id 2 (3000) than to id 1 (0)
  p.y = 0;
  p.z = -100;
  p.angle = 0;
  test::RecordingMessages msgs;
  ASSERT_TRUE(EditImmos(d, p, msgs));
  EXPECT_EQ(d.immos[1].pos, (Pos3{2000, 0, -100}));
  EXPECT_EQ(d.immos[1].dir, (Punkt3{1, 0, 0}));
  EXPECT_EQ(d.immos[1].name, "HAUS");  // no new name: the name stays
  EXPECT_EQ(d.immos[0].pos, (Pos3{0, 0, 0}));
  EXPECT_TRUE(msgs.all.empty());

  // Protected models are never the nearest candidate, even when they lie on the spot.
  AnlageDoc e = Sample();
  ImmoParams q = Params(ImmoMode::kChange, "..\\Prellbock\\P", "X");
  q.haveXY = true;
  ASSERT_TRUE(EditImmos(e, q, msgs));
  EXPECT_EQ(e.immos[4].name, "..\\Prellbock\\P");
}

TEST(EditImmos, ChangeWithoutPositionRenamesEveryModelOfTheName) {
  AnlageDoc d = Sample();
  test::RecordingMessages msgs;
  ASSERT_TRUE(EditImmos(d, Params(ImmoMode::kChange, "Haus", "Villa"), msgs));
  for (size_t i : {0, 1, 5}) EXPECT_EQ(d.immos[i].name, "Villa") << i;
  EXPECT_EQ(d.immos[0].pos, (Pos3{0, 0, 0}));
  EXPECT_EQ(d.immos[2].name, "Baum");

  AnlageDoc e = Sample();
  ASSERT_TRUE(EditImmos(e, Params(ImmoMode::kChange, "Haus"), msgs));  // no new name: nothing changes
  for (size_t i = 0; i < e.immos.size(); ++i) EXPECT_EQ(e.immos[i].name, Sample().immos[i].name);
}

TEST(EditImmos, NearestTiesGoToTheFirstAndDistancesDoNotOverflow) {
  AnlageDoc d;
  d.immos = {MakeImmo(1, "A", {-100, 0, 0}), MakeImmo(2, "A", {100, 0, 0}), MakeImmo(3, "A", {0, 100, 0})};
  EXPECT_EQ(NearestImmo(d, "a", 0, 0, true), 0u);
  // Corners of the 32-bit plane: squared differences beyond 2^62 must still compare.
  d.immos = {MakeImmo(1, "A", {INT32_MIN, INT32_MIN, 0}), MakeImmo(2, "A", {INT32_MAX, INT32_MAX, 0})};
  EXPECT_EQ(NearestImmo(d, "A", INT32_MAX - 5, INT32_MAX, true), 1u);
  EXPECT_EQ(NearestImmo(d, "A", INT32_MIN + 5, INT32_MIN, true), 0u);
  EXPECT_EQ(NearestImmo(d, "B", 0, 0, true), std::nullopt);
}

TEST(EditImmos, DeleteSparesProtectedNamesAndTheNearestRuleTakesOne) {
  AnlageDoc d = Sample();
  d.immos[3].name = "..\\Bruecken\\Haus";
  test::RecordingMessages msgs;
  ASSERT_TRUE(EditImmos(d, Params(ImmoMode::kDelete, "HAUS"), msgs));
  EXPECT_EQ(LiveIds(d), (std::vector<uint16_t>{3, 4, 5}));

  AnlageDoc e = Sample();
  ImmoParams p = Params(ImmoMode::kDelete, "Haus");
  p.haveXY = true;
  p.x = -600;
  ASSERT_TRUE(EditImmos(e, p, msgs));
  EXPECT_EQ(LiveIds(e), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
  // The protected prefixes in any case, as they ride on their elements.
  AnlageDoc f;
  f.immos = {MakeImmo(1, "..\\bruecken\\X", {0, 0, 0}), MakeImmo(2, "..\\Bruecken\\X", {0, 0, 0}),
             MakeImmo(3, "..\\PRELLBOCK\\X", {0, 0, 0})};
  ASSERT_TRUE(EditImmos(f, Params(ImmoMode::kDelete, "..\\BRUECKEN\\x"), msgs));
  ASSERT_TRUE(EditImmos(f, Params(ImmoMode::kDelete, "..\\Prellbock\\X"), msgs));
  EXPECT_EQ(LiveIds(f), (std::vector<uint16_t>{1, 2, 3}));
}

TEST(EditImmos, DeleteUnlinksTheElementThatCarriedTheModel) {
  AnlageDoc d;
  d.immos = {MakeImmo(1, "Haus", {0, 0, 0}), MakeImmo(2, "Baum", {0, 0, 0})};
  d.tracks.push_back(test::MakeTrack(1, 1, {0, 0, 0}, {10, 0, 0}));
  d.tracks[0].attachedImmo = 0;
  test::RecordingMessages msgs;
  ASSERT_TRUE(EditImmos(d, Params(ImmoMode::kDelete, "Haus"), msgs));
  EXPECT_EQ(d.tracks[0].attachedImmo, kNoIndex);
}

TEST(EditImmos, InsertTakesTheLowestFreeIdAndTenMetreSize) {
  AnlageDoc d = Sample();
  d.immos[1].id = 0;  // a deleted record frees its number
  ImmoParams p = Params(ImmoMode::kInsert, "egal", "Kirche");
  p.x = 100;
  p.y = 200;
  p.z = 150;
  p.angle = 90 * 0.017453292519943295;
  test::RecordingMessages msgs;
  ASSERT_TRUE(EditImmos(d, p, msgs));
  const ImmoRec& m = d.immos.back();
  EXPECT_EQ(m.id, 2);
  EXPECT_EQ(m.name, "Kirche");
  EXPECT_EQ(m.pos, (Pos3{100, 200, 150}));
  EXPECT_NEAR(m.dir.x, 0.0f, 1e-7);
  EXPECT_EQ(m.dir.y, 1.0f);
  EXPECT_EQ(m.dir.z, 0.0f);
  EXPECT_EQ(m.length, 1000);
  EXPECT_EQ(m.width, 1000);

  AnlageDoc full;
  for (uint32_t id = 1; id <= 65535; ++id) full.immos.push_back(MakeImmo(static_cast<uint16_t>(id), "A", {0, 0, 0}));
  EXPECT_FALSE(EditImmos(full, p, msgs));
  EXPECT_EQ(full.immos.size(), 65535u);
  EXPECT_EQ(msgs.Warnings().size(), 1u);
}

TEST(EditImmos, DuplicatesAloneAndAfterAnOperation) {
  AnlageDoc d = Sample();
  d.immos.push_back(MakeImmo(7, "baum", {1000, 2000, 0}));            // same as id 3 ignoring case
  d.immos.push_back(MakeImmo(8, "..\\Bruecken\\B", {900, 2000, 0}));  // protected names are not spared here
  ImmoParams p;
  p.removeDuplicates = true;
  test::RecordingMessages msgs;
  ASSERT_TRUE(EditImmos(d, p, msgs));
  EXPECT_EQ(LiveIds(d), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));

  // An insert onto an existing model's place is removed again as its duplicate.
  AnlageDoc e = Sample();
  ImmoParams q = Params(ImmoMode::kInsert, "", "Baum");
  q.x = 1000;
  q.y = 2000;
  q.z = 0;
  q.removeDuplicates = true;
  ASSERT_TRUE(EditImmos(e, q, msgs));
  EXPECT_EQ(e.CountLiveImmos(), 6u);
}

TEST(FetchExactImmo, IncludesProtectedNamesAndAnyNameWhenEmpty) {
  const AnlageDoc d = Sample();
  EXPECT_EQ(FetchExactImmo(d, "", 950, 2000), 2u);  // Baum and the bridge tie at 50: the first wins
  EXPECT_EQ(FetchExactImmo(d, "..\\prellbock\\p", 0, 0), 4u);
  EXPECT_EQ(FetchExactImmo(d, "Haus", -800, 0), 5u);
  EXPECT_EQ(FetchExactImmo(d, "Kirche", 0, 0), std::nullopt);
}

}  // namespace
}  // namespace nahtstein
