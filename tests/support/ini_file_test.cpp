#include "support/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using Entry = std::pair<std::string, std::optional<std::string>>;

std::vector<Entry> EntriesOf(const IniFile& ini) {
  std::vector<Entry> out;
  for (const IniFile::Entry& e : ini.entries()) out.emplace_back(e.key, e.value);
  return out;
}

std::vector<Entry> Parse(std::string_view text, std::optional<std::string_view> startLine = std::nullopt) {
  IniFile ini;
  ini.LoadText(text, startLine);
  return EntriesOf(ini);
}

Entry Section(const char* name) { return {name, std::nullopt}; }
Entry Pair(const char* key, std::string value) { return {key, std::move(value)}; }

TEST(IniFileTest, StartLineSkipsEverythingBeforeIt) {
  IniFile ini;
  ini.LoadText("x=1\n[Ubek]\nZusLen=12\n", "[Ubek]");
  EXPECT_EQ(EntriesOf(ini), (std::vector<Entry>{Section("Ubek"), Pair("ZusLen", "12")}));
  EXPECT_EQ(ini.GetInt("Ubek", "ZusLen", 0), 12);
  EXPECT_EQ(ini.GetInt("Ubek", "x", 7), 7);

  // Compared after the trailing blanks are gone, ignoring case.
  EXPECT_EQ(Parse("a=1\r\n[UBEK] \t\r\nb=2\r\n", "[Ubek]"), (std::vector<Entry>{Section("UBEK"), Pair("b", "2")}));
  EXPECT_TRUE(Parse("a=1\n[Ubek]x\n", "[Ubek]").empty());
}

TEST(IniFileTest, LineForms) {
  EXPECT_EQ(Parse("[Abc]Rest\n"
                  "[Abc\n"
                  "[\n"
                  "just words\n"
                  " k = v \t\n"
                  "a=b=c\n"
                  "=leer\n"
                  "\n"
                  "[a]b]\n"),
            (std::vector<Entry>{Section("Abc"), Pair(" k ", " v"), Pair("a", "b=c"), Pair("", "leer"), Section("a")}));
}

TEST(IniFileTest, EmptyBracketsEndTheReading) {
  EXPECT_EQ(Parse("[S]\na=1\n[]\nb=2\n[T]\n"), (std::vector<Entry>{Section("S"), Pair("a", "1")}));
  EXPECT_EQ(Parse("[]rest\nb=2\n"), std::vector<Entry>{});
}

TEST(IniFileTest, BackslashContinuesTheValue) {
  // The whole next line is appended, leading blanks included.
  EXPECT_EQ(Parse("Name=Gleis\\\n  mit Fahrdraht\n"), (std::vector<Entry>{Pair("Name", "Gleis  mit Fahrdraht")}));
  EXPECT_EQ(Parse("A=1\\\n2\\\n3\nB=4\n"), (std::vector<Entry>{Pair("A", "123"), Pair("B", "4")}));
  // An empty line only removes the backslash; the next line stands on its own.
  EXPECT_EQ(Parse("A=x\\\n   \nB=y\n"), (std::vector<Entry>{Pair("A", "x"), Pair("B", "y")}));
  // A continued line is not parsed, not even "[]".
  EXPECT_EQ(Parse("A=x\\\n[]\nB=1\n"), (std::vector<Entry>{Pair("A", "x[]"), Pair("B", "1")}));
  // A section header does not continue.
  EXPECT_EQ(Parse("[S\\]\nb=1\n"), (std::vector<Entry>{Section("S\\"), Pair("b", "1")}));
  EXPECT_EQ(Parse("A=\\\nv\n"), (std::vector<Entry>{Pair("A", "v")}));
}

TEST(IniFileTest, LongLinesArriveInPiecesOf1023) {
  const std::string x1021(1021, 'x');
  EXPECT_EQ(Parse("A=" + x1021 + "B=2\n"), (std::vector<Entry>{Pair("A", x1021), Pair("B", "2")}));
  // A piece without "=" is ignored.
  EXPECT_EQ(Parse("A=" + x1021 + "yyyy\nC=3"), (std::vector<Entry>{Pair("A", x1021), Pair("C", "3")}));
  // A line of exactly 1023 characters leaves its line end as an empty piece, which ends
  // the continuation; the next line then has no "=" and is ignored.
  const std::string x1020(1020, 'x');
  const std::vector<Entry> expected{Pair("A", x1020)};
  EXPECT_EQ(Parse("A=" + x1020 + "\\\n  mehr\n"), expected);
  // A CR LF pair counts as one line end, as in a text stream: 1022 characters and their
  // line end make one piece.
  const std::string x1019(1019, 'x');
  EXPECT_EQ(Parse("A=" + x1019 + "\\\r\n  mehr\r\n"), (std::vector<Entry>{Pair("A", x1019 + "  mehr")}));
}

// A file is read in chunks; pieces and CR LF pairs that straddle a chunk boundary read as
// from the whole text, and a sheet of one huge line still finds what follows it.
TEST(IniFileTest, FileReadInChunksGivesTheEntriesOfTheWholeText) {
  test::TempDir dir;
  const std::string longLine(3 << 20, 'x');
  const std::string texts[] = {
      longLine + "\n[Ubek]\nZusLen=12\n",
      std::string(65535, 'y') + "\r\nA=1\\\r\n\r\nB=2\r",
      std::string(65534, 'y') + "\nA=" + std::string(70000, 'z') + "\r\r\nC=3\r",
      "A=1\r\n[]\r\nB=2\n",
  };
  for (const std::string& text : texts) {
    test::WriteBytes(dir / "blatt.txt", std::vector<uint8_t>(text.begin(), text.end()));
    IniFile fromFile;
    fromFile.Load(dir / "blatt.txt");
    EXPECT_EQ(EntriesOf(fromFile), Parse(text)) << text.size();
  }
  IniFile sheet;
  sheet.Load(dir / "blatt.txt");
  test::WriteBytes(dir / "blatt.txt", std::vector<uint8_t>(texts[0].begin(), texts[0].end()));
  sheet.Load(dir / "blatt.txt", nullptr, "[Ubek]");
  EXPECT_EQ(sheet.GetInt("Ubek", "ZusLen", 0), 12);
}

TEST(IniFileTest, GetSearchesOnlyTheFirstSectionOfAName) {
  IniFile ini;
  ini.LoadText("[Kopf]\nS=0\na=0\n[S]\na=1\n[T]\nb=2\n[s]\nc=3\n[Leer]");
  EXPECT_EQ(ini.Get("s", "A"), "1");
  EXPECT_EQ(ini.Get("S", "c"), std::nullopt);
  EXPECT_EQ(ini.Get("T", "a"), std::nullopt);
  EXPECT_EQ(ini.Get("T", "B"), "2");
  EXPECT_EQ(ini.Get("Leer", "a"), std::nullopt);
  EXPECT_EQ(ini.Get("Fehlt", "a"), std::nullopt);
  EXPECT_EQ(ini.Get("Kopf", "S"), "0");
}

TEST(IniFileTest, GetIntReadsLikeAtoi) {
  IniFile ini;
  ini.LoadText("[G]\na= 12abc\nb=-5\nc=abc\nd=\n");
  EXPECT_EQ(ini.GetInt("G", "a", 99), 12);
  EXPECT_EQ(ini.GetInt("G", "b", 99), -5);
  EXPECT_EQ(ini.GetInt("G", "c", 99), 0);
  EXPECT_EQ(ini.GetInt("G", "d", 99), 0);
  EXPECT_EQ(ini.GetInt("G", "e", 99), 99);
}

TEST(IniFileTest, LoadReadsAFileAndAddsToTheEntries) {
  test::TempDir dir;
  const std::string text = "[Gleis]\r\nName=Gleis\\\r\n  mit Fahrdraht\r\n";
  test::WriteBytes(dir / "gleis3.ini", std::vector<uint8_t>(text.begin(), text.end()));
  test::RecordingMessages messages;
  IniFile ini;
  ini.Load(dir / "gleis3.ini", &messages);
  EXPECT_EQ(ini.Get("gleis", "name"), "Gleis  mit Fahrdraht");
  ini.Load(dir / "gleis3.ini", &messages, "[Gleis]");
  EXPECT_EQ(ini.entries().size(), 4u);
  EXPECT_TRUE(messages.all.empty());
  ini.Clear();
  EXPECT_TRUE(ini.entries().empty());
}

TEST(IniFileTest, MissingFileIsReportedOnlyWhenAsked) {
  test::TempDir dir;
  const std::filesystem::path missing = dir / "fehlt.txt";
  IniFile ini;
  ini.Load(missing);
  test::RecordingMessages messages;
  ini.Load(missing, &messages);
  ini.Load(dir.path(), &messages);  // a folder is no file
  const std::u8string name = missing.u8string();
  ASSERT_EQ(messages.Warnings().size(), 2u);
  EXPECT_EQ(messages.Warnings()[0], "Can't open " + std::string(name.begin(), name.end()) + "!\n");
  EXPECT_TRUE(ini.entries().empty());
}

}  // namespace
}  // namespace nahtstein
