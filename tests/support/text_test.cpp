#include "support/text.h"

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

TEST(TextTest, AsciiCaseRulesLeaveOtherBytesAlone) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase("Nahtstein0", "nAHTSTEIN0"));
  EXPECT_TRUE(EqualsIgnoreAsciiCase("LOK.dll", "lok.DLL"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("Lok", "Lok "));
  EXPECT_FALSE(EqualsIgnoreAsciiCase("\xE4", "\xC4"));  // Windows-1252 "ä", "Ä"
  EXPECT_FALSE(EqualsIgnoreAsciiCase("@", "`"));        // 0x40 and 0x60 are no letters
  EXPECT_FALSE(EqualsIgnoreAsciiCase("[", "{"));
  // The order of the lowered copies, bytes above 0x7F after the ASCII ones.
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"Abc", "abd"}, {"ab", "ABC"}, {"Z", "\xE4"}, {"_", "a"}, {"A", "_"}, {"", "a"}, {"abc", "ABC"}})
    EXPECT_EQ(LessIgnoreAsciiCase(a, b), AsciiLowerCopy(a) < AsciiLowerCopy(b)) << a << " " << b;
  EXPECT_EQ(AsciiLowerCopy("Prellbock\xC4Z"), "prellbock\xC4z");
  EXPECT_EQ(AsciiLower('Q'), 'q');
  EXPECT_EQ(AsciiLower('\xC4'), '\xC4');
  EXPECT_TRUE(StartsWithIgnoreAsciiCase("..\\BRUECKEN\\x.mod", "..\\Bruecken"));
  EXPECT_FALSE(StartsWithIgnoreAsciiCase("..\\Brueck", "..\\Bruecken"));
  EXPECT_TRUE(StartsWithIgnoreAsciiCase("abc", ""));
}

TEST(TextTest, HashAgreesWithTheComparison) {
  const AsciiCaseInsensitiveHash hash;
  EXPECT_EQ(hash("Gleis\xE4"), hash("gLEIS\xE4"));
  EXPECT_TRUE(AsciiCaseInsensitiveEqual()("Gleis", "GLEIS"));
}

TEST(TextTest, EveryCp1252ByteStringRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  // Every byte converts on its own, so the text is longer than its ASCII half.
  EXPECT_GT(utf8.size(), all.size());
}

TEST(TextTest, KnownCharacters) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  };
  const Case cases[] = {
      {"\xE4", "ä"},
      {"\xC4", "Ä"},
      {"\xDF", "ß"},
      {"\x80", "€"},
      {"\x8A", "Š"},
      {"\x9F", "Ÿ"},
      {"\x81", "\xC2\x81"},
      {"\x9D", "\xC2\x9D"},  // undefined bytes: C1 controls
      {"Datenbl\xE4tter", "Datenblätter"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(TextTest, InvalidOrUnrepresentableUtf8GivesNone) {
  const char* bad[] = {
      "\xC3",              // cut off
      "a\xC3(",            // continuation missing
      "\x80",              // stray continuation byte
      "\xC3\xA4\xE2\x82",  // valid, then cut off
      "\xC0\xA4",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF8\x88\x80\x80\x80",
      "\xFF",
      "Ā",                 // U+0100
      "€uro ₭",            // U+20AD
      "\xF0\x9F\x98\x80",  // U+1F600
      "\xC2\x80",          // U+0080 is not the euro sign
  };
  for (const char* text : bad) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_EQ(Utf8ToCp1252(text), std::nullopt);
  }
}

TEST(ShownNameTest, EscapesControlCharactersAndConvertsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"Haus", "Haus"},
      {"..\\Bruecken\\B", "..\\Bruecken\\B"},
      {"\x1B]0;Titel\x07\x1B[2J", "\\x1B]0;Titel\\x07\\x1B[2J"},
      {std::string("a\0b\n\r\t\x7F", 7), "a\\x00b\\x0A\\x0D\\x09\\x7F"},
      {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},  // they convert to C1 controls
      {"Geb\xE4ude \x80", "Geb\xC3\xA4ude \xE2\x82\xAC"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(ShownName(name), shown) << name;
}

TEST(ShownPathTest, EscapesControlCharactersLikeNamesAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\UBEK\\Anlagen\\Gr\xC3\xB6\xC3\x9F"
       "e.anl",
       "C:\\UBEK\\Anlagen\\Gr\xC3\xB6\xC3\x9F"
       "e.anl"},
      {"/tmp/\x1B]0;Titel\x07\x1B[2J.anl", "/tmp/\\x1B]0;Titel\\x07\\x1B[2J.anl"},
      {std::string("a\0b\n\r\t\x7F", 7), "a\\x00b\\x0A\\x0D\\x09\\x7F"},
      {"\xC2\x9B"
       "2J \xC2\x80\xC2\x9F \xC2\xA0",
       "\\x9B"
       "2J \\x80\\x9F \xC2\xA0"},                // C1 controls; a no-break space stays
      {"\xE2\x82\xAC\xC2", "\xE2\x82\xAC\xC2"},  // a cut sequence stays
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(ShownPath(path), shown) << path;
}

}  // namespace
}  // namespace nahtstein
