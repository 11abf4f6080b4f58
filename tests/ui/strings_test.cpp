#include "ui/strings.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace vendrax {
namespace {

TEST(Strings, PadRight) {
  EXPECT_EQ(padRight("", 3), "   ");
  EXPECT_EQ(padRight("abc", 3), "abc");
  EXPECT_EQ(padRight("ab", 5), "ab   ");
}

// Blanks and tabs go at both ends, nothing inside and no other byte.
TEST(Strings, TrimTakesBlanksAndTabsAtBothEnds) {
  EXPECT_EQ(trim(" \t a b\t "), "a b");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim("\r x \n"), "\r x \n");
}

TEST(Strings, LowerCaseKnowsUmlautsOnly) {
  EXPECT_EQ(lowerCase("ÄÖÜ AZ ß 1.,"_cp), "äöü az ß 1.,"_cp);
  EXPECT_EQ(lowerCase("É"_cp), "É"_cp);
}

TEST(Strings, SkipChars) {
  int pos = 1;
  EXPECT_EQ(skipChars(pos, "   x", " "), 4);
  EXPECT_EQ(pos, 4);
  pos = 1;
  EXPECT_EQ(skipChars(pos, "   ", " "), 0);
  EXPECT_EQ(pos, 3);
  pos = 2;
  EXPECT_EQ(skipChars(pos, "ab", " "), 2);
}

TEST(Strings, WordStarts) {
  const std::string text = "Hans Meier GmbH";
  struct Case {
    int pos, next, prev;
  };
  for (auto c : {Case{2, 6, 0}, Case{12, 0, 6}, Case{13, 0, 6}, Case{6, 12, 0}, Case{11, 12, 6},
                 Case{1, 6, 0}}) {
    EXPECT_EQ(nextWordStart(text, c.pos), c.next) << "next from " << c.pos;
    EXPECT_EQ(prevWordStart(text, c.pos), c.prev) << "prev from " << c.pos;
  }
  // Separators other than the blank, and a position after the end.
  EXPECT_EQ(nextWordStart("a,b", 1), 3);
  EXPECT_EQ(prevWordStart("ab cd", 6), 4);  // after the end: the last word
}

TEST(Strings, InsertChars) {
  EXPECT_EQ(insertChars("abcd  ", "XY", 2, true), "aXYbcd");
  EXPECT_EQ(insertChars("abcd", "XY", 2, false), "aXYbcd");
  EXPECT_EQ(insertChars("ab", "X", 3, false), "abX");
}

}  // namespace
}  // namespace vendrax
