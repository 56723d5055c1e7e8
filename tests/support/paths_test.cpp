/*
 * Checks the splitting of backslash-separated paths and the unquoting of typed ones against tables
 * of literal paths. One table row feeds all five splitting functions, so their answers for a path
 * have to agree with each other.
 */
#include "support/paths.h"

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

struct PathCase {
  const char* path;
  const char* baseName;
  // Held without its dot, so it is empty both for "Name." and for a name with no dot; only
  // stripped tells the two apart, as it loses the dot of "Name.".
  const char* extension;
  // Keeps the directory, unlike baseName.
  const char* stripped;
  const char* fileName;
};

TEST(PathsTest, SplitsFileNamesAtTheLastBackslashAndDot) {
  const PathCase cases[] = {
      {"C:\\Modelle\\Haus.alt.mod", "Haus.alt", "mod", "C:\\Modelle\\Haus.alt", "Haus.alt.mod"},
      // A dot in a directory name is no extension.
      {"C:\\a.b\\Zug", "Zug", "", "C:\\a.b\\Zug", "Zug"},
      {"C:\\x.y\\datei", "datei", "", "C:\\x.y\\datei", "datei"},
      {"Lok.DLL", "Lok", "DLL", "Lok", "Lok.DLL"},
      {"..\\Bruecken\\_Marker01.mod", "_Marker01", "mod", "..\\Bruecken\\_Marker01", "_Marker01.mod"},
      // The slash does not separate directories.
      {"Ordner.neu/Datei", "Ordner", "neu/Datei", "Ordner", "Ordner.neu/Datei"},
      {"Name.", "Name", "", "Name", "Name."},
      {".hidden", "", "hidden", "", ".hidden"},
      {"C:\\Ordner\\", "", "", "C:\\Ordner\\", ""},
      {"", "", "", "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BaseName(c.path), c.baseName);
    EXPECT_EQ(ExtensionOf(c.path), c.extension);
    EXPECT_EQ(StripExtension(c.path), c.stripped);
    EXPECT_EQ(FileNamePart(c.path), c.fileName);
    EXPECT_EQ(FileNameCopy(c.path), c.fileName);
  }
}

TEST(PathsTest, FileNamePartViewsIntoTheInput) {
  const std::string path = "C:\\Anlagen\\Test.anl";
  const std::string_view part = FileNamePart(path);
  // Comparing addresses proves that nothing was copied, which equal text would not: "C:\" takes 3
  // characters and "Anlagen\" 8, so the name starts at 11.
  EXPECT_EQ(part.data(), path.data() + 11);
}

TEST(PathsTest, QuotesAroundATypedPathAreDropped) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\Anlagen\\Große Anlage.anl\"", "C:\\Anlagen\\Große Anlage.anl"},
      {"  \"/tmp/a b.anl\"\t", "/tmp/a b.anl"},
      {"C:\\Anlagen\\a.anl", "C:\\Anlagen\\a.anl"},
      {" a.anl ", " a.anl "},    // blanks without quotes stay: the name may hold them
      {"\"a.anl", "\"a.anl"},    // one quote is no pair
      {"\"a\"b\"", "\"a\"b\""},  // a quote inside: not a quoted path
      {"\"\"", ""},
      {"", ""},
  };
  // Blanks outside the quotes go only together with a complete pair.
  for (const auto& [typed, path] : cases) EXPECT_EQ(UnquotedPath(typed), path) << typed;
}

}  // namespace
}  // namespace nahtstein
