#include "operations/immo_list.h"

#include <clocale>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "support/text.h"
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

// The stored z of -100 is ground level and shows as 0,00. The direction (0, -1) shows as a heading
// of -90,00 degrees.
ImmoRec Haus() {
  ImmoRec m = test::MakeImmo(7, "Haus", {567, -5, -100}, {0, -1, 0});
  m.length = 1000;
  m.width = 250;
  return m;
}

// A list read to replace the models of current (none unless given).
std::optional<ImmoList> Parse(const std::string& text, test::RecordingMessages& msgs, const AnlageDoc& current = {}) {
  return ParseImmoList(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "liste.csv", current,
                       msgs);
}

// The one warning a list that fails shows.
std::string FailureOf(const std::string& text) {
  test::RecordingMessages msgs;
  EXPECT_EQ(Parse(text, msgs), std::nullopt) << text;
  // A count other than one yields a text such as "(2 messages)", which matches no expected
  // warning. A missing or additional message therefore fails the caller's comparison and shows the
  // count.
  return msgs.Warnings().size() == 1 ? msgs.Warnings()[0] : "(" + std::to_string(msgs.all.size()) + " messages)";
}

ImmoList ParseOk(const std::string& text, const AnlageDoc& current = {}) {
  test::RecordingMessages msgs;
  auto list = Parse(text, msgs, current);
  EXPECT_TRUE(list) << (msgs.all.empty() ? "" : msgs.all[0].text);
  EXPECT_TRUE(msgs.all.empty());
  return list ? *list : ImmoList{};
}

// The decimal comma has to appear under the "C" locale and under a comma locale alike, so the
// formatter cannot lean on the current setting of the C library.
TEST(ImmoList, ExportLineByteForByteInAnyLocale) {
  for (const char* locale : {"C", test::kCommaLocale}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    EXPECT_EQ(FormatImmoLine(Haus(), ';'), Lines("007;Haus;5,67;-0,05;0,00;-90,00;10,00;2,50\n")) << locale;
    EXPECT_EQ(FormatImmoLine(Haus(), '\t'), Lines("007\tHaus\t5,67\t-0,05\t0,00\t-90,00\t10,00\t2,50\n")) << locale;
  }
  // setlocale acts on the whole process, so the setting is put back before other tests run.
  std::setlocale(LC_ALL, "C");

  AnlageDoc d;
  // The model with id 0 counts as deleted and gets no line. Ids are padded to three digits, longer
  // ones are written whole, and the stored z of 100 shows as 2,00.
  d.immos = {Haus(), test::MakeImmo(0, "weg", {0, 0, 0}), test::MakeImmo(12345, "B", {-1, 0, 100})};
  EXPECT_EQ(FormatImmoList(d, ';'),
            Lines(kCsvHeader + "007;Haus;5,67;-0,05;0,00;-90,00;10,00;2,50\n12345;B;-0,01;0,00;2,00;0,00;5,00;3,00\n"));
}

TEST(ImmoList, SeparatorFollowsTheExtension) {
  // The last extension of the file name decides, in upper or lower case. "a.csv.bak" ends in
  // something else and "/x.csv/liste" has ".csv" just in a directory, so both get the tab.
  const std::pair<const char*, char> cases[] = {{"a.csv", ';'},         {"a.CSV", ';'}, {"/x.y/a.Csv", ';'},
                                                {"a.txt", '\t'},        {"a", '\t'},    {"a.csv.bak", '\t'},
                                                {"/x.csv/liste", '\t'}, {"a.tsv", '\t'}};
  for (const auto& [path, sep] : cases) EXPECT_EQ(ImmoListSeparator(path), sep) << path;
}

TEST(ImmoList, ImportsTheExampleLineAndBothDecimalMarks) {
  // A header that mixes the separators lets both split, with runs counting as one.
  const ImmoList list = ParseOk(
      "Nr;Name\tX;Y;Z;Winkel;Laenge;Breite\n"
      "007;Haus;5,67;-0,05;0,00;-90;10;2,5\n"
      "8\tBaum\t1.5\t1,5\t2.5\t90,0\t0,005\t-0.005\r\n"  // tab and CR LF
      ";;9;;Weg;;1;2;3;4;5;6;extra;fields\n");           // leading and repeated separators vanish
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
  // This z is written as 21474837,47, which is 2147483747 hundredths, so writer and reader both
  // need more than 32 bits on the way.
  d.immos = {test::MakeImmo(1, "Fern", {100000001, -2147483647, 2147483647})};  // shown z beyond 32 bits
  d.immos[0].length = 2147483647;
  // Written as a difference because 2147483648 does not fit an int.
  d.immos[0].width = -2147483647 - 1;
  const ImmoList list = ParseOk(FormatImmoList(d, ';'));
  ASSERT_EQ(list.immos.size(), 1u);
  EXPECT_EQ(list.immos[0].pos, d.immos[0].pos);
  EXPECT_EQ(list.immos[0].length, d.immos[0].length);
  EXPECT_EQ(list.immos[0].width, d.immos[0].width);
}

TEST(ImmoList, HeaderOnlyGivesNoModels) {
  const ImmoList ended = ParseOk(kCsvHeader);
  EXPECT_TRUE(ended.immos.empty());
  EXPECT_TRUE(ended.headerEnded);
  const ImmoList open = ParseOk("Nr\tName\tX\tY\tZ\tWinkel\tLaenge\tBreite");  // saved without a last line end
  EXPECT_TRUE(open.immos.empty());
  EXPECT_FALSE(open.headerEnded);
  EXPECT_TRUE(ParseOk(kCsvHeader + "1;A;0;0;0;0;0;0").headerEnded);
}

TEST(ImmoList, LineErrorsNameTheirLineAndWhatIsWrong) {
  const std::string mixed = "Nr;Name\tX;Y;Z;Winkel;Laenge;Breite\n";
  const std::pair<std::string, std::string> cases[] = {
      {kCsvHeader + "1;A;0;0;0;0;0;0\n\n", "Fehler in Zeile 3: die Zeile ist leer.\n"},  // blank line at the end
      {kCsvHeader + "\n1;A;0;0;0;0;0;0\n", "Fehler in Zeile 2: die Zeile ist leer.\n"},
      {kCsvHeader + "1;A;0;0;0;0;0;0\n2;B;0;;0;0;0;0\n", "Fehler in Zeile 3: die Spalte Y ist leer.\n"},
      {kCsvHeader + "1;A;0;0;0;0;0\n", "Fehler in Zeile 2: 7 statt 8 Werte.\n"},
      {kCsvHeader + ";;;\n", "Fehler in Zeile 2: 4 statt 8 Werte.\n"},
      {kCsvHeader + "1;\"A;0;0;0;0;0;0\n", "Fehler in Zeile 2: ein Anführungszeichen wird nicht geschlossen.\n"},
      // With both separators an empty field vanishes and the row comes up short.
      {mixed + "1;A;0;0;0;0;0;0\n2;B;0;;0;0;0;0\n", "Fehler in Zeile 3: 7 statt 8 Werte.\n"},
      {mixed + ";;;\n", "Fehler in Zeile 2: die Zeile ist leer.\n"},
      // A CR that does not end the line would merge the next row into a field.
      {kCsvHeader + "1;A;0;0;0;0;0;0\r2;B;0;0;0;0;0;0\n",
       "Fehler in Zeile 2: ein Wagenrücklauf (CR) steht mitten in der Zeile; sie würde mit der nächsten "
       "verschmelzen.\n"},
      {mixed + "1;A\r;0;0;0;0;0;0\n",
       "Fehler in Zeile 2: ein Wagenrücklauf (CR) steht mitten in der Zeile; sie "
       "würde mit der nächsten verschmelzen.\n"},
      {"Nr;Name;X;Y;Z;Winkel;Laenge;Breite\r1;A;0;0;0;0;0;0\r",  // old Mac line ends
       "Fehler in Zeile 1: ein Wagenrücklauf (CR) steht mitten in der Zeile; sie würde mit der nächsten "
       "verschmelzen.\n"},
      // The first fault in the file is the one shown.
      {kCsvHeader + "1;A;0;0;0;0;0;0\n2;B;x;0;0;0;0;0\n3;C;0\n",
       "Fehler in Zeile 3: der Wert \"x\" in der Spalte X ist keine Zahl.\n"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(FailureOf(text), message) << testing::PrintToString(text);
  // A CR inside quotes belongs to the name; one at the very end of the file ends its line.
  EXPECT_EQ(ParseOk(kCsvHeader + "1;\"A\rB\";0;0;0;0;0;0\r").immos[0].name, "A\rB");
}

// A text in a number column that is no number is refused, never read as 0.
TEST(ImmoList, NumbersAreNumbersOrRefused) {
  const std::pair<const char*, const char*> refused[] = {
      {"abc", "ist keine Zahl"},  {"nan", "ist keine Zahl"},   {"inf", "ist keine Zahl"},
      {"-inf", "ist keine Zahl"}, {"1,5 m", "ist keine Zahl"}, {"1.234,5", "ist keine Zahl"},
      {"0x10", "ist keine Zahl"}, {"1e", "ist keine Zahl"},    {"", "ist leer"},
      {"  ", "ist leer"},
  };
  static constexpr const char* kColumns[] = {"X", "Y", "Z", "Winkel", "Laenge", "Breite"};
  for (const auto& [cell, what] : refused) {
    for (int column = 0; column < 6; ++column) {
      std::string row = "1;A";
      for (int k = 0; k < 6; ++k) row += std::string(";") + (k == column ? cell : "0");
      const std::string failure = FailureOf(kCsvHeader + row + "\n");
      EXPECT_EQ(failure.rfind("Fehler in Zeile 2: ", 0), 0u) << failure;
      EXPECT_NE(failure.find(std::string("Spalte ") + kColumns[column]), std::string::npos) << failure;
      EXPECT_NE(failure.find(what), std::string::npos) << failure;
    }
  }
  const std::pair<const char*, int32_t> read[] = {{" 1,5 ", 150}, {"+2", 200},    {"-0,5", -50}, {".5", 50},
                                                  {"5.", 500},    {"1e2", 10000}, {"1,5E-1", 15}};
  for (const auto& [cell, units] : read)
    EXPECT_EQ(ParseOk(kCsvHeader + "1;A;" + cell + ";0;0;0;0;0\n").immos[0].pos.x, units) << cell;
}

// The header says how the rows are split: with one separator only that one splits, so a
// name may hold the other unquoted (as a spreadsheet writes it back), and an empty cell
// is a field of its own.
TEST(ImmoList, TheHeaderChoosesTheSeparator) {
  const std::string tabHeader = "Nr\tName\tX\tY\tZ\tWinkel\tLaenge\tBreite\n";
  ImmoList list = ParseOk(tabHeader + "7\tHaus;Nord\t5,67\t-0,05\t0\t-90\t10\t2,5\n");
  ASSERT_EQ(list.immos.size(), 1u);
  EXPECT_EQ(list.immos[0].name, "Haus;Nord");
  EXPECT_EQ(list.immos[0].pos, (Pos3{567, -5, -100}));
  EXPECT_EQ(list.immos[0].width, 250);
  list = ParseOk(kCsvHeader + "7;Tab\there;1;2;3;4;5;6\n");
  EXPECT_EQ(list.immos[0].name, "Tab\there");

  // An empty Nr gets a new id; an empty name is an empty name.
  list = ParseOk(tabHeader + "\tBaum\t1\t2\t1\t0\t3\t4\n5\t\t0\t0\t0\t0\t0\t0\n");
  ASSERT_EQ(list.immos.size(), 2u);
  EXPECT_EQ(list.immos[0].id, 1);
  EXPECT_EQ(list.immos[0].name, "Baum");
  EXPECT_EQ(list.immos[0].pos, (Pos3{100, 200, 0}));
  EXPECT_EQ(list.immos[1].name, "");
  EXPECT_EQ(list.renumbered, 1u);

  // Columns after the eighth, in the header and in the rows, are ignored; a row may also
  // have them empty or end after the eighth.
  list = ParseOk("Nr;Name;X;Y;Z;Winkel;Laenge;Breite;Bemerkung;\n1;A;1;0;0;0;0;0;alt;\n2;B;2;0;0;0;0;0\n");
  ASSERT_EQ(list.immos.size(), 2u);
  EXPECT_EQ(list.immos[1].pos.x, 200);

  // Quoted header cells, as a spreadsheet may write them.
  EXPECT_EQ(
      ParseOk("\"Nr\";\"Name\";\"X\";\"Y\";\"Z\";\"Winkel\";\"Laenge\";\"Breite\"\n1;A;0;0;0;0;0;0\n").immos.size(),
      1u);
  // A header that is not ours: one column too few, or a run of one separator.
  EXPECT_EQ(FailureOf("Nr;Name;X;Y;Z;Winkel;Laenge\n1;A;0;0;0;0;0;0\n").substr(0, 35),
            "liste.csv ist keine Immobilienliste");
  EXPECT_EQ(FailureOf("Nr;;Name;X;Y;Z;Winkel;Laenge;Breite\n").substr(0, 35), "liste.csv ist keine Immobilienliste");
}

// Faults the plain reader let through: each is refused with a message that names it.
TEST(ImmoList, RefusesWhatALayoutCannotHold) {
  const std::string longName(256, 'n');
  const std::pair<std::string, std::string> cases[] = {
      {"", "liste.csv ist keine Immobilienliste"},
      {"1;Haus;0;0;0;0;0;0\n2;Baum;0;0;0;0;0;0\n", "liste.csv ist keine Immobilienliste"},  // header missing
      {kCsvHeader + "1;" + longName + ";0;0;0;0;0;0\n", "Fehler in Zeile 2: der Name \"nnnnn"},
      {kCsvHeader + "1;A;1e30;0;0;0;0;0\n", "Fehler in Zeile 2: der Wert \"1e30\" in der Spalte X kann nicht"},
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
  // The name has 251 bytes and stays within the limit of 255, while the row with its 300 leading
  // zeros is far longer. The zeros must not cut the number short: it still reads as 1,5 and gives
  // 150.
  const std::string name = "Stadt,Haus " + std::string(240, 'x');  // line well beyond 255 bytes
  const ImmoList list =
      ParseOk(kCsvHeader + "1;" + name + ";" + std::string(300, '0') + "1,5;0;0;0;0;0\n2;B;0;0;0;0;0;0\n");
  ASSERT_EQ(list.immos.size(), 2u);
  EXPECT_EQ(list.immos[0].name, name);
  EXPECT_EQ(list.immos[0].pos.x, 150);
  EXPECT_EQ(list.immos[1].name, "B");
}

TEST(ImmoList, RowsWithoutAUsableNrTakeTheLowestFreeIds) {
  // Usable numbers are reserved before free ones are handed out: B gets 2 and not 1, because the
  // last row claims 1. With 1 and 3 taken, the rows B, C, D, E and F receive 2, 4, 5, 6 and 7,
  // which makes five renumbered rows.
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
  EXPECT_EQ(FailureOf(kCsvHeader + "1;\"a\nb\";0;0;0;0;0;0\n2;B\n"), "Fehler in Zeile 4: 2 statt 8 Werte.\n");
}

TEST(ImmoList, SpreadsheetUtf8IsConvertedAndWindows1252ReadAsItIs) {
  const std::string row = ";0;0;0;0;0;0\n";
  // Bytes that form valid UTF-8 are converted to Windows-1252 with or without a byte order mark:
  // C3 A4 becomes E4 and E2 82 AC becomes 80. A lone E4 is not valid UTF-8, so that text stays as
  // it is.
  EXPECT_EQ(ParseOk("\xEF\xBB\xBF" + kCsvHeader + "1;Geb\xC3\xA4ude" + row).immos[0].name, "Geb\xE4ude");
  EXPECT_EQ(ParseOk(kCsvHeader + "1;Geb\xC3\xA4ude \xE2\x82\xAC" + row).immos[0].name, "Geb\xE4ude \x80");
  EXPECT_EQ(ParseOk(kCsvHeader + "1;Geb\xE4ude \x80" + row).immos[0].name, "Geb\xE4ude \x80");
  EXPECT_EQ(ParseOk("\xEF\xBB\xBF" + kCsvHeader + "1;Haus" + row).immos[0].name, "Haus");
  // The arrow is valid UTF-8 but has no place in Windows-1252, so its row is refused. The 39 bytes
  // reach up to the closing quote, with three of them for the arrow.
  EXPECT_EQ(FailureOf(kCsvHeader + "1;A" + row + "2;\xE2\x86\x92 Pfeil" + row).substr(0, 39),
            "Fehler in Zeile 3: der Name \"\xE2\x86\x92 Pfeil\"");
}

// Whatever bytes the names of a layout hold, its list reads back to the same names: the
// names of the layout the list replaces tell the export's Windows-1252 from a
// spreadsheet's UTF-8, also where the export's bytes happen to be valid UTF-8.
TEST(ImmoList, ExportedListsReadBackToTheSameNames) {
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    // Every other round the names are made of ASCII and of the UTF-8 forms of Windows-1252
    // letters only, so that the whole list is valid UTF-8; the others mix in any byte.
    const bool validUtf8 = round % 2 == 0;
    AnlageDoc d;
    for (uint16_t id = 1; id <= 6; ++id) {
      std::string name;
      const uint32_t length = random() % 10;
      for (uint32_t k = 0; k < length; ++k) {
        if (random() % 3 == 0)
          name += Cp1252ToUtf8(std::string(1, static_cast<char>(0x80 + random() % 0x80)));
        else
          name.push_back(static_cast<char>(1 + random() % (validUtf8 ? 127 : 255)));
      }
      d.immos.push_back(test::MakeImmo(id, name, {id * 100, -id, 0}));
    }
    for (const char separator : {';', '\t'}) {
      const std::string text = FormatImmoList(d, separator);
      const ImmoList list = ParseOk(text, d);
      ASSERT_EQ(list.immos.size(), d.immos.size()) << testing::PrintToString(text);
      for (size_t i = 0; i < d.immos.size(); ++i)
        ASSERT_EQ(list.immos[i].name, d.immos[i].name) << testing::PrintToString(text);
    }
  }
  // The two faults of taking any valid UTF-8 for UTF-8: "Ã—" came back as "×", and "â†’"
  // (the UTF-8 form of "→", which Windows-1252 lacks) was refused after its own export.
  for (const char* name : {"\xC3\x97", "Geb\xC3\xA4ude \xE2\x86\x92"}) {
    AnlageDoc d;
    d.immos = {test::MakeImmo(1, name, {0, 0, 0})};
    const ImmoList list = ParseOk(FormatImmoList(d, ';'), d);
    ASSERT_EQ(list.immos.size(), 1u);
    EXPECT_EQ(list.immos[0].name, name);
  }
  // Replacing a layout that does not hold the name, the same bytes are a spreadsheet's UTF-8.
  AnlageDoc other;
  other.immos = {test::MakeImmo(1, "\xC3\x97", {0, 0, 0})};
  EXPECT_EQ(ParseOk(FormatImmoList(other, ';')).immos[0].name, "\xD7");
}

TEST(ImmoList, UnchangedHeadingsKeepTheirExactDirection) {
  AnlageDoc d;
  // The heading of (0.6, 0.8) is about 53.1301 degrees and is written as 53,13. The first row
  // below also moves its model in X, which must not cost it the stored direction.
  d.immos = {test::MakeImmo(1, "A", {0, 0, 0}, {0.6f, 0.8f, 0.01f}),
             test::MakeImmo(2, "B", {0, 0, 0}, {0.6f, 0.8f, 0})};
  d.immos.push_back(test::MakeImmo(3, "C", {0, 0, 0}, {0.6f, 0.8f, 0}));
  // Row 4 takes id 3 as a new Nr: it is not the model that had id 3.
  ImmoList list =
      ParseOk(kCsvHeader + "1;A;1;0;0;53,13;0;0\n2;B;0;0;0;53,14;0;0\n4;C;0;0;0;53,13;0;0\n0;D;0;0;0;53,13;0;0\n");
  // KeepUnchangedDirections changes the list in place, so this copy preserves the directions as
  // computed from the text.
  const ImmoList plain = list;
  KeepUnchangedDirections(d, list);
  EXPECT_EQ(list.immos[0].dir, d.immos[0].dir);      // same heading text: the stored bits stay
  EXPECT_EQ(list.immos[1].dir, plain.immos[1].dir);  // heading changed
  EXPECT_EQ(list.immos[2].dir, plain.immos[2].dir);  // no model with that id
  // Gives the first check its meaning: the direction computed from 53,13 differs from the stored
  // one, so the equality above must come from KeepUnchangedDirections.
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
