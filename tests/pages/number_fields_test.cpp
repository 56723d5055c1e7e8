// Every field of every page that holds a length or height: one rule for what counts as a
// number and for how metres become layout units, whichever page converts it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "format/immo_rec.h"
#include "pages/delete_page.h"
#include "pages/edit_page.h"
#include "pages/immo_page.h"
#include "pages/move_page.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::RecordingMessages;

// One field: its label in the page's warnings, and the conversion of a page whose field
// holds text (every other field as a fresh page has it), giving the field's layout units.
struct MetresField {
  const char* label;
  std::function<std::optional<int32_t>(const std::string& text, Messages& messages)> units;
};

// Runs one page conversion and picks one number out of its result; a refusal becomes an empty
// optional. Params is deduced from field as well, so callers must pass a std::function: a bare
// lambda would not compile.
template <class Fields, class Params>
std::optional<int32_t> Through(std::optional<Params> (*convert)(const Fields&, Messages&), Fields fields,
                               const std::function<int32_t(const Params&)>& field, Messages& messages) {
  const std::optional<Params> p = convert(fields, messages);
  if (!p) return std::nullopt;
  return field(*p);
}

// Lists sixteen fields of four pages, each as a label and a closure that sets up a page, puts the
// text in through a pointer to member and converts it. A length field added to a page is covered
// by the tests below once it has its line here.
std::vector<MetresField> EveryMetresField() {
  std::vector<MetresField> all;
  const auto move = [&](const char* label, std::string MoveFields::*text, std::function<int32_t(const MoveParams&)> f) {
    // Captures by value: the closure is stored in all and runs after this helper's parameters are
    // gone.
    all.push_back({label, [=](const std::string& t, Messages& m) {
                     MoveFields fields;
                     fields.*text = t;
                     return Through(&ToMoveParams, fields, f, m);
                   }});
  };
  move("X", &MoveFields::x, [](const MoveParams& p) { return p.dx; });
  move("Y", &MoveFields::y, [](const MoveParams& p) { return p.dy; });
  move("Z", &MoveFields::z, [](const MoveParams& p) { return p.dz; });
  // A height wrongly taken as not given would come out as -1 and fail each case that expects
  // another number.
  move("Z-Wert setzen auf", &MoveFields::zSet, [](const MoveParams& p) { return p.zSet.value_or(-1); });

  const auto del = [&](const char* label, std::string DeleteFields::*text,
                       std::function<int32_t(const DeleteParams&)> f) {
    all.push_back({label, [=](const std::string& t, Messages& m) {
                     DeleteFields fields;
                     fields.*text = t;
                     return Through(&ToDeleteParams, fields, f, m);
                   }});
  };
  del("Xmin", &DeleteFields::xmin, [](const DeleteParams& p) { return p.box.min.x; });
  del("Ymin", &DeleteFields::ymin, [](const DeleteParams& p) { return p.box.min.y; });
  del("Zmin", &DeleteFields::zmin, [](const DeleteParams& p) { return p.box.min.z; });
  del("Xmax", &DeleteFields::xmax, [](const DeleteParams& p) { return p.box.max.x; });
  del("Ymax", &DeleteFields::ymax, [](const DeleteParams& p) { return p.box.max.y; });
  del("Zmax", &DeleteFields::zmax, [](const DeleteParams& p) { return p.box.max.z; });

  const auto immo = [&](const char* label, std::string ImmoFields::*text, std::function<int32_t(const ImmoParams&)> f) {
    all.push_back({label, [=](const std::string& t, Messages& m) {
                     ImmoFields fields;
                     fields.mode = ImmoMode::kChange;
                     fields.*text = t;
                     return Through(&ToImmoParams, fields, f, m);
                   }});
  };
  immo("X", &ImmoFields::x, [](const ImmoParams& p) { return p.x; });
  immo("Y", &ImmoFields::y, [](const ImmoParams& p) { return p.y; });
  // p.z holds the typed height less kImmoShownHeightOffset; adding the offset back lets this field
  // share the table of expected numbers with the others.
  immo("Z", &ImmoFields::z, [](const ImmoParams& p) { return p.z.value_or(-1) + kImmoShownHeightOffset; });

  const auto work = [&](const char* label, std::string WorkFields::*text, std::function<int32_t(const WorkParams&)> f) {
    all.push_back({label, [=](const std::string& t, Messages& m) {
                     WorkFields fields;
                     // Ramp and parallel track are both ticked and all three lengths start as "1";
                     // the text then overwrites one of them, so a warning about a length can only
                     // come from the field under test.
                     fields.rampe = true;
                     fields.parallelgleis = true;
                     fields.z1 = fields.z2 = fields.abstand = "1";
                     fields.*text = t;
                     return Through(&ToWorkParams, fields, f, m);
                   }});
  };
  work("Z1", &WorkFields::z1, [](const WorkParams& p) { return p.rampSpec.z1; });
  work("Z2", &WorkFields::z2, [](const WorkParams& p) { return p.rampSpec.z2; });
  work("Abstand", &WorkFields::abstand, [](const WorkParams& p) { return p.distance; });
  return all;
}

// Metres to the nearest centimetre, halves away from zero: where truncation gave one
// centimetre less ("0,29" is 28.999... hundredths in double), the field gives the typed one.
TEST(NumberFields, EveryLengthFieldRoundsToTheNearestUnitAndTakesACommaOrAPoint) {
  // The halves are the cases to watch: "0,005" is 0.5 units and gives 1, "0,995" is 99.5 and gives
  // 100, while "0,994" stays at 99. The last number is the largest an int32_t holds, so the limit
  // itself is still accepted.
  const std::pair<const char*, int32_t> cases[] = {
      {"0,29", 29}, {"0.29", 29},   {"2,01", 201},  {"-0,29", -29},  {"-2.01", -201},
      {"1,5", 150}, {"0,005", 1},   {"-0,005", -1}, {" +2e0 ", 200}, {"1,25E1", 1250},
      {"4,5", 450}, {"-4,5", -450}, {"0,994", 99},  {"0,995", 100},  {"21474836,47", 2147483647},
  };
  for (const MetresField& field : EveryMetresField())
    for (const auto& [text, units] : cases) {
      RecordingMessages messages;
      EXPECT_EQ(field.units(text, messages), units) << field.label << " \"" << text << "\"";
      EXPECT_TRUE(messages.all.empty()) << field.label;
    }
}

TEST(NumberFields, EveryLengthFieldRefusesTextThatIsNoNumberNamingItself) {
  // Several of these would get through a plain strtod: it takes "0x10", "inf" and "nan", and stops
  // quietly after the number in "1.5m". A lone blank is refused too, unlike the empty shift of the
  // move page, which counts as 0.
  const char* const notNumbers[] = {"vierzig", "1.5m", "zwei", "1.000,5", "1,5,3", "0x10", "inf", "nan", " ", "2 %"};
  for (const MetresField& field : EveryMetresField()) {
    for (const char* text : notNumbers) {
      RecordingMessages messages;
      // Tests whether the optional holds a value, not whether that value is 0.
      EXPECT_FALSE(field.units(text, messages)) << field.label << " \"" << text << "\"";
      EXPECT_EQ(messages.Warnings(), std::vector<std::string>{std::string("Das Feld „") + field.label + "“ enthält „" +
                                                              text + "“: bitte eine Zahl in Metern eingeben."});
    }
    RecordingMessages messages;
    // This is a number, but 1e32 units do not fit an int32_t. It gets a message of its own that
    // states the limit, 2147483647 units written in metres.
    EXPECT_FALSE(field.units("1e30", messages)) << field.label;
    EXPECT_EQ(messages.Warnings(),
              std::vector<std::string>{std::string("Das Feld „") + field.label +
                                       "“ enthält „1e30“: die Zahl ist zu groß für eine Anlage (höchstens "
                                       "21474836,47 m)."});
  }
}

TEST(NumberFields, HeadingAndGradientTakeTheSameForms) {
  RecordingMessages messages;
  ImmoFields immo;
  immo.winkel = " -1,5e1 ";
  // The heading is typed in degrees and kept in radians; the factor is pi / 180.
  EXPECT_DOUBLE_EQ(*ToImmoParams(immo, messages)->angle, -15 * 0.017453292519943295);
  WorkFields work;
  work.rampe = true;
  work.steigung = "+0,5";
  // Percent becomes a ratio: 0.5 / 100 = 0.005.
  EXPECT_DOUBLE_EQ(ToWorkParams(work, messages)->rampSpec.slope, 0.005);
  EXPECT_TRUE(messages.all.empty());

  immo.winkel = "90\xB0";  // Windows-1252, as the field holds it
  EXPECT_FALSE(ToImmoParams(immo, messages));
  work.steigung = "2%";
  EXPECT_FALSE(ToWorkParams(work, messages));
  // The field's byte 0xB0 comes out as the degree sign in the UTF-8 message. The recorder was
  // still empty before the two refusals, so the list holds nothing else.
  EXPECT_EQ(messages.Warnings(),
            (std::vector<std::string>{"Das Feld „Winkel“ enthält „90°“: bitte eine Zahl in Grad eingeben.",
                                      "Das Feld „Steigung“ enthält „2%“: bitte eine Zahl in Prozent eingeben."}));
}

}  // namespace
}  // namespace nahtstein
