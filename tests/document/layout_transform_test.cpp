/*
 * Checks that TransformLayout moves track ends, a type 11 track's extension point and immos alike,
 * records with id 0 included, and leaves camera positions alone.
 */
#include "document/layout_transform.h"

#include <gtest/gtest.h>

#include <numbers>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"

namespace nahtstein {
namespace {

TEST(TransformLayoutTest, TransformsDeletedRecordsToo) {
  AnlageDoc doc;
  doc.tracks = {test::MakeTrack(12, 1, {100, 0, 5}, {300, 0, 6}), test::MakeTrack(0, 11, {100, 0, 5}, {300, 0, 6})};
  doc.tracks[1].ext().point = {200, 0, 9};
  doc.immos = {test::MakeImmo(1, "Haus", {0, 200, -100}), test::MakeImmo(0, "Haus", {0, 200, -100})};
  doc.cameras[0].pos = {1, 2, 3};
  // A quarter turn about the origin, then a shift by (10, 20, 30).
  RigidTransform tr;
  tr.SetRotationAbout({0, 0, 0}, {0, 0, 1}, static_cast<float>(std::numbers::pi / 2));
  tr.AddTranslation(10, 20, 30);
  TransformLayout(doc, tr);
  // The quarter turn maps (x, y, z) to (-y, x, z): (100, 0, 5) becomes (0, 100, 5), then (10, 120,
  // 35) after the shift.
  for (const GleisRec& t : doc.tracks) EXPECT_EQ(t.startPos, (Pos3{10, 120, 35}));
  EXPECT_EQ(doc.tracks[1].ext().point, (Pos3{10, 220, 39}));
  for (const ImmoRec& m : doc.immos) EXPECT_EQ(m.pos, (Pos3{-190, 20, -70}));
  EXPECT_EQ(doc.cameras[0].pos, (Pos3{1, 2, 3}));
}

}  // namespace
}  // namespace nahtstein
