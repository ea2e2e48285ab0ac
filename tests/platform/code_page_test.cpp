/*
 * Checks conversion between code pages, the separator search and the cut that respect multi-byte
 * characters, the code page taken from the locale, and the length of one character. Most tests run
 * a table of cases through one function and compare the result with bytes written out as escapes.
 * The ANSI code page is state shared by the process: tests set it through SetAnsiCodePage, and the
 * fixture puts it back to 0 afterwards. The locale tests steer LocaleCodePage through environment
 * variables, which must be set before the first call.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/code_page_system.h"
#include "support/test_support.h"

namespace lumo {
namespace {

class CodePageTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ends the test early, so a page set by one test does not reach the
  // next in the same process.
  void TearDown() override { SetAnsiCodePage(0); }
};

// "中文" in GBK and in BIG5, and "強" (BIG5 B1 6A).
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";
// A4 A4 is the first character and A4 E5 the second; in GBK the same two are D6 D0 and CE C4.
const std::string kBig5Chinese = "\xA4\xA4\xA4\xE5";
// Three bytes to a character, E4 B8 AD and E6 96 87; the cuts at 3 and 4 bytes further down count
// on this.
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";

// A character the target page lacks becomes a single "?": the four-byte emoji gives "a?b", not
// four marks. The literals are split before "b" because a hex escape would otherwise take the "b"
// as one more digit. The UTF-16 result is little-endian, so U+4E2D is 2D 4E, and its length is
// given because the text holds a zero byte.
TEST_F(CodePageTest, ConvertsBetweenCodePagesLikeIconv) {
  struct Case {
    int from, to;
    std::string in, out;
    // The expected return value: false when something had to be replaced by "?", though the output
    // is still filled in.
    bool exact;
  } cases[] = {
      {kCodePageGbk, kCodePageUtf8, kGbkChinese, kUtf8Chinese, true},
      {kCodePageUtf8, kCodePageGbk, kUtf8Chinese, kGbkChinese, true},
      {kCodePageBig5, kCodePageUtf8, kBig5Chinese, kUtf8Chinese, true},
      {kCodePageGbk, kCodePageBig5, kGbkChinese, kBig5Chinese, true},
      {kCodePageGbk, kCodePageUtf8, "\x80", "\xE2\x82\xAC", true},  // GBK's euro sign
      {kCodePageUtf8, kCodePageGbk, "a\xF0\x9F\x8E\xB5" "b", "a?b", false},  // no emoji in GBK
      {kCodePageUtf8, kCodePageGbk, "a\xFF" "b", "a?b", false},   // invalid UTF-8
      {kCodePageGbk, kCodePageUtf8, "ab\xD6", "ab?", false},      // trailing lone lead byte
      {kCodePageUtf8, kCodePageUtf16, "A\xE4\xB8\xAD", std::string("A\0\x2D\x4E", 4), true},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ConvertCodePage(c.from, c.to, c.in, &out), c.exact) << c.in;
    EXPECT_EQ(out, c.out) << c.from << "->" << c.to;
  }
}

// A plain search from the end would stop at a trail byte. The first text is the bytes a | b 81 7C:
// offset 4 is the second half of a character, so the answer is 1. In the BIG5 path the 5C at
// offsets 1 and 7 belong to the characters begun by A5 and B3, and the last "/" is at 8.
TEST_F(CodePageTest, LastSeparatorStepsOverDoubleByteCharacters) {
  // 0x7C ('|') and 0x5C ('\') occur as trail bytes of GBK and BIG5 characters.
  const std::string gbkPipeTrail = "\x81\x7C";  // one GBK character whose trail byte is '|'
  struct Case {
    int cp;
    std::string text;
    char sep;
    // A byte offset, not a count of characters; npos when no separator stands on its own.
    size_t expected;
  } cases[] = {
      {kCodePageGbk, "a|b" + gbkPipeTrail, '|', 1},
      {kCodePageGbk, gbkPipeTrail, '|', std::string::npos},
      {kCodePageUtf8, gbkPipeTrail, '|', 1},  // no lead bytes in UTF-8
      {kCodePageBig5, "\xA5\x5C" "dir/\xB3\\/x", '/', 8},
      {kCodePageGbk, "song.name.m4a", '.', 9},
      {kCodePageGbk, "x\xD6", '.', std::string::npos},  // lone lead byte at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindLastSeparator(c.text, c.sep, c.cp), c.expected) << c.text;
  }
}

TEST_F(CodePageTest, CutsOnlyAtCharacterBoundaries) {
  // The limit is in bytes. Here 3 falls between D6 and D0, so the whole character is dropped; a
  // limit of 4 keeps it.
  EXPECT_EQ(CutAtCharBoundary("ab" + kGbkChinese, 3, kCodePageGbk), "ab");
  EXPECT_EQ(CutAtCharBoundary("ab" + kGbkChinese, 4, kCodePageGbk), "ab\xD6\xD0");
  // Three bytes would leave "a" and E4 B8, an unfinished character, so the cut goes back to 1;
  // with 4 the character is complete.
  EXPECT_EQ(CutAtCharBoundary("a" + kUtf8Chinese, 3, kCodePageUtf8), "a");
  EXPECT_EQ(CutAtCharBoundary("a" + kUtf8Chinese, 4, kCodePageUtf8), "a\xE4\xB8\xAD");
  // A limit past the end returns the text whole.
  EXPECT_EQ(CutAtCharBoundary("abc", 10, kCodePageUtf8), "abc");
}

TEST_F(CodePageTest, OverrideDrivesTheShorthands) {
  SetAnsiCodePage(kCodePageGbk);
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_EQ(AnsiToUtf8(kGbkChinese), kUtf8Chinese);
  // The round trip shows that both directions follow the page set above; the UTF-16 in between is
  // not looked at.
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(kGbkChinese)), kGbkChinese);
  SetAnsiCodePage(kCodePageUtf8);
  // The same byte changes its meaning with the page: 0x81 leads a GBK character but is no lead
  // byte under UTF-8.
  EXPECT_FALSE(IsLeadByte(0x81));
  EXPECT_EQ(Utf8ToAnsi(kUtf8Chinese), kUtf8Chinese);
}

// Each case runs in its own process, so the locale is read fresh here.
TEST(CodePageLocaleTest, GbkLocaleIs936) {
  // LOCPATH makes the C library look for locales in the test data, so the GBK locale need not be
  // installed on the machine.
  setenv("LOCPATH", test::TestData("locale").c_str(), 1);
  // LC_ALL outranks LANG and the other LC_ variables, so the user's own settings cannot change the
  // result.
  setenv("LC_ALL", "zh_CN.GBK", 1);
  EXPECT_EQ(LocaleCodePage(), kCodePageGbk);
  EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);  // the texts inside stay Unicode
}

TEST(CodePageLocaleTest, Big5LocaleIs950) {
  setenv("LOCPATH", test::TestData("locale").c_str(), 1);
  setenv("LC_ALL", "zh_TW.BIG5", 1);
  EXPECT_EQ(LocaleCodePage(), kCodePageBig5);
  // With no page set by hand the ANSI page is UTF-8 here too, whatever the locale's own page is.
  EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);
}

// The C locale is built into the C library, so this test needs no LOCPATH.
TEST(CodePageLocaleTest, CLocaleIsUtf8) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleCodePage(), kCodePageUtf8);
}

// How many bytes one character takes at the start of a text, in each code
// page the converters step through; a broken or cut sequence takes what is
// left or a single byte.
TEST(CharLengthTest, StepsOverOneCharacter) {
  struct Case {
    const char* name;
    int page;
    std::string text;
    // 0 for the empty text alone; any other case gives at least 1, so a loop that steps by it
    // moves on.
    size_t length;
  } cases[] = {
      {.name = "empty", .page = kCodePageUtf8, .text = "", .length = 0},
      {.name = "utf8Ascii", .page = kCodePageUtf8, .text = "ab", .length = 1},
      {.name = "utf8Two", .page = kCodePageUtf8, .text = "\xC3\xA9x", .length = 2},
      {.name = "utf8Three", .page = kCodePageUtf8, .text = "\xE4\xB8\xAD", .length = 3},
      {.name = "utf8Four", .page = kCodePageUtf8, .text = "\xF0\x9F\x8E\xB5!", .length = 4},
      {.name = "utf8Cut", .page = kCodePageUtf8, .text = "\xE4\xB8", .length = 1},
      {.name = "utf8BadTail", .page = kCodePageUtf8, .text = "\xE4!!", .length = 1},
      {.name = "utf8Overlong", .page = kCodePageUtf8, .text = "\xC0\x80", .length = 1},
      {.name = "utf8F5", .page = kCodePageUtf8, .text = "\xF5\x80\x80\x80", .length = 1},
      {.name = "utf8Trail", .page = kCodePageUtf8, .text = "\x80\x80", .length = 1},
      {.name = "utf16", .page = kCodePageUtf16, .text = std::string("A\0B\0", 4), .length = 2},
      {.name = "utf16Pair", .page = kCodePageUtf16, .text = "\x3C\xD8\xB5\xDF", .length = 4},
      {.name = "utf16PairCut", .page = kCodePageUtf16, .text = "\x3C\xD8\xB5", .length = 3},
      {.name = "utf16Odd", .page = kCodePageUtf16, .text = "A", .length = 1},
      {.name = "utf16Be", .page = kCodePageUtf16Be, .text = std::string("\0A\0B", 4), .length = 2},
      {.name = "utf16BePair", .page = kCodePageUtf16Be, .text = "\xD8\x3C\xDF\xB5", .length = 4},
      {.name = "utf16BeCut", .page = kCodePageUtf16Be, .text = "\xD8", .length = 1},
      {.name = "gb18030Ascii", .page = kCodePageGb18030, .text = "ab", .length = 1},
      {.name = "gb18030Two", .page = kCodePageGb18030, .text = "\xD6\xD0", .length = 2},
      {.name = "gb18030Four", .page = kCodePageGb18030, .text = "\x81\x30\x81\x30", .length = 4},
      {.name = "gb18030Cut", .page = kCodePageGb18030, .text = "\x81\x30", .length = 2},
      {.name = "gb18030Lone", .page = kCodePageGb18030, .text = "\x81", .length = 1},
      {.name = "gb18030Ff", .page = kCodePageGb18030, .text = "\xFF\xA1", .length = 1},
      {.name = "gbkTwo", .page = kCodePageGbk, .text = "\xD6\xD0", .length = 2},
      {.name = "gbkAscii", .page = kCodePageGbk, .text = "a\xD6", .length = 1},
      {.name = "gbkLone", .page = kCodePageGbk, .text = "\xD6", .length = 1},
      {.name = "big5Two", .page = kCodePageBig5, .text = "\xA4\xA4", .length = 2},
      {.name = "big5Ascii", .page = kCodePageBig5, .text = "A\xA4", .length = 1},
  };
  for (const Case& c : cases) {
    // The bytes go in with their count, since the UTF-16 texts hold zeros and cannot be measured
    // by a terminator.
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.text.data());
    EXPECT_EQ(CharLength(c.page, bytes, c.text.size()), c.length) << c.name;
  }
}

}  // namespace
}  // namespace lumo
