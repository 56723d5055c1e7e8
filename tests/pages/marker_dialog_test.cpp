#include "pages/marker_dialog.h"

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

TEST(MarkerDialog, StoringRule) {
  struct Case {
    MarkerDialogFields fields;
    MarkerSpec spec;
  };
  const Case cases[] = {
      {{0, "12", "20"}, {0, 0, 0}},    // "aus Anlage" ignores both texts
      {{1, "12", "20"}, {12, 1, 12}},  // "nur ein Gleis" ignores the end text
      {{2, "12", ""}, {12, 1, -1}},    {{2, "12", "20"}, {12, 1, 20}},
      {{3, "12", "20"}, {12, 2, 20}},  {{2, "", "20"}, {0, 0, 0}},  // an empty start text means "aus Anlage"
      {{3, " +7x", "-3"}, {7, 2, -3}},                              // atoi: blanks, sign, digits up to the first other
      {{2, "abc", " "}, {0, 1, 0}},                                 // text without a number reads 0, but is not empty
      {{-1, "12", "20"}, {0, 0, 0}},                                // no selection
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoreMarkerDialog(c.fields), c.spec)
        << c.fields.index << " '" << c.fields.startText << "' '" << c.fields.endText << "'";
  }
}

TEST(MarkerDialog, FillingRule) {
  struct Case {
    MarkerSpec spec;
    MarkerDialogFields fields;
  };
  const Case cases[] = {
      {{7, 2, 9}, {3, "7", "9"}}, {{7, 1, 7}, {1, "7", ""}},  {{7, 1, -1}, {2, "7", ""}},
      {{0, 0, 0}, {0, "", ""}},   {{7, 5, 0}, {3, "7", "0"}},  // a direction above 2 counts as backward
      {{7, -1, 9}, {0, "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillMarkerDialog(c.spec), c.fields) << c.spec.startId << "/" << c.spec.direction << "/" << c.spec.endId;
  }
  // What the dialog stores, it shows again when it is created anew.
  for (MarkerSpec spec : {MarkerSpec{7, 2, 9}, MarkerSpec{7, 1, 7}, MarkerSpec{7, 1, -1}, MarkerSpec{}})
    EXPECT_EQ(StoreMarkerDialog(FillMarkerDialog(spec)), spec);
}

TEST(MarkerDialog, EnableRules) {
  EXPECT_FALSE(MarkerStartEnabled(0));
  EXPECT_FALSE(MarkerEndEnabled(0));
  EXPECT_TRUE(MarkerStartEnabled(1));
  EXPECT_FALSE(MarkerEndEnabled(1));
  EXPECT_TRUE(MarkerStartEnabled(3));
  EXPECT_TRUE(MarkerEndEnabled(2));
}

}  // namespace
}  // namespace nahtstein
