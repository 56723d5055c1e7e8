#include "operations/immo_list.h"

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "support/trig.h"
#include "testkit/env.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

const std::string kCsvHeader = "Nr;Name;X;Y;Z;Winkel;Laenge;Breite\n";

// Expected export text with the platform's line ends.
std::string Lines(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += kImmoListLineEnd;
    else
      out += c;
  }
  return out;
}

ImmoRec Haus() {
  ImmoRec m = test::MakeImmo(7, "Haus", {567, -5, -100}, {0, -1, 0});
  m.length = 1000;
  m.width = 250;
  return m;
}

std::optional<ImmoList> Parse(const std::string& text, test::RecordingMessages& msgs) {
  return ParseImmoList(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "liste.csv", msgs);
}

// The one warning a list that fails shows.
std::string FailureOf(const std::string& text) {
  test::RecordingMessages msgs;
  EXPECT_EQ(Parse(text, msgs), std::nullopt) << text;
  return msgs.Warnings().size() == 1 ? msgs.Warnings()[0] : "(" + std::to_string(msgs.all.size()) + " messages)";
}

ImmoList ParseOk(const std::string& text) {
  test::RecordingMessages msgs;
  auto list = Parse(text, msgs);
  EXPECT_TRUE(list) << (msgs.all.empty() ? "" : msgs.all[0].text);
  EXPECT_TRUE(msgs.all.empty());
  return list ? *list : ImmoList{};
}

TEST(ImmoList, ExportLineByteForByteInAnyLocale) {
  for (const char* locale : {"C", test::kCommaLocale}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    EXPECT_EQ(FormatImmoLine(Haus(), ';'), Lines("007;Haus;5,67;-0,05;0,00;-90,00;10,00;2,50\n")) << locale;
    EXPECT_EQ(FormatImmoLine(Haus(), '\t'), Lines("007\tHaus\t5,67\t-0,05\t0,00\t-90,00\t10,00\t2,50\n")) << locale;
  }
  std::setlocale(LC_ALL, "C");

  AnlageDoc d;
  d.immos = {Haus(), test::MakeImmo(0, "weg", {0, 0, 0}), test::MakeImmo(12345, "B", {-1, 0, 100})};
  EXPECT_EQ(FormatImmoList(d, ';'),
            Lines(kCsvHeader + "007;Haus;5,67;-0,05;0,00;-90,00;10,00;2,50\n12345;B;-0,01;0,00;2,00;0,00;5,00;3,00\n"));
}

TEST(ImmoList, SeparatorFollowsTheExtension) {
  const std::pair<const char*, char> cases[] = {{"a.csv", ';'},         {"a.CSV", ';'}, {"/x.y/a.Csv", ';'},
                                                {"a.txt", '\t'},        {"a", '\t'},    {"a.csv.bak", '\t'},
                                                {"/x.csv/liste", '\t'}, {"a.tsv", '\t'}};
  for (const auto& [path, sep] : cases) EXPECT_EQ(ImmoListSeparator(path), sep) << path;
}

TEST(ImmoList, ImportsTheExampleLineAndBothDecimalMarks) {
  const ImmoList list = ParseOk(kCsvHeader +
                                "007;Haus;5,67;-0,05;0,00;-90;10;2,5\n"
                                "8\tBaum\t1.5\t1,5\t2.5\t90,0\t0,005\t-0.005\r\n"  // tab and CR LF in a ".csv" too
                                ";;9;;Weg;;1;2;3;4;5;6;extra;fields\n");  // leading and repeated separators vanish
  ASSERT_EQ(list.immos.size(), 3u);
  const ImmoRec& a = list.immos[0];
  EXPECT_EQ(a.id, 7);
  EXPECT_EQ(a.name, "Haus");
  EXPECT_EQ(a.pos, (Pos3{567, -5, -100}));
  EXPECT_EQ(a.dir.x, static_cast<float>(Cos(-90 * 0.017453292519943295)));
  EXPECT_EQ(a.dir.y, -1.0f);
  EXPECT_EQ(a.dir.z, 0.0f);
  EXPECT_EQ(a.length, 1000);
  EXPECT_EQ(a.width, 250);
  const ImmoRec& b = list.immos[1];
  EXPECT_EQ(b.pos, (Pos3{150, 150, 150}));
  EXPECT_EQ(b.length, 1);  // halves round away from zero
  EXPECT_EQ(b.width, -1);
  EXPECT_EQ(list.immos[2].id, 9);
  EXPECT_EQ(list.immos[2].name, "Weg");
  EXPECT_EQ(list.immos[2].width, 600);
  EXPECT_EQ(list.renumbered, 0u);
}

TEST(ImmoList, FarCoordinatesComeBackExactly) {
  // A 32-bit float holds 1000000.01 only as 1000000; positions far out must not move.
  AnlageDoc d;
  d.immos = {test::MakeImmo(1, "Fern", {100000001, -2147483647, 2147483647})};  // shown z beyond 32 bits
  d.immos[0].length = 2147483647;
  d.immos[0].width = -2147483647 - 1;
  const ImmoList list = ParseOk(FormatImmoList(d, ';'));
  ASSERT_EQ(list.immos.size(), 1u);
  EXPECT_EQ(list.immos[0].pos, d.immos[0].pos);
  EXPECT_EQ(list.immos[0].length, d.immos[0].length);
  EXPECT_EQ(list.immos[0].width, d.immos[0].width);
}

TEST(ImmoList, HeaderOnlyGivesNoModels) {
  EXPECT_TRUE(ParseOk(kCsvHeader).immos.empty());
  EXPECT_TRUE(ParseOk("Nr\tName\tX\tY\tZ\tWinkel\tLaenge\tBreite").immos.empty());  // saved without a last line end
}

TEST(ImmoList, LineErrorsNameTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {kCsvHeader + "1;A;0;0;0;0;0;0\n\n", "Fehler in Zeile 3!"},  // blank line at the end
      {kCsvHeader + "\n1;A;0;0;0;0;0;0\n", "Fehler in Zeile 2!"},
      {kCsvHeader + "1;A;0;0;0;0;0;0\n2;B;0;;0;0;0;0\n", "Fehler in Zeile 3!"},  // an empty field
      {kCsvHeader + "1;A;0;0;0;0;0\n", "Fehler in Zeile 2!"},
      {kCsvHeader + ";;;\n", "Fehler in Zeile 2!"},
      {kCsvHeader + "1;\"A;0;0;0;0;0;0\n", "Fehler in Zeile 2!"},  // a quote never closed
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(FailureOf(text), message) << text;
}

// Faults the plain reader let through: each is refused with a message that names it.
TEST(ImmoList, RefusesWhatALayoutCannotHold) {
  const std::string longName(256, 'n');
  const std::pair<std::string, std::string> cases[] = {
      {"", "liste.csv ist keine Immobilienliste"},
      {"1;Haus;0;0;0;0;0;0\n2;Baum;0;0;0;0;0;0\n", "liste.csv ist keine Immobilienliste"},  // header missing
      {kCsvHeader + "1;" + longName + ";0;0;0;0;0;0\n", "Fehler in Zeile 2: der Name \"nnnnn"},
      {kCsvHeader + "1;A;1e30;0;0;0;0;0\n", "Fehler in Zeile 2: der Wert \"1e30\" in der Spalte X "},
      {kCsvHeader + "1;A;0;1e999;0;0;0;0\n", "Fehler in Zeile 2: der Wert \"1e999\" in der Spalte Y "},
      {kCsvHeader + "1;A;0;0;-21474835,49;0;0;0\n",
       "Fehler in Zeile 2: der Wert \"-21474835,49\" in der Spalte Z "},  // below the range by 1 m
      {kCsvHeader + "1;A;0;0;0;-1e999;0;0\n", "Fehler in Zeile 2: der Wert \"-1e999\" in der Spalte Winkel "},
      {kCsvHeader + "1;A;0;0;0;0;0;1e300\n", "Fehler in Zeile 2: der Wert \"1e300\" in der Spalte Breite "},
  };
  for (const auto& [text, start] : cases) EXPECT_EQ(FailureOf(text).substr(0, start.size()), start) << text;
  EXPECT_EQ(ParseOk(kCsvHeader + "1;" + std::string(255, 'n') + ";0;0;-21474835,48;0;0;0\n").immos[0].pos.z, INT32_MIN);
}

TEST(ImmoList, LongLinesAndCommasInNamesComeBackWhole) {
  const std::string name = "Stadt,Haus " + std::string(240, 'x');  // line well beyond 255 bytes
  const ImmoList list =
      ParseOk(kCsvHeader + "1;" + name + ";" + std::string(300, '0') + "1,5;0;0;0;0;0\n2;B;0;0;0;0;0;0\n");
  ASSERT_EQ(list.immos.size(), 2u);
  EXPECT_EQ(list.immos[0].name, name);
  EXPECT_EQ(list.immos[0].pos.x, 150);
  EXPECT_EQ(list.immos[1].name, "B");
}

TEST(ImmoList, RowsWithoutAUsableNrTakeTheLowestFreeIds) {
  const ImmoList list = ParseOk(kCsvHeader +
                                "3;A;0;0;0;0;0;0\n"
                                "0;B;0;0;0;0;0;0\n"
                                "x;C;0;0;0;0;0;0\n"
                                "3;D;0;0;0;0;0;0\n"  // repeats the first row's id
                                "65536;E;0;0;0;0;0;0\n"
                                "-4;F;0;0;0;0;0;0\n"
                                "1;G;0;0;0;0;0;0\n");
  std::vector<uint16_t> ids;
  for (const auto& m : list.immos) ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{3, 2, 4, 5, 6, 7, 1}));
  EXPECT_EQ(list.renumbered, 5u);
}

TEST(ImmoList, NamesWithSeparatorsQuotesAndLineBreaksRoundTrip) {
  AnlageDoc d;
  const std::string names[] = {"Haus;Nord", "Tab\there", "zwei\nZeilen", "Ein \"Haus\"", "", "\"", "CR\r\nLF", "ok"};
  uint16_t id = 1;
  for (const auto& n : names) d.immos.push_back(test::MakeImmo(id++, n, {100, 200, 300}));
  for (char sep : {';', '\t'}) {
    const std::string text = FormatImmoList(d, sep);
    const ImmoList list = ParseOk(text);
    ASSERT_EQ(list.immos.size(), std::size(names)) << text;
    for (size_t i = 0; i < std::size(names); ++i) {
      EXPECT_EQ(list.immos[i].name, names[i]);
      EXPECT_EQ(list.immos[i].id, i + 1);
      EXPECT_EQ(list.immos[i].pos, (Pos3{100, 200, 300}));
    }
  }
  EXPECT_EQ(FormatImmoLine(d.immos[3], ';').substr(0, 19), "004;\"Ein \"\"Haus\"\"\";");
  // A line break inside a quoted name still counts for the line numbers.
  EXPECT_EQ(FailureOf(kCsvHeader + "1;\"a\nb\";0;0;0;0;0;0\n2;B\n"), "Fehler in Zeile 4!");
}

TEST(ImmoList, SpreadsheetUtf8IsConvertedAndWindows1252ReadAsItIs) {
  const std::string row = ";0;0;0;0;0;0\n";
  EXPECT_EQ(ParseOk("\xEF\xBB\xBF" + kCsvHeader + "1;Geb\xC3\xA4ude" + row).immos[0].name, "Geb\xE4ude");
  EXPECT_EQ(ParseOk(kCsvHeader + "1;Geb\xC3\xA4ude \xE2\x82\xAC" + row).immos[0].name, "Geb\xE4ude \x80");
  EXPECT_EQ(ParseOk(kCsvHeader + "1;Geb\xE4ude \x80" + row).immos[0].name, "Geb\xE4ude \x80");
  EXPECT_EQ(ParseOk("\xEF\xBB\xBF" + kCsvHeader + "1;Haus" + row).immos[0].name, "Haus");
  EXPECT_EQ(FailureOf(kCsvHeader + "1;A" + row + "2;\xE2\x86\x92 Pfeil" + row).substr(0, 39),
            "Fehler in Zeile 3: der Name \"\xE2\x86\x92 Pfeil\"");
}

TEST(ImmoList, UnchangedHeadingsKeepTheirExactDirection) {
  AnlageDoc d;
  d.immos = {test::MakeImmo(1, "A", {0, 0, 0}, {0.6f, 0.8f, 0.01f}),
             test::MakeImmo(2, "B", {0, 0, 0}, {0.6f, 0.8f, 0})};
  d.immos.push_back(test::MakeImmo(3, "C", {0, 0, 0}, {0.6f, 0.8f, 0}));
  // Row 4 takes id 3 as a new Nr: it is not the model that had id 3.
  ImmoList list =
      ParseOk(kCsvHeader + "1;A;1;0;0;53,13;0;0\n2;B;0;0;0;53,14;0;0\n4;C;0;0;0;53,13;0;0\n0;D;0;0;0;53,13;0;0\n");
  const ImmoList plain = list;
  KeepUnchangedDirections(d, list);
  EXPECT_EQ(list.immos[0].dir, d.immos[0].dir);      // same heading text: the stored bits stay
  EXPECT_EQ(list.immos[1].dir, plain.immos[1].dir);  // heading changed
  EXPECT_EQ(list.immos[2].dir, plain.immos[2].dir);  // no model with that id
  EXPECT_NE(plain.immos[0].dir, d.immos[0].dir);
}

// A row that repeats an earlier row's Nr gets a new id; a model of the layout that has that
// id is another model, whose direction the row must not take, even where the row's Winkel
// happens to read the same as that model's heading.
TEST(ImmoList, RenumberedRowsKeepTheDirectionOfTheirOwnWinkel) {
  AnlageDoc d;
  d.immos = {test::MakeImmo(1, "A", {0, 0, 0}, {1, 0, 0}), test::MakeImmo(2, "B", {0, 0, 0}, {0.6f, 0.8f, 0.01f})};
  ImmoList list = ParseOk(kCsvHeader + "1;A;0;0;0;0;0;0\n1;C;0;0;0;53,13;0;0\n");
  ASSERT_EQ(list.immos.size(), 2u);
  ASSERT_EQ(list.immos[1].id, 2);  // the repeated Nr 1 became 2, the id of model B
  const ImmoList plain = list;
  KeepUnchangedDirections(d, list);
  EXPECT_EQ(list.immos[1].dir, plain.immos[1].dir);
  EXPECT_EQ(list.immos[1].dir.z, 0.0f);
  EXPECT_EQ(list.immos[0].dir, d.immos[0].dir);
}

}  // namespace
}  // namespace nahtstein
