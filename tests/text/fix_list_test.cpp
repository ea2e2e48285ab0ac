#include "text/fix_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace lumo {
namespace {

const std::string kHeader = "-1,-1,-1,-1,-1,-1\r\nbefore,after\r\n";

std::string Applied(const FixList& list, std::string text) {
  list.Apply(reinterpret_cast<unsigned char*>(text.data()), text.size());
  return text;
}

FixList Parsed(const std::string& body, int codePage = kCodePageGbk) {
  FixList list;
  EXPECT_TRUE(list.Parse(kHeader + body, codePage));
  return list;
}

// GBK characters: 啊 (B0 A1), 阿 (B0 A2), 埃 (B0 A3), 挨 (B0 A4).
const std::string kA = "\xB0\xA1", kB = "\xB0\xA2", kC = "\xB0\xA3", kD = "\xB0\xA4";

TEST(FixListTest, ReplacesPhrasesLeftToRight) {
  FixList list = Parsed(kA + kB + "," + kC + kD + "\r\n" + kC + "," + kD + "\r\n");
  struct Case {
    std::string in, out;
  } cases[] = {
      {kA + kB, kC + kD},
      {"x" + kA + kB + "y" + kC, "x" + kC + kD + "y" + kD},
      {kA, kA},  // the text ends before the phrase does
      {kB + kA + kB + kA, kB + kC + kD + kA},
      {"abc", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(Applied(list, c.in), c.out) << c.in;
}

TEST(FixListTest, FirstListedPairWinsOverALongerOneWithTheSameBeginning) {
  FixList shortFirst = Parsed(kA + "," + kD + "\n" + kA + kB + "," + kC + kC + "\n");
  EXPECT_EQ(Applied(shortFirst, kA + kB), kD + kB);
  FixList longFirst = Parsed(kA + kB + "," + kC + kC + "\n" + kA + "," + kD + "\n");
  EXPECT_EQ(Applied(longFirst, kA + kB), kC + kC);
}

TEST(FixListTest, MatchesOnlyAtCharacterBoundaries) {
  // "\xA1\xB0" is the tail of 啊 plus the head of the next character.
  FixList list = Parsed("\xA1\xB0,xx\n");
  EXPECT_EQ(Applied(list, kA + kB), kA + kB);
}

TEST(FixListTest, ParsesLikeTheListFormat) {
  // LF-only lines, CR inside the before-text, a repeated before-text (the
  // first line's after-text stays), an after-text longer than its before
  // (left out), and an ASCII pair, which the pass never applies: it looks
  // for phrases at double-byte characters only.
  FixList list =
      Parsed(kA + "\r," + kB + "\n" + kA + "," + kC + "\n" + kD + "," + kD + kD + "\nab,cd\n");
  EXPECT_EQ(list.Lookup(kA), kB);
  EXPECT_EQ(list.Lookup(kD), "");
  EXPECT_EQ(list.Lookup("ab"), "cd");
  EXPECT_EQ(list.size(), 3u);  // kA twice, "ab"
  EXPECT_EQ(Applied(list, "xab" + kA), "xab" + kB);
}

TEST(FixListTest, ShorterAfterTextLeavesTheRestOfTheBeforeText) {
  FixList list = Parsed(kA + kB + kC + "," + kD + kD + "\n");
  EXPECT_EQ(Applied(list, kA + kB + kC + "!"), kD + kD + kC + "!");
}

TEST(FixListTest, FewerThanTwoLinesKeepsTheList) {
  FixList list = Parsed(kA + "," + kB + "\n");
  EXPECT_FALSE(list.Parse("-1,-1,-1,-1,-1,-1\r\n", kCodePageGbk));
  EXPECT_FALSE(list.Parse("", kCodePageGbk));
  EXPECT_EQ(list.Lookup(kA), kB);
  EXPECT_TRUE(list.Parse(kHeader, kCodePageGbk));  // two lines: an empty list
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Applied(list, kA), kA);
}

TEST(FixListTest, StopsAtTheFirstNul) {
  FixList list = Parsed(kA + "," + kB + std::string("\n\0", 2) + kC + "," + kD + "\n");
  EXPECT_EQ(list.Lookup(kA), kB);
  EXPECT_EQ(list.Lookup(kC), "");
}

}  // namespace
}  // namespace lumo
