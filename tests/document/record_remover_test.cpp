/*
 * Holds RecordRemover and RemoveTracks to the result of the plain functions RemoveImmo,
 * RemoveTrack and RemoveRoll. A random document is copied, the same removals run on both copies,
 * and the two are compared field by field. Wide-apart ids and both batch kinds get a round of
 * their own, and a last test times the removal of a full layout.
 */
#include "document/record_remover.h"

#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "document/removal.h"
#include "testkit/chain_layouts.h"

namespace nahtstein {
namespace {

// Everything a removal may change that is ever read again.
void ExpectSameRemovalState(const AnlageDoc& want, const AnlageDoc& got, const std::string& where) {
  // A failed ASSERT leaves only this helper, before the loop can index past the shorter vector;
  // callers therefore test HasFailure themselves.
  ASSERT_EQ(want.tracks.size(), got.tracks.size());
  for (size_t i = 0; i < want.tracks.size(); ++i) {
    const GleisRec& a = want.tracks[i];
    const GleisRec& b = got.tracks[i];
    EXPECT_EQ(a.id, b.id) << where << " track " << i;
    EXPECT_EQ(a.attachedImmo, b.attachedImmo) << where << " track " << i;
    EXPECT_EQ(a.links, b.links) << where << " track " << i;
  }
  for (size_t i = 0; i < want.immos.size(); ++i) EXPECT_EQ(want.immos[i].id, got.immos[i].id) << where << " immo " << i;
  for (size_t i = 0; i < want.rolls.size(); ++i) {
    const RollRec& a = want.rolls[i];
    const RollRec& b = got.rolls[i];
    EXPECT_EQ(a.id, b.id) << where << " roll " << i;
    if (a.id == 0) continue;  // a deleted vehicle's couplings are never read again
    EXPECT_EQ(a.frontId, b.frontId) << where << " roll " << i;
    EXPECT_EQ(a.frontSide, b.frontSide) << where << " roll " << i;
    EXPECT_EQ(a.rearId, b.rearId) << where << " roll " << i;
    EXPECT_EQ(a.rearSide, b.rearSide) << where << " roll " << i;
  }
}

// Small id ranges, so that ids repeat, links and couplings meet, and some records start
// deleted; trains with couplings in both directions and dangling ones.
AnlageDoc RandomDoc(std::mt19937& rng) {
  // Both bounds are inclusive, and lo must not exceed hi.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int idRange = pick(3, 40);
  AnlageDoc doc;
  const int immoCount = pick(0, 30);
  for (int i = 0; i < immoCount; ++i) {
    ImmoRec m;
    // Id 0 marks a deleted record, so some records are dead before the first removal.
    m.id = static_cast<uint16_t>(pick(0, idRange));
    doc.immos.push_back(m);
  }
  const int trackCount = pick(1, 40);
  for (int i = 0; i < trackCount; ++i) {
    GleisRec t;
    t.id = static_cast<uint16_t>(pick(0, idRange));
    t.endCount = static_cast<int16_t>(pick(0, 5));
    for (int k = 0; k < kMaxEnds; ++k) {
      // Slots beyond endCount are not links and must stay as they are.
      if (pick(0, 3) == 0) continue;
      // The braces evaluate the three draws from left to right, which keeps the sequence of random
      // numbers fixed.
      t.links[k] = {static_cast<uint16_t>(pick(0, idRange)), static_cast<uint16_t>(pick(0, 4)), pick(-1, 10)};
    }
    // attachedImmo is an index into immos, not an id. Without the count check an empty list would
    // ask for a number between 0 and -1.
    if (immoCount > 0 && pick(0, 2) == 0) t.attachedImmo = pick(0, immoCount - 1);
    doc.tracks.push_back(t);
  }
  const int rollCount = pick(0, 30);
  for (int i = 0; i < rollCount; ++i) {
    RollRec r;
    r.id = static_cast<uint16_t>(pick(0, idRange));
    r.trackId = static_cast<uint16_t>(pick(0, idRange));
    // One coupling in three is forced to 0; the others may name a vehicle that is absent, deleted,
    // present twice or the vehicle itself.
    r.frontId = static_cast<uint16_t>(pick(0, 2) == 0 ? 0 : pick(0, idRange));
    r.frontSide = static_cast<uint8_t>(pick(0, 2));
    r.rearId = static_cast<uint16_t>(pick(0, 2) == 0 ? 0 : pick(0, idRange));
    r.rearSide = static_cast<uint8_t>(pick(0, 2));
    doc.rolls.push_back(r);
  }
  return doc;
}

TEST(RecordRemover, SameResultAsPlainRemovalsOneByOne) {
  // The fixed seed gives the same documents and steps on each run with the same standard library,
  // so a failing round can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    const AnlageDoc start = RandomDoc(rng);
    AnlageDoc plain = start;
    AnlageDoc fast = start;
    RecordRemover remover(fast);
    const int steps = std::uniform_int_distribution<int>(1, 25)(rng);
    // Grows by a letter and an id per step, as in "round 4: I7 T12 R0", so that a failure message
    // holds the whole sequence needed to replay it.
    std::string where = "round " + std::to_string(round) + ":";
    for (int s = 0; s < steps; ++s) {
      const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
      // Drawn up to 40 whatever the document's own id range, so removals also hit 0, ids nobody
      // has and ids already removed; both sides must treat these alike.
      const auto id = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 40)(rng));
      where += " " + std::string(1, "ITR"[kind]) + std::to_string(id);
      switch (kind) {
        case 0:
          RemoveImmo(plain, id);
          remover.RemoveImmo(id);
          break;
        case 1:
          RemoveTrack(plain, id);
          remover.RemoveTrack(id);
          break;
        default:
          RemoveRoll(plain, id);
          remover.RemoveRoll(id);
          break;
      }
    }
    // The remover is still alive here, so the fields compared must be up to date in the document
    // before it ends.
    ExpectSameRemovalState(plain, fast, where);
    if (testing::Test::HasFailure()) return;
  }
}

TEST(RecordRemover, RemoveTracksMatchesRemoveTrackInOrder) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    const AnlageDoc start = RandomDoc(rng);
    std::vector<uint16_t> ids;
    // Twelve draws from 41 values often repeat an id, so the batch also has to cope with an
    // element it has already removed.
    for (int s = 0; s < 12; ++s) ids.push_back(static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 40)(rng)));
    AnlageDoc plain = start;
    for (uint16_t id : ids) RemoveTrack(plain, id);
    AnlageDoc batch = start;
    RemoveTracks(batch, ids);
    ExpectSameRemovalState(plain, batch, "round " + std::to_string(round));
    if (testing::Test::HasFailure()) return;
  }
}

// Ids spread over the whole 16-bit range (the remover's sorted id tables), each batch kind,
// and, for a few removals, the couplings of deleted vehicles too once the remover ends.
TEST(RecordRemover, SpreadIdsAndBothBatchKinds) {
  constexpr uint16_t kSpread = 1499;  // 40 * 1499 < 65536
  // Multiplying keeps 0 at 0, so deleted records and open couplings stay what they were. The
  // largest product, 40 * 1499 = 59960, fits in 16 bits, so different ids stay different and
  // references still meet their targets.
  auto spread = [](uint16_t& id) { id = static_cast<uint16_t>(id * kSpread); };
  std::mt19937 rng(4711);
  for (int round = 0; round < 600; ++round) {
    AnlageDoc start = RandomDoc(rng);
    for (auto& t : start.tracks) {
      spread(t.id);
      for (size_t k = 0; k < t.links.size(); ++k) spread(t.links[k].otherId);
    }
    // The tracks' attachedImmo is left unscaled above because it is a position in this vector,
    // which scaling the ids does not change.
    for (auto& m : start.immos) spread(m.id);
    for (auto& r : start.rolls) {
      spread(r.id);
      spread(r.trackId);
      spread(r.frontId);
      spread(r.rearId);
    }
    // The steps are drawn once and stored, so that the plain run and both batch kinds replay the
    // same sequence.
    std::vector<std::pair<int, uint16_t>> steps;
    for (int s = std::uniform_int_distribution<int>(1, 25)(rng); s > 0; --s)
      steps.emplace_back(std::uniform_int_distribution<int>(0, 2)(rng),
                         static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 40)(rng) * kSpread));
    AnlageDoc plain = start;
    // The conditional picks one of three functions, which works only while they share one
    // signature.
    for (auto [kind, id] : steps) (kind == 0 ? RemoveImmo : kind == 1 ? RemoveTrack : RemoveRoll)(plain, id);
    for (RemovalBatch batch : {RemovalBatch::kFew, RemovalBatch::kMany}) {
      AnlageDoc fast = start;
      {
        // The inner block destroys the remover before the comparison; the couplings of deleted
        // vehicles checked below need to match only from then on.
        RecordRemover remover(fast, batch);
        for (auto [kind, id] : steps) {
          if (kind == 0) remover.RemoveImmo(id);
          if (kind == 1) remover.RemoveTrack(id);
          if (kind == 2) remover.RemoveRoll(id);
        }
      }
      const std::string where = "round " + std::to_string(round) + (batch == RemovalBatch::kFew ? " few" : " many");
      ExpectSameRemovalState(plain, fast, where);
      // With kMany only the live vehicles' couplings have to match, which the helper has already
      // checked.
      if (batch != RemovalBatch::kFew) continue;
      for (size_t i = 0; i < plain.rolls.size(); ++i) {
        const RollRec &a = plain.rolls[i], &b = fast.rolls[i];
        EXPECT_TRUE(a.frontId == b.frontId && a.frontSide == b.frontSide && a.rearId == b.rearId &&
                    a.rearSide == b.rearSide)
            << where << " roll " << i;
      }
    }
    if (testing::Test::HasFailure()) return;
  }
}

TEST(RecordRemover, RemovingAllOfAFullLayoutIsFast) {
  // Every element carries a model and a vehicle; the vehicles form one long train.
  AnlageDoc doc = test::FullLayout();
  // The ids are copied out first because the removal changes the records they come from.
  std::vector<uint16_t> ids;
  for (const GleisRec& t : doc.tracks) ids.push_back(t.id);
  const auto t0 = std::chrono::steady_clock::now();
  RemoveTracks(doc, ids);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
  // Linear: milliseconds. One full scan per element would take minutes.
  EXPECT_LT(took.count(), 5.0);
  // Only tracks were named for removal, so zero immos and rolls show that each track took its
  // model and vehicle with it.
  EXPECT_EQ(doc.CountLiveTracks(), 0u);
  EXPECT_EQ(doc.CountLiveImmos(), 0u);
  EXPECT_EQ(doc.CountLiveRolls(), 0u);
}

}  // namespace
}  // namespace nahtstein
