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
      {{3, " +7 ", "-3"}, {7, 2, -3}},                              // blanks and a sign around the number
      {{-1, "12", "20"}, {0, 0, 0}},                                // no selection
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoreMarkerDialog(c.fields), c.spec)
        << c.fields.index << " '" << c.fields.startText << "' '" << c.fields.endText << "'";
  }
}

// A text that is no element number is not read as one: the marker settings carry the warning that
// every strand operation then shows (the dialog stores on every keystroke and warns never).
TEST(MarkerDialog, TextsThatAreNoNumberAreRefusedByTheWalk) {
  const struct {
    MarkerDialogFields fields;
    const char* refusal;
  } cases[] = {
      {{2, "abc", ""}, "Das Feld „Start“ enthält „abc“: bitte eine Gleisnummer eingeben (Marker definieren).\n"},
      {{1, "7x", ""}, "Das Feld „Start“ enthält „7x“: bitte eine Gleisnummer eingeben (Marker definieren).\n"},
      {{3, "12", "1,5"}, "Das Feld „Ende“ enthält „1,5“: bitte eine Gleisnummer eingeben (Marker definieren).\n"},
      {{2, "12", " "}, "Das Feld „Ende“ enthält „ “: bitte eine Gleisnummer eingeben (Marker definieren).\n"},
      {{0, "abc", "x"}, ""},  // "aus Anlage" reads neither text
      {{1, "12", "x"}, ""},   // nor does "nur ein Gleis" read the end
  };
  for (const auto& c : cases) EXPECT_EQ(StoreMarkerDialog(c.fields).refusal, c.refusal) << c.fields.startText;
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
