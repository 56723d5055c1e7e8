/*
 * Checks the deletion page in two stages: ToDeleteParams turns the typed box and the ticks into
 * parameters without touching a file, and ApplyDeletePage is run on a small layout in a temporary
 * folder. The fixture writes that layout before each file test and keeps its bytes, so a test can
 * look at the reloaded records or demand an unchanged file.
 */
#include "pages/delete_page.h"

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::Connect;
using test::MakeMarker;
using test::MakeTrack;
using W = std::vector<std::string>;

TEST(DeletePage, BoxFromTheSixTexts) {
  DeleteFields f;
  f.xmin = "0";
  f.xmax = "10";
  f.ymin = "1,5";
  f.ymax = "-0.29";  // min above max stays as it is
  test::RecordingMessages messages;
  const std::optional<DeleteParams> p = ToDeleteParams(f, messages);
  ASSERT_TRUE(p);
  // Metres become units of a centimetre, with comma or point. The two z fields were left empty,
  // which opens the box on both of those sides.
  EXPECT_EQ(p->box.min, (Pos3{0, 150, kOpenBoxMin}));
  // In double arithmetic 0.29 * 100 is slightly below 29, so cutting off the fraction would give
  // -28; the value has to be rounded.
  EXPECT_EQ(p->box.max, (Pos3{1000, -29, kOpenBoxMax}));
  EXPECT_EQ(kOpenBoxMin, -2147483647);
  EXPECT_EQ(kOpenBoxMax, 2147483647);
  EXPECT_TRUE(p->inside);

  f.immobilien = f.rollmaterial = f.gleisstrang = true;
  f.inside = false;
  const std::optional<DeleteParams> q = ToDeleteParams(f, messages);
  EXPECT_TRUE(q->deleteImmos && q->deleteRolls && q->deleteStrand);
  EXPECT_FALSE(q->deleteTracks);
  EXPECT_FALSE(q->inside);
  EXPECT_TRUE(messages.all.empty());
}

// Marker 1 -> 2 (x 0..1000) -> 3 (x 0..1001) -> marker 4; placed model 1 at x 500.
std::vector<uint8_t> Layout() {
  test::LayoutSpec s;
  GleisRec m1 = MakeMarker(1, 1, {-100, 0, 0}, {0, 0, 0});
  GleisRec a = MakeTrack(2, 1, {0, 0, 0}, {1000, 0, 0});
  // Starts where element 2 starts, although it is connected behind it. Only its end, one unit past
  // 1000, sets it apart for the box test.
  GleisRec b = MakeTrack(3, 1, {0, 0, 0}, {1001, 0, 0});
  GleisRec m2 = MakeMarker(4, 2, {1001, 0, 0}, {1101, 0, 0});
  Connect(m1, 2, a, 1);
  Connect(a, 2, b, 1);
  Connect(b, 2, m2, 1);
  s.tracks = {m1, a, b, m2};
  s.immos = {test::MakeImmo(1, "..\\Haus", {500, 0, 0})};
  return test::BuildLayout(s);
}

class DeletePageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(path, Layout());
    original = test::ReadBytes(path);
  }
  AnlageDoc Reload() {
    AnlageDoc doc;
    EXPECT_TRUE(doc.Load(path, msgs));
    return doc;
  }
  test::TempDir dir;
  std::filesystem::path path = dir / "anlage.anl";
  std::vector<uint8_t> original;
  test::RecordingMessages msgs;
};

TEST_F(DeletePageFile, NothingTickedRewritesTheLayoutUnchanged) {
  DeleteFields f;
  f.xmin = "5";
  EXPECT_TRUE(ApplyDeletePage(f, {}, path.string(), msgs));
  EXPECT_EQ(test::ReadBytes(path), original);
  EXPECT_TRUE(msgs.all.empty());
}

TEST_F(DeletePageFile, InclusiveBoundsThroughThePage) {
  DeleteFields f;
  f.gleise = true;
  // The box spans 0 to 1000 units. Element 2 ends exactly on the bound and goes, while marker 1
  // reaches back to -100 and so is not wholly inside.
  f.xmin = "0";
  f.xmax = "10";
  ASSERT_TRUE(ApplyDeletePage(f, {}, path.string(), msgs));
  const AnlageDoc doc = Reload();
  ASSERT_EQ(doc.tracks.size(), 3u);  // element 2 (0 to 1000) is gone, 3 (0 to 1001) stays
  EXPECT_EQ(doc.tracks[1].id, 3);
  // Both neighbours of the deleted element lose their link to it, so no reference to a missing id
  // is saved.
  EXPECT_EQ(doc.tracks[1].links[0].otherId, 0);
  EXPECT_EQ(doc.tracks[0].links[1].otherId, 0);
  EXPECT_EQ(doc.immos.size(), 1u);
}

TEST_F(DeletePageFile, FailedStrandWritesNothingEvenWithBoxDeletions) {
  DeleteFields f;
  // With all six fields empty the box is open on every side, so tracks and placed models would be
  // gone from the file if the box part were saved despite the failed strand.
  f.gleise = f.immobilien = f.gleisstrang = true;
  EXPECT_FALSE(ApplyDeletePage(f, {99, 1, -1}, path.string(), msgs));
  EXPECT_EQ(msgs.Warnings(), W{"Gleis Nr. 99 nicht gefunden!\n"});
  EXPECT_EQ(test::ReadBytes(path), original);
}

TEST_F(DeletePageFile, StrandBetweenMarkersIsDeletedAndTheMarkersStay) {
  DeleteFields f;
  f.gleisstrang = true;
  ASSERT_TRUE(ApplyDeletePage(f, {}, path.string(), msgs));
  EXPECT_TRUE(msgs.all.empty());
  const AnlageDoc doc = Reload();
  ASSERT_EQ(doc.tracks.size(), 2u);
  EXPECT_EQ(doc.tracks[0].id, 1);
  EXPECT_EQ(doc.tracks[1].id, 4);
  EXPECT_EQ(doc.tracks[0].links[1].otherId, 0);
  EXPECT_EQ(doc.tracks[1].links[0].otherId, 0);
  EXPECT_EQ(doc.immos.size(), 1u);
}

}  // namespace
}  // namespace nahtstein
