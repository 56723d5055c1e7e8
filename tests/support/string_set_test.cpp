/*
 * Checks a set of strings that ignores ASCII case but keeps the spelling it was given. Many checks
 * compare addresses, because callers may hold references to stored strings while the set grows.
 */
#include "support/string_set.h"

#include <gtest/gtest.h>

namespace nahtstein {
namespace {

TEST(StringSetTest, InternReturnsTheFirstStoredSpelling) {
  StringSet set;
  const std::string& first = set.Intern("Prellbock1");
  EXPECT_EQ(&set.Intern("PRELLBOCK1"), &first);
  EXPECT_EQ(set.Intern("prellbock1"), "Prellbock1");
  EXPECT_EQ(set.size(), 1u);
  EXPECT_TRUE(set.Contains("pRELLBOCK1"));
  // Only ASCII letters fold: Windows-1252 "ä" (E4) and "Ä" (C4) differ.
  set.Intern("\xE4");
  EXPECT_FALSE(set.Contains("\xC4"));
  EXPECT_FALSE(set.Contains("Prellbock"));
}

TEST(StringSetTest, AddKeepsDuplicatesAndInternFindsTheFirst) {
  StringSet set;
  set.Add("Haus");
  set.Add("HAUS");
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[1], "HAUS");
  // Two entries match here; the lookup must settle on the earlier one and add nothing.
  EXPECT_EQ(&set.Intern("haus"), &set[0]);
  EXPECT_EQ(set.size(), 2u);
}

TEST(StringSetTest, ReferencesStayValidWhileTheSetGrows) {
  StringSet set;
  const std::string& first = set.Intern("a");
  // So many additions would move the strings of a plain growing array and leave first dangling.
  for (int i = 0; i < 10000; ++i) set.Intern("name" + std::to_string(i));
  EXPECT_EQ(first, "a");
  EXPECT_EQ(&set.Intern("A"), &first);
  EXPECT_TRUE(set.Contains("NAME9999"));
}

TEST(StringSetTest, CopiesAreIndependent) {
  StringSet copy;
  {
    StringSet set;
    set.Add("Bahnhof");
    copy = set;
    StringSet second(set);
    EXPECT_TRUE(second.Contains("BAHNHOF"));
  }
  // The original is gone; the copy must not look into its strings.
  EXPECT_TRUE(copy.Contains("bahnhof"));
  // Equal text is not enough: the address shows that the lookup leads to the copy's own string.
  EXPECT_EQ(&copy.Intern("BAHNHOF"), &copy[0]);
  StringSet moved(std::move(copy));
  EXPECT_TRUE(moved.Contains("Bahnhof"));
}

}  // namespace
}  // namespace nahtstein
