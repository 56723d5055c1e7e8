#include "pages/change_report.h"

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

AnlageDoc Row() {
  test::LayoutSpec s;
  for (uint16_t id = 1; id <= 3; ++id)
    s.tracks.push_back(test::MakeTrack(id, 1, {(id - 1) * 1000, 0, 0}, {id * 1000, 0, 0}));
  test::Connect(s.tracks[0], 2, s.tracks[1], 1);
  s.immos = {test::MakeImmo(1, "..\\Haus", {500, 0, 0}), test::MakeImmo(2, "..\\Haus", {900, 0, 0})};
  test::RecordingMessages quiet;
  AnlageDoc doc;
  doc.LoadBytes(test::BuildLayout(s), quiet);
  EXPECT_TRUE(doc.loadedOk);
  return doc;
}

// The cases the commands on the demo do not reach.
TEST(ChangeReport, NamesEachKindOfChange) {
  struct Case {
    const char* report;
    std::function<void(AnlageDoc&)> change;
  };
  const Case cases[] = {
      {"Keine Änderung.", [](AnlageDoc&) {}},
      // A link alone is a change; beside a deletion it is part of it.
      {"2 Gleise geändert", [](AnlageDoc& d) { d.tracks[0].links[1] = d.tracks[1].links[0] = {}; }},
      {"1 Gleis gelöscht", [](AnlageDoc& d) { d.tracks[1].id = d.tracks[0].links[1].otherId = 0; }},
      {"1 Immobilie um (-0,05 | 0,00 | 0,00) m verschoben", [](AnlageDoc& d) { d.immos[0].pos.x -= 5; }},
      // Shifts that differ are no move.
      {"2 Immobilien geändert",
       [](AnlageDoc& d) {
         d.immos[0].pos.x += 5;
         d.immos[1].pos.y += 5;
       }},
      {"1 Immobilie gelöscht; 1 Gleis geändert",
       [](AnlageDoc& d) {
         d.immos[1].id = 0;
         d.tracks[2].style = 3;
       }},
      // Records out of id order are paired by id all the same.
      {"1 Immobilie um (0,00 | 0,05 | 0,00) m verschoben",
       [](AnlageDoc& d) {
         std::swap(d.immos[0], d.immos[1]);
         d.immos[1].pos.y += 5;
       }},
      {"Eigenschaften der Anlage geändert", [](AnlageDoc& d) { d.props.value ^= 1; }},
      // A link past an element's ends is not in its file form.
      {"Keine Änderung.",
       [](AnlageDoc& d) {
         d.tracks[2].links[5] = d.tracks[2].links[2] = {1, 1};
       }},
  };
  for (const Case& c : cases) {
    AnlageDoc doc = Row();
    const DocSummary before = SummarizeDoc(doc);
    c.change(doc);
    EXPECT_EQ(ChangeReport(before, SummarizeDoc(doc)), c.report);
    EXPECT_EQ(ChangeReport(before, doc), c.report);
  }
}

}  // namespace
}  // namespace nahtstein
