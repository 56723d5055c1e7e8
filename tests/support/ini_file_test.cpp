#include "support/ini_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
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
  // As long as a file may be: many chunks.
  const std::string longLine(kMaxHostTextFileSize - 100, 'x');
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
  IniFile ini;
  EXPECT_EQ(ini.Load(dir / "gleis3.ini"), HostTextRead::kRead);
  EXPECT_EQ(ini.Get("gleis", "name"), "Gleis  mit Fahrdraht");
  EXPECT_EQ(ini.Load(dir / "gleis3.ini", nullptr, "[Gleis]"), HostTextRead::kRead);
  EXPECT_EQ(ini.entries().size(), 4u);
  ini.Clear();
  EXPECT_TRUE(ini.entries().empty());
}

// A file that cannot be opened adds nothing and says why; the words are the pages'.
TEST(IniFileTest, AFileThatCannotBeOpenedSaysWhy) {
  test::TempDir dir;
  IniFile ini;
  const struct {
    std::filesystem::path path;
    OpenFault why;
  } cases[] = {{dir / "fehlt.txt", OpenFault::kNotFound}, {dir.path(), OpenFault::kFolder}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    OpenFailure why;
    EXPECT_EQ(ini.Load(c.path, &why), HostTextRead::kCantOpen);
    EXPECT_EQ(why.fault, c.why);
    EXPECT_EQ(ini.Load(c.path), HostTextRead::kCantOpen);
  }
  EXPECT_TRUE(ini.entries().empty());
}

// The reader that keeps one value gives what the whole entry list gives, for every
// section and key, in texts of every line form mixed at random.
TEST(IniFileTest, OneValueReadGivesWhatTheEntriesGive) {
  const std::string forms[] = {"[S]",    "[s]x",   "[T]",       "[U",       "[]",  "a=1",  "A=2\\",   "b=x\\\\",
                               "",       "  mehr", "\\",        "\\\\",     "=",   "k=v",  "K=\\",    "junk",
                               "a=3 \t", "[Ubek]", "ZusLen=12", "b=\\\\\\", "   ", "[t] ", "k=w\\\r", "a"};
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> pick(0, std::size(forms) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = 1 + round % 14;
    for (int k = 0; k < lines; ++k) text += forms[pick(random)] + (k % 3 == 0 ? "\r\n" : "\n");
    const std::optional<std::string_view> start =
        round % 5 == 0 ? std::optional<std::string_view>("[Ubek]") : std::nullopt;
    IniFile all;
    all.LoadText(text, start);
    for (const char* section : {"S", "T", "U", "Ubek", "x"})
      for (const char* key : {"a", "b", "k", "ZusLen", ""})
        ASSERT_EQ(FindIniValue(text, section, key, start), all.Get(section, key))
            << testing::PrintToString(text) << " " << section << " " << key;
  }
}

// A host text file is a few kilobytes; one beyond the limit is refused at once, with a
// message naming the limit, and never read into memory.
TEST(IniFileTest, FilesBeyondTheLimitAreRefused) {
  test::TempDir dir;
  const std::filesystem::path sheet = dir / "blatt.txt";
  const std::string head = "[Ubek]\nZusLen=12\n";
  std::string fits = head + std::string(kMaxHostTextFileSize - head.size(), 'x');
  test::WriteBytes(sheet, std::vector<uint8_t>(fits.begin(), fits.end()));
  test::RecordingMessages msgs;
  IniReadOptions options{"[Ubek]", &msgs, false};
  EXPECT_EQ(ReadIniValue(sheet, "Ubek", "ZusLen", options), "12");
  EXPECT_TRUE(msgs.all.empty());

  const std::string tooLarge = "Die Datei " + sheet.string() + " ist größer als 1 MB und wird nicht gelesen.\n";
  fits.push_back('x');
  test::WriteBytes(sheet, std::vector<uint8_t>(fits.begin(), fits.end()));
  EXPECT_EQ(ReadIniValue(sheet, "Ubek", "ZusLen", options), std::nullopt);
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{tooLarge});
  IniFile ini;
  EXPECT_EQ(ini.Load(sheet), HostTextRead::kTooLarge);
  EXPECT_TRUE(ini.entries().empty());
  EXPECT_EQ(msgs.Warnings().size(), 1u);

  // 300 MB (a sparse file): refused as fast as a small one.
  std::filesystem::resize_file(sheet, 300u << 20);
  msgs.clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadIniValue(sheet, "Ubek", "ZusLen", options), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{tooLarge});

  // Without messages nothing is said; a missing file only when asked.
  EXPECT_EQ(ReadIniValue(sheet, "Ubek", "ZusLen"), std::nullopt);
  msgs.clear();
  EXPECT_EQ(ReadIniValue(dir / "fehlt.txt", "Ubek", "ZusLen", options), std::nullopt);
  EXPECT_TRUE(msgs.all.empty());
  options.reportMissing = true;
  EXPECT_EQ(ReadIniValue(dir / "fehlt.txt", "Ubek", "ZusLen", options), std::nullopt);
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{"Can't open " + (dir / "fehlt.txt").string() + "!\n"});
}

}  // namespace
}  // namespace nahtstein
