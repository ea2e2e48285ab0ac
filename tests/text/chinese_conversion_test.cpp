/*
 * Converts text between GBK and Big5 and checks both the character tables and the phrase fixes
 * that correct them. The tables are shared state filled by LoadConversionTables, so the fixture
 * loads the full set before each test, and a test may then free them or load a reduced set.
 * Literals are UTF-8: Encode brings them into the source code page, ToBig5 or ToGbk converts, and
 * Decode brings the result back for comparison. The loading tests pass their own resource finder
 * and collect the messages shown.
 */
#include "text/chinese_conversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "resources/embedded.h"
#include "support/test_support.h"
#include "text_support.h"

namespace lumo {
namespace {

using test::Decode;
using test::Encode;

// The converter works in place, so the argument is taken by value and the caller's text stays as
// it was.
std::string ToBig5(std::string gbk) {
  GbkToBig5(gbk);
  return gbk;
}

std::string ToGbk(std::string big5) {
  Big5ToGbk(big5);
  return big5;
}

class ChineseConversionTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on tables that
  // failed to load.
  void SetUp() override { ASSERT_TRUE(LoadConversionTables()); }
  void TearDown() override { SetMessageBoxHandler(nullptr); }
};

TEST_F(ChineseConversionTest, ConvertsCharactersBothWays) {
  struct Case {
    std::string gbk, big5;
  } cases[] = {
      {"\xC7\xBF", "\xB1\x6A"},        // 强 <-> 強
      {"abc 123\r\n", "abc 123\r\n"},  // ASCII untouched
      {"[00:12.34]\xC7\xBF", "[00:12.34]\xB1\x6A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToBig5(c.gbk), c.big5);
    EXPECT_EQ(ToGbk(c.big5), c.gbk);
  }
}

// Three bytes are one whole character and a lead byte without its trail; the lone byte is kept and
// the length stays 3.
TEST_F(ChineseConversionTest, KeepsALoneLeadByteAtTheEnd) {
  EXPECT_EQ(ToBig5("\xC7\xBF\xC7"), "\xB1\x6A\xC7");
  EXPECT_EQ(ToGbk("\xB1\x6A\xB1"), "\xC7\xBF\xB1");
}

TEST_F(ChineseConversionTest, StopsAtTheMaximumLengthAndAtNul) {
  char text[] = "\xC7\xBF\xC7\xBF\xC7\xBF";
  GbkToBig5(text, 3);  // the second character is cut by the limit: untouched
  EXPECT_EQ(std::string(text), "\xB1\x6A\xC7\xBF\xC7\xBF");
  // The explicit length 5 is needed, as the literal would otherwise end at its NUL. Conversion
  // stops at index 2 and the character behind it keeps its GBK bytes.
  std::string withNul("\xC7\xBF\0\xC7\xBF", 5);
  GbkToBig5(withNul);
  EXPECT_EQ(withNul, std::string("\xB1\x6A\0\xC7\xBF", 5));
}

TEST_F(ChineseConversionTest, StepsOverBig5UserDefinedCharactersWhole) {
  // 0x8E 0xA1 is outside the table (user-defined); its trail byte must not
  // be taken as the lead of 0xA1 0xB1 6A.
  EXPECT_EQ(ToGbk("\x8E\xA1\xB1\x6A"), "\x8E\xA1\xC7\xBF");
}

// One simplified character can stand for several traditional ones: 发 is 髮 in 头发 but 發 in 出发. The
// way back must give the simplified phrase again.
TEST_F(ChineseConversionTest, PhraseFixesPickTheRightForm) {
  struct Case {
    const char* simplified;
    const char* traditional;
  } cases[] = {
      {"头发", "頭髮"}, {"出发", "出發"}, {"皇后", "皇后"},
      {"以后", "以後"}, {"饼干", "餅乾"}, {"干部", "幹部"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(ToBig5(Encode(c.simplified, kCodePageGbk)), kCodePageBig5), c.traditional);
    EXPECT_EQ(Decode(ToGbk(Encode(c.traditional, kCodePageBig5)), kCodePageGbk), c.simplified);
  }
}

// Characters with several forms decided by the phrase around them, also
// where a shorter phrase would fire inside a longer one in running text
// (胎发 inside 胚胎发育, 一出 inside 五分之一出席).
TEST_F(ChineseConversionTest, HardPhrasesInContext) {
  // Several rows also guard against fixes that fire too often: 周 becomes 週 in 这周复习 but stays in
  // 这周围, and 乾 becomes 干 in 乾淨 but stays in 乾隆.
  struct Case {
    const char* from;
    const char* to;
    bool toTraditional;
  } cases[] = {
      {"高剂量会抑制胚胎发育", "高劑量會抑制胚胎發育", true},
      {"香蕉干", "香蕉乾", true},
      {"妆发", "妝髮", true},
      {"理发", "理髮", true},
      {"新的理论被发现了。", "新的理論被發現了。", true},
      {"如五分之一出席议员表明意愿", "如五分之一出席議員表明意願", true},
      {"一出戏", "一齣戲", true},
      {"马里兰州", "馬里蘭州", true},
      {"这周复习 若干周后 这周围", "這週複習 若干週後 這周圍", true},
      {"面条 表面 制造 制服", "麵條 表面 製造 制服", true},
      {"托运 委托 丑陋 小丑", "託運 委託 醜陋 小丑", true},
      {"李昇", "李昇", false},
      {"乾安縣", "乾安县", false},
      {"乾隆 乾淨 著作 著急", "乾隆 干净 著作 着急", false},
      {"颱風 醜陋 發現 裡面", "台风 丑陋 发现 里面", false},
  };
  for (const auto& c : cases) {
    if (c.toTraditional) {
      EXPECT_EQ(Decode(ToBig5(Encode(c.from, kCodePageGbk)), kCodePageBig5), c.to) << c.from;
    } else {
      EXPECT_EQ(Decode(ToGbk(Encode(c.from, kCodePageBig5)), kCodePageGbk), c.to) << c.from;
    }
  }
}

// Phrases written by hand, apart from the data the lists come from.
TEST_F(ChineseConversionTest, CommonPhrasesConvertThroughTableAndFixes) {
  std::ifstream in(test::SourceDir() + "/tests/text/common_phrases.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are skipped; the others must be simplified, TAB,
    // traditional.
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string simplified = line.substr(0, tab), traditional = line.substr(tab + 1);
    EXPECT_EQ(Decode(ToBig5(Encode(simplified, kCodePageGbk)), kCodePageBig5), traditional);
    EXPECT_EQ(Decode(ToGbk(Encode(traditional, kCodePageBig5)), kCodePageGbk), simplified);
    ++count;
  }
  // Without a floor on the count, a file with few or no phrases would pass unnoticed.
  EXPECT_GE(count, 200);
}

// --- loading, with tables taken away or replaced ---------------------------

std::vector<std::string> messages;
// The text is copied into a string, so it outlives the view passed to the handler. The second
// argument is ignored.
void RecordMessage(std::string_view text, std::string_view) { messages.emplace_back(text); }

// An empty span plays the part of a resource that does not exist; other names go to the real
// lookup.
std::span<const unsigned char> WithoutGbkToBig5Table(std::string_view name) {
  return name == kGbkToBig5TableName ? std::span<const unsigned char>() : FindResource(name);
}

std::span<const unsigned char> WithoutFixLists(std::string_view name) {
  return name == kGbkToBig5FixName || name == kBig5ToGbkFixName ? std::span<const unsigned char>()
                                                                : FindResource(name);
}

// A plain function has no captures, so the list reaches WithOwnFixList through this variable. The
// span it returns points into the string, which must not change while the span is being read.
std::string ownFixList;
std::span<const unsigned char> WithOwnFixList(std::string_view name) {
  if (name != kGbkToBig5FixName) return FindResource(name);
  return {reinterpret_cast<const unsigned char*>(ownFixList.data()), ownFixList.size()};
}

TEST_F(ChineseConversionTest, MissingTableShowsMessageAndLeavesThatDirection) {
  messages.clear();
  SetMessageBoxHandler(RecordMessage);
  // Loading reports false but still takes the tables it finds: the other direction works below,
  // while this one returns its input unchanged.
  EXPECT_FALSE(LoadConversionTables(WithoutGbkToBig5Table));
  EXPECT_EQ(messages, std::vector<std::string>{"Could not open file GBKS2BIG5.bin !"});
  EXPECT_EQ(ToBig5("\xC7\xBF"), "\xC7\xBF");
  EXPECT_EQ(ToGbk("\xB1\x6A"), "\xC7\xBF");
}

TEST_F(ChineseConversionTest, MissingFixListsConvertByCharactersAlone) {
  messages.clear();
  SetMessageBoxHandler(RecordMessage);
  EXPECT_FALSE(LoadConversionTables(WithoutFixLists));
  EXPECT_EQ(messages, (std::vector<std::string>{"Could not open file BIG52GBKS.fix !",
                                                "Could not open file GBKS2BIG5.fix !"}));
  // The table alone gives 發 for 发; with the fix lists loaded the same phrase gives 頭髮.
  EXPECT_EQ(Decode(ToBig5(Encode("头发", kCodePageGbk)), kCodePageBig5), "頭發");
}

TEST_F(ChineseConversionTest, FreedTablesConvertNothing) {
  // The converters may still be called after this and leave the text as it is. The next test's
  // SetUp loads the tables again.
  FreeConversionTables();
  EXPECT_EQ(ToBig5("\xC7\xBF"), "\xC7\xBF");
  EXPECT_EQ(ToGbk("\xB1\x6A"), "\xB1\x6A");
}

TEST_F(ChineseConversionTest, ShorterPairListedFirstWinsOverLongerOne) {
  // "　象" then "　象牙": the text "　象牙" becomes "　像牙".
  std::string space = Encode("　", kCodePageBig5), elephant = Encode("象", kCodePageBig5),
              image = Encode("像", kCodePageBig5), tusk = Encode("牙", kCodePageBig5);
  // Two lines come before the pairs, a row of numbers and a row of column titles. Both sides of a
  // pair are Big5, since the fixes work on text the table has already converted.
  std::string header = "-1,-1,-1,-1,-1,-1\r\n" + Encode("修正前,修正後", kCodePageBig5) + "\r\n";
  std::string gbk = Encode("　象牙", kCodePageGbk);

  // The short pair comes first and matches at the start, so 象 turns into 像 and the longer pair no
  // longer applies.
  ownFixList = header + space + elephant + "," + space + image + "\r\n" + space + elephant + tusk +
               "," + space + elephant + tusk + "\r\n";
  ASSERT_TRUE(LoadConversionTables(WithOwnFixList));
  EXPECT_EQ(ToBig5(gbk), space + image + tusk);

  // With the order swapped, the longer pair matches first and replaces the phrase with itself,
  // which shields it from the shorter one. An exception must therefore stand before the general
  // pair.
  ownFixList = header + space + elephant + tusk + "," + space + elephant + tusk + "\r\n" + space +
               elephant + "," + space + image + "\r\n";
  ASSERT_TRUE(LoadConversionTables(WithOwnFixList));
  EXPECT_EQ(ToBig5(gbk), space + elephant + tusk);
}

}  // namespace
}  // namespace lumo
