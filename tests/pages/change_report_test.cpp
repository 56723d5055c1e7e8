#include "pages/change_report.h"

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

test::LayoutSpec Row() {
  test::LayoutSpec s;
  for (uint16_t id = 1; id <= 3; ++id)
    s.tracks.push_back(test::MakeTrack(id, 1, {(id - 1) * 1000, 0, 0}, {id * 1000, 0, 0}));
  test::Connect(s.tracks[0], 2, s.tracks[1], 1);
  s.immos = {test::MakeImmo(1, "..\\Haus", {500, 0, 0}), test::MakeImmo(2, "..\\Haus", {900, 0, 0})};
  // A train of two and a vehicle whose id is repeated (the second has no placement entry).
  for (uint16_t id : {4, 2, 7, 7}) {
    test::RawRoll r;
    r.id = id;
    r.name = "W" + std::to_string(s.rolls.size());
    r.trackId = 2;
    r.trackPos = id * 10.0f;
    s.rolls.push_back(r);
  }
  s.rolls[0].rearId = 2, s.rolls[0].rearSide = 1;
  s.rolls[1].frontId = 4, s.rolls[1].frontSide = 2;
  return s;
}

// What the report says of a change to a layout loaded from a file.
std::optional<std::string> ReportOf(const test::LayoutSpec& spec, const std::function<void(AnlageDoc&)>& change) {
  test::TempDir dir;
  const auto file = dir / "a.anl";
  test::WriteBytes(file, test::BuildLayout(spec));
  test::RecordingMessages quiet;
  AnlageDoc doc;
  EXPECT_TRUE(doc.Load(file, quiet));
  const LoadedOrder loaded = OrderAsLoaded(doc);
  change(doc);
  doc.SyncAttachedImmos();
  return ChangeReport(file, loaded, doc);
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
      // A model also turned or renamed was not only moved.
      {"1 Immobilie geändert",
       [](AnlageDoc& d) {
         d.immos[0].pos.x -= 5;
         d.immos[0].dir = {0, 1, 0};
       }},
      {"1 Immobilie geändert",
       [](AnlageDoc& d) {
         d.immos[0].pos.x -= 5;
         d.immos[0].name = "Kirche";
       }},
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
      // Beside a deletion a shifted record was adjusted, not moved.
      {"1 Gleis gelöscht; 1 Immobilie geändert",
       [](AnlageDoc& d) {
         d.tracks[2].id = 0;
         d.immos[0].pos.x += 5;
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
      // A vehicle's placement, far behind it in the file, is part of it; an uncoupling
      // changes both vehicles.
      {"1 Fahrzeug geändert", [](AnlageDoc& d) { d.rolls[2].trackPos += 1; }},
      {"1 Fahrzeug geändert", [](AnlageDoc& d) { d.rolls[3].wheelbase += 1; }},
      {"2 Fahrzeuge geändert", [](AnlageDoc& d) { d.rolls[0].rearId = d.rolls[1].frontId = 0; }},
      {"1 Fahrzeug gelöscht", [](AnlageDoc& d) { d.rolls[3].id = 0; }},
      {"1 Fahrzeug hinzugefügt",
       [](AnlageDoc& d) {
         d.rolls.push_back(d.rolls[1]);
         d.rolls.back().id = 9;
       }},
      {"1 Kamera um (0,00 | 0,00 | 0,01) m verschoben", [](AnlageDoc& d) { d.cameras[3].pos.z += 1; }},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportOf(Row(), c.change), c.report) << c.report;
}

// A file whose records are out of id order is compared by id, whatever the order after
// the change.
TEST(ChangeReport, PairsByIdWhenTheFileIsOutOfOrder) {
  test::LayoutSpec spec = Row();
  std::swap(spec.tracks[0], spec.tracks[2]);
  std::swap(spec.immos[0], spec.immos[1]);
  std::swap(spec.rolls[0], spec.rolls[1]);
  EXPECT_EQ(ReportOf(spec, [](AnlageDoc&) {}), "Keine Änderung.");
  EXPECT_EQ(ReportOf(spec,
                     [](AnlageDoc& d) {
                       for (ImmoRec& m : d.immos) m.pos.x += 100;
                       for (GleisRec& t : d.tracks) t.startPos.x += 100, t.endPos.x += 100;
                     }),
            "3 Gleise und 2 Immobilien um (1,00 | 0,00 | 0,00) m verschoben");
  EXPECT_EQ(ReportOf(spec,
                     [](AnlageDoc& d) {
                       std::swap(d.immos[0], d.immos[1]);
                       d.immos[0].id = 0;
                       d.rolls[0].trackPos = 1;
                     }),
            "1 Immobilie gelöscht; 1 Fahrzeug geändert");
}

TEST(ChangeReport, NoneWhenTheFileCannotBeReadAgain) {
  test::TempDir dir;
  const auto file = dir / "a.anl";
  test::WriteBytes(file, test::BuildLayout(Row()));
  test::RecordingMessages quiet;
  AnlageDoc doc;
  ASSERT_TRUE(doc.Load(file, quiet));
  const LoadedOrder loaded = OrderAsLoaded(doc);
  std::filesystem::remove(file);
  EXPECT_EQ(ChangeReport(file, loaded, doc), std::nullopt);
  test::WriteBytes(file, {1, 2, 3});
  EXPECT_EQ(ChangeReport(file, loaded, doc), std::nullopt);
}

}  // namespace
}  // namespace nahtstein
