#include "text/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/code_page.h"

namespace lumo {
namespace {

TEST(IsUtf8Test, AcceptsWellFormedSequencesOnly) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain ASCII [00:01.00]", true},
      {"\x80", false},                     // a lone continuation byte
      {"\xE4\xB8", false},                 // 中 cut short at the end
      {"\xE4\xB8\xAD", true},              // 中
      {"\xE4\x41\xAD", false},             // a non-continuation inside
      {"\xC0\x80", true},                  // overlong forms pass
      {"\xED\xA0\x80", true},              // so do surrogates
      {"\xF8\x88\x80\x80\x80", true},      // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", true},  // six-byte form
      {"\xFE\x80\x80\x80\x80", true},      // 0xFE counts as a five-byte lead
      {"\xD6\xD0\xCE\xC4", false},         // GBK 中文
      {std::string("ok\0\x80", 4), true},  // the text ends at its NUL
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_TRUE(IsUtf8("\xE4\xB8\xAD"));  // the NUL-terminated form
}

TEST(CodePageCoverageTest, TellsWhatBig5AndGbkCanHold) {
  struct Case {
    std::u16string text;
    bool outside950, outside936;
  } cases[] = {
      {u"", false, false},          {u"abc?", false, false},  // a literal question mark fits both
      {u"強頭髮", false, false},     // traditional characters: GBK has them too
      {u"强头发", true, false},      // simplified characters BIG5 lacks
      {u"約翰‧藍儂", false, true},   // U+2027 is in BIG5 only
      {u"a\U0001F3B5", true, true},  // beyond the BMP: neither
      {u"\xD800", true, true},       // a lone surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasCharOutside950(c.text.data(), c.text.size()), c.outside950);
    EXPECT_EQ(HasCharOutside936(c.text.data(), c.text.size()), c.outside936);
  }
  // Only `count` units are looked at.
  std::u16string text = u"ab强";
  EXPECT_FALSE(HasCharOutside950(text.data(), 2));
}

class RingConverterTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAnsiCodePage(0); }
};

TEST_F(RingConverterTest, ConvertsIntoNulTerminatedSlots) {
  SetAnsiCodePage(kCodePageGbk);
  EXPECT_EQ(std::u16string(AnsiToWide("\xD6\xD0"
                                      "a")),
            u"中a");
  EXPECT_EQ(std::string(GbkToUtf8("\xD6\xD0\xCE\xC4")), "中文");
  EXPECT_EQ(std::u16string(Utf8ToWide("中文")), u"中文");
  SetAnsiCodePage(kCodePageUtf8);
  EXPECT_EQ(std::u16string(AnsiToWide("中")), u"中");
  EXPECT_EQ(std::string(GbkToUtf8("\xD6\xD0")), "中");  // GBK whatever the code page
}

TEST_F(RingConverterTest, ResultStaysValidForAsManyCallsAsSlots) {
  std::vector<const char*> results;
  std::vector<std::string> expected;
  for (size_t i = 0; i < kGbkToUtf8Slots; ++i) {
    expected.push_back(std::to_string(i));
    results.push_back(GbkToUtf8(expected.back().c_str()));
  }
  for (size_t i = 0; i < kGbkToUtf8Slots; ++i) EXPECT_EQ(std::string(results[i]), expected[i]);
  const char* wrapped = GbkToUtf8("new");
  EXPECT_EQ(wrapped, results[0]);  // the ring came round to the first slot
  const char16_t* first = Utf8ToWide("x");
  for (size_t i = 1; i < kUtf8ToWideSlots; ++i) Utf8ToWide("y");
  EXPECT_EQ(Utf8ToWide("z"), first);
  const char16_t* ansiFirst = AnsiToWide("x");
  for (size_t i = 1; i < kAnsiToWideSlots; ++i) AnsiToWide("y");
  EXPECT_EQ(AnsiToWide("z"), ansiFirst);
}

TEST_F(RingConverterTest, CutsLongTextAtACharacterBoundary) {
  // 1000 × "中" is 3000 UTF-8 bytes: cut to whole characters in 2047 bytes.
  std::string gbk;
  for (int i = 0; i < 1000; ++i) gbk += "\xD6\xD0";
  std::string utf8 = GbkToUtf8(gbk.c_str());
  EXPECT_EQ(utf8.size(), 2046u);
  EXPECT_TRUE(IsUtf8(utf8));
  // 3000 × U+1F3B5 is 6000 units: cut to 2047 units minus the split pair.
  std::string notes;
  for (int i = 0; i < 3000; ++i) notes += "\xF0\x9F\x8E\xB5";
  std::u16string wide = Utf8ToWide(notes.c_str());
  EXPECT_EQ(wide.size(), 2046u);
  EXPECT_EQ(wide.back(), 0xDFB5);  // ends with a whole pair
}

TEST_F(RingConverterTest, EachThreadHasItsOwnRing) {
  const char* mine = GbkToUtf8("main");
  std::string other;
  std::thread worker([&] {
    for (size_t i = 0; i < 3 * kGbkToUtf8Slots; ++i) GbkToUtf8("worker");
    other = GbkToUtf8("done");
  });
  worker.join();
  EXPECT_EQ(std::string(mine), "main");
  EXPECT_EQ(other, "done");
}

}  // namespace
}  // namespace lumo
