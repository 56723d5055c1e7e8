/*
 * Checks the edits on a layout's vehicles: changing or deleting one by name, changing or deleting
 * all of one model file, and turning one round. CheckRollParams is tested alone, since it needs
 * neither layout nor model files. The other tests fill a RollParams, run it through
 * ApplyRollOperation on the fixture's small document, and look at the vehicle records and the
 * recorded messages. Where an operation must change nothing, the serialized bytes from before and
 * after are compared, which covers fields no test names.
 */
#include "operations/roll_edit.h"

#include <map>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "operations/strand_fixtures.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Recorded;
using test::RecordingMessages;

// Stands in for the data sheets that give the length of a vehicle's extra block. The lookup is
// exact in case, and an unlisted file has length 0, which is how the tests express a file without
// a data sheet.
class FixedSheets final : public RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string& rolFile) override {
    const auto it = lengths.find(rolFile);
    return it == lengths.end() ? 0 : it->second;
  }
  std::map<std::string, int16_t> lengths;
};

// Mass 10 and wheelbase 100 differ from what Params sets, so a test can tell a changed vehicle
// from an untouched one.
RollRec Vehicle(uint16_t id, std::string name, std::string rolFile, uint16_t trackId = 1, float trackPos = 500) {
  RollRec r;
  r.id = id;
  r.name = std::move(name);
  r.rolFile = std::move(rolFile);
  r.mass = 10;
  r.wheelbase = 100;
  r.trackId = trackId;
  r.trackPos = trackPos;
  return r;
}

// Sets the values but leaves all names and files empty; each test fills in those its mode needs.
// The negative overhang and the largest 32-bit drive force test the conversion to the float fields
// of the record.
RollParams Params(RollMode mode) {
  RollParams p;
  p.mode = mode;
  p.mass = 40;
  p.wheelbase = 1200;
  p.overhangFront = -150;
  p.overhangRear = 300;
  p.driveForce = 4294967295u;
  p.brakeForce = 50;
  p.friction = 5;
  return p;
}

// The rows pin the order of the checks: with mass 0 and no old name, kChangeOne reports the mass,
// and the missing name comes up once the mass is 1. Deleting and turning do not look at the mass.
TEST(CheckRollParams, RefusesInOrderBeforeAnythingIsLoaded) {
  struct Case {
    RollMode mode;
    int32_t mass;
    std::string oldName, oldRolFile, newName, newRolFile;
    std::vector<Recorded> expect;
  };
  const auto warn = [](std::string_view t) { return std::vector<Recorded>{{Recorded::kWarn, std::string(t)}}; };
  // One byte over the limit of 255, which the row with texts of exactly 255 bytes still passes.
  const std::string longText(256, 'x');
  const Case cases[] = {
      {RollMode::kNone, 0, "", "", "", "", {{Recorded::kChoice, std::string(kChooseOperation)}}},
      {RollMode::kChangeOne, 0, "", "", "", "", warn(kInvalidMass)},
      {RollMode::kChangeOne, 1, "", "", "", "", warn(kInvalidRolName)},
      {RollMode::kDeleteOne, 0, "", "", "", "", warn(kInvalidRolName)},
      {RollMode::kChangeAll, 0, "", "", "", "", warn(kInvalidMass)},
      {RollMode::kChangeAll, 1, "", "", "", "", warn(kInvalidRolFile)},
      {RollMode::kDeleteAll, 0, "", "", "", "", warn(kInvalidRolFile)},
      {RollMode::kTurn, 0, "", "", "", "", {}},
      {RollMode::kDeleteOne, 0, "a", "", longText, longText, {}},  // the new texts are not used
      {RollMode::kChangeOne, 1, "a", "", std::string(255, 'x'), std::string(255, 'y'), {}},
      {RollMode::kChangeOne, 1, "a", "", longText, "", warn("Der neue Name ist zu lang: 256 Bytes, höchstens 255!")},
      {RollMode::kChangeAll, 1, "", "a.rol", "", longText,
       warn("Die neue Rol-Datei ist zu lang: 256 Bytes, höchstens 255!")},
  };
  for (const Case& c : cases) {
    RollParams p;
    p.mode = c.mode;
    p.mass = c.mass;
    p.oldName = c.oldName;
    p.oldRolFile = c.oldRolFile;
    p.newName = c.newName;
    p.newRolFile = c.newRolFile;
    RecordingMessages msgs;
    // The result is true exactly when no message is expected, so a refusal always comes with its
    // one message.
    EXPECT_EQ(CheckRollParams(p, msgs), c.expect.empty()) << int(c.mode);
    EXPECT_EQ(msgs.all, c.expect) << int(c.mode);
  }
}

class RollOperation : public ::testing::Test {
 protected:
  // Some tests call this again in mid-test to start from a fresh layout. It rebuilds the document
  // and the sheets but not msgs_, so messages add up until a test clears them.
  void SetUp() override {
    doc_ = test::ChainDoc(2);
    // Two vehicles share one model file in different letter case, for the operations that work by
    // file. Of the three, the one at index 1 gets an extra block.
    doc_.rolls = {Vehicle(1, "Lok", "Dampf.rol"), Vehicle(2, "Wagen", "Wagen.dll"), Vehicle(3, "Wagen2", "WAGEN.DLL")};
    doc_.rolls[1].extraLength = 4;
    doc_.rolls[1].extraData = {1, 2, 3, 4};
    sheets_.lengths = {{"Neu.dll", 6}, {"Kaputt.dll", -5}};
  }
  bool Run(const RollParams& p) { return ApplyRollOperation(doc_, p, sheets_, msgs_); }

  AnlageDoc doc_;
  FixedSheets sheets_;
  RecordingMessages msgs_;
};

TEST_F(RollOperation, ChangeOneCopiesTheValuesAndRenames) {
  RollParams p = Params(RollMode::kChangeOne);
  // Matches "Wagen" ignoring case, but not "Wagen2": the whole name has to agree. With no new file
  // given, file and extra block stay as they are.
  p.oldName = "wagen";
  p.newName = "Wagen 7";
  ASSERT_TRUE(Run(p));
  const RollRec& r = doc_.rolls[1];
  EXPECT_EQ(r.name, "Wagen 7");
  EXPECT_EQ(r.rolFile, "Wagen.dll");
  EXPECT_EQ(r.extraData, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(r.mass, 40);
  EXPECT_EQ(r.wheelbase, 1200.0f);
  EXPECT_EQ(r.overhangFront, -150.0f);
  EXPECT_EQ(r.overhangRear, 300.0f);
  // A float has 24 significant bits, so 4294967295 rounds up to the next value it can hold,
  // 4294967296.
  EXPECT_EQ(r.driveForce, 4294967296.0f);
  EXPECT_EQ(r.brakeForce, 50.0f);
  EXPECT_EQ(r.friction, 5.0f);
  EXPECT_EQ(doc_.rolls[2].name, "Wagen2");
  EXPECT_TRUE(msgs_.all.empty());
}

TEST_F(RollOperation, NewModelFileSizesTheExtraBlockAnew) {
  struct Case {
    std::string newRolFile;
    int16_t length;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"", 4, {1, 2, 3, 4}},           // empty: kept
      {"Wagen.dll", 4, {1, 2, 3, 4}},  // the same bytes: kept
      {"wagen.dll", 0, {}},            // differs in case: a new file, without a data sheet
      {"Wagen.rol", 0, {}},           {"Neu.dll", 6, {0, 0, 0, 0, 0, 0}},
      {"Kaputt.dll", -5, {}},  // a negative length from a data sheet gives no block
  };
  for (const Case& c : cases) {
    SetUp();
    RollParams p = Params(RollMode::kChangeOne);
    p.oldName = "Wagen";
    p.newRolFile = c.newRolFile;
    ASSERT_TRUE(Run(p)) << c.newRolFile;
    const RollRec& r = doc_.rolls[1];
    EXPECT_EQ(r.rolFile, c.newRolFile.empty() ? "Wagen.dll" : c.newRolFile);
    EXPECT_EQ(r.extraLength, c.length) << c.newRolFile;
    EXPECT_EQ(r.extraData, c.data) << c.newRolFile;
  }
  // The vehicle with a negative length is written without a block and reads back so.
  AnlageDoc reread;
  // doc_ still holds the result of the last case, Kaputt.dll with length -5. The loader is given
  // the same sheets and so meets the same negative length.
  ASSERT_TRUE(reread.LoadBytes(doc_.Serialize(), msgs_, &sheets_));
  EXPECT_EQ(reread.rolls[1].rolFile, "Kaputt.dll");
  EXPECT_TRUE(reread.rolls[1].extraData.empty());
}

TEST_F(RollOperation, NewNamesAreCheckedIgnoringCase) {
  struct Case {
    std::string oldName, newName;
    bool ok;
  };
  const Case cases[] = {
      {"Lok", "LOK", false},     // differs byte by byte, and the search finds the vehicle itself
      {"Lok", "wagen2", false},  // another vehicle's name
      {"Lok", "Lok", true},      // the same bytes: no search
      {"Lok", "Lok 2", true},
  };
  for (const Case& c : cases) {
    SetUp();
    msgs_.clear();
    RollParams p = Params(RollMode::kChangeOne);
    p.oldName = c.oldName;
    p.newName = c.newName;
    const std::vector<uint8_t> before = doc_.Serialize();
    EXPECT_EQ(Run(p), c.ok) << c.newName;
    if (!c.ok) {
      // The message quotes the new name as typed, "wagen2", not the stored "Wagen2" it collides
      // with.
      EXPECT_EQ(msgs_.Warnings(), std::vector<std::string>{"Rollmaterial " + c.newName + " schon vorhanden!"});
      EXPECT_EQ(doc_.Serialize(), before);
    } else {
      EXPECT_EQ(doc_.rolls[0].name, c.newName);
    }
  }
}

TEST_F(RollOperation, ChangeAllSetsEveryVehicleOfTheFileAndRenamesNone) {
  RollParams p = Params(RollMode::kChangeAll);
  p.oldRolFile = "wagen.DLL";
  p.newRolFile = "Neu.dll";
  // Given on purpose: this mode must ignore it, as one name for several vehicles would break the
  // rule that names are unique.
  p.newName = "Umbenannt";
  ASSERT_TRUE(Run(p));
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(doc_.rolls[i].rolFile, "Neu.dll");
    EXPECT_EQ(doc_.rolls[i].extraData.size(), 6u);
    EXPECT_EQ(doc_.rolls[i].mass, 40);
  }
  EXPECT_EQ(doc_.rolls[1].name, "Wagen");
  EXPECT_EQ(doc_.rolls[0].mass, 10);

  SetUp();
  const std::vector<uint8_t> before = doc_.Serialize();
  // A file no vehicle uses is no error here: the call succeeds silently, while the modes for one
  // vehicle warn. The messages are not cleared in between, so the last check covers both runs.
  p.oldRolFile = "Niemand.rol";
  EXPECT_TRUE(Run(p));
  EXPECT_EQ(doc_.Serialize(), before);
  EXPECT_TRUE(msgs_.all.empty());
}

TEST_F(RollOperation, DeletesTheFirstOfEqualNamesOrEveryVehicleOfTheFile) {
  // "LOK" and "Lok" both match "lok", and the earlier record goes. Deleting sets the id to 0 and
  // leaves the record in place, so the indices of the others stay valid.
  doc_.rolls.push_back(Vehicle(4, "LOK", "x.rol"));
  RollParams p = Params(RollMode::kDeleteOne);
  p.oldName = "lok";
  ASSERT_TRUE(Run(p));
  EXPECT_EQ(doc_.rolls[0].id, 0);
  EXPECT_EQ(doc_.rolls[3].id, 4);

  SetUp();
  // 1 - 2 - 3 coupled; deleting the two of Wagen.dll leaves 1 uncoupled.
  doc_.rolls[0].rearId = 2, doc_.rolls[0].rearSide = 1;
  // Couplings are stored on both vehicles, and the side tells which end of the neighbour is meant:
  // 1 its front, 2 its rear. The deletion therefore also has to clear the link in vehicle 1, which
  // stays.
  doc_.rolls[1].frontId = 1, doc_.rolls[1].frontSide = 2, doc_.rolls[1].rearId = 3, doc_.rolls[1].rearSide = 1;
  doc_.rolls[2].frontId = 2, doc_.rolls[2].frontSide = 2;
  p = Params(RollMode::kDeleteAll);
  p.oldRolFile = "Wagen.dll";
  ASSERT_TRUE(Run(p));
  EXPECT_EQ(doc_.rolls[0].id, 1);
  EXPECT_EQ(doc_.rolls[1].id, 0);
  EXPECT_EQ(doc_.rolls[2].id, 0);
  EXPECT_EQ(doc_.rolls[0].rearId, 0);
}

TEST_F(RollOperation, TurnTriesTheNextVehicleOfTheName) {
  // Element 1 is x 0..1000, element 2 x 1000..2000, end 1 of 1 and end 2 of 2 open.
  doc_.rolls = {Vehicle(1, "Zug", "a.rol", 2, 950), Vehicle(2, "zug", "a.rol", 1, 200), Vehicle(3, "Zug", "a.rol", 1)};
  doc_.rolls[0].placeFlag = 0;  // turned, it runs off end 2 of element 2
  RollParams p = Params(RollMode::kTurn);
  p.oldName = "ZUG";
  // Turning moves the position by the wheelbase of 100. The first match would go from 950 to 1050,
  // past the open end at 1000, and is skipped unchanged; the second goes from 200 to 300 and fits.
  ASSERT_TRUE(Run(p));
  EXPECT_EQ(doc_.rolls[0].placeFlag, 0);
  EXPECT_FLOAT_EQ(doc_.rolls[0].trackPos, 950);
  EXPECT_EQ(doc_.rolls[1].placeFlag, 1);
  EXPECT_FLOAT_EQ(doc_.rolls[1].trackPos, 300);
  EXPECT_EQ(doc_.rolls[2].placeFlag, 0);  // only one is turned

  // The layout has no element 9, so now none of the three can be turned. The warning is then the
  // same as for an unknown name, although the name exists.
  doc_.rolls[1].trackId = 9;
  doc_.rolls[2].trackId = 9;
  const std::vector<uint8_t> before = doc_.Serialize();
  EXPECT_FALSE(Run(p));
  EXPECT_EQ(msgs_.Warnings(), std::vector<std::string>{"Rollmaterial ZUG nicht gefunden!"});
  EXPECT_EQ(doc_.Serialize(), before);
}

TEST_F(RollOperation, MissingVehicleIsReportedForTheOneVehicleModes) {
  for (RollMode mode : {RollMode::kChangeOne, RollMode::kDeleteOne, RollMode::kTurn}) {
    msgs_.clear();
    RollParams p = Params(mode);
    // The name holds the single byte 0xFC for ü, as in Windows-1252, while the message is expected
    // as UTF-8: names are converted for display.
    p.oldName = "G\xFCterzug";
    const std::vector<uint8_t> before = doc_.Serialize();
    EXPECT_FALSE(Run(p));
    EXPECT_EQ(msgs_.Warnings(), std::vector<std::string>{"Rollmaterial Güterzug nicht gefunden!"});
    EXPECT_EQ(doc_.Serialize(), before);
  }
}

}  // namespace
}  // namespace nahtstein
