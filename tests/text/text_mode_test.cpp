// The text mode: which locales show traditional characters, and the
// conversions on Unicode text, which give what the GBK <-> BIG5 tables and
// phrase fixes give and leave every other character as it is.
#include "text/text_mode.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "support/test_support.h"
#include "text/chinese_conversion.h"
#include "text_support.h"

namespace lumo {
namespace {

TEST(TextModeTest, TraditionalByLanguageTerritoryScriptOrCodePage) {
  struct Case {
    TextMode mode;
    const char* locale;
    int codePage;
    bool traditional;
  } cases[] = {
      {TextMode::kAuto, "zh_TW.UTF-8", kCodePageUtf8, true},
      {TextMode::kAuto, "zh_HK.UTF-8", kCodePageUtf8, true},
      {TextMode::kAuto, "zh_MO.UTF-8", kCodePageUtf8, true},
      {TextMode::kAuto, "zh_Hant_SG", kCodePageUtf8, true},
      {TextMode::kAuto, "zh-Hant", kCodePageUtf8, true},
      {TextMode::kAuto, "zh_TW.BIG5", kCodePageBig5, true},
      {TextMode::kAuto, "en_US.BIG5", kCodePageBig5, true},  // code page 950
      {TextMode::kAuto, "zh_CN.UTF-8", kCodePageUtf8, false},
      {TextMode::kAuto, "zh_SG.UTF-8", kCodePageUtf8, false},
      {TextMode::kAuto, "zh_CN.GBK", kCodePageGbk, false},
      {TextMode::kAuto, "zh", kCodePageUtf8, false},
      {TextMode::kAuto, "C.UTF-8", kCodePageUtf8, false},
      {TextMode::kAuto, "en_TW.UTF-8", kCodePageUtf8, false},  // not Chinese
      {TextMode::kSimplified, "zh_TW.UTF-8", kCodePageUtf8, false},
      {TextMode::kSimplified, "zh_TW.BIG5", kCodePageBig5, false},
      {TextMode::kTraditional, "zh_CN.UTF-8", kCodePageUtf8, true},
      {TextMode::kTraditional, "C", kCodePageUtf8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTraditionalMode(c.mode, c.locale, c.codePage), c.traditional)
        << TextModeName(c.mode) << " in " << c.locale;
  }
  for (TextMode mode : {TextMode::kAuto, TextMode::kSimplified, TextMode::kTraditional})
    EXPECT_EQ(TextModeNamed(TextModeName(mode)), mode);
  EXPECT_EQ(TextModeNamed("Traditional"), TextMode::kTraditional);
  EXPECT_EQ(TextModeNamed("nonsense"), TextMode::kAuto);
}

class TextConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadConversionTables()); }
};

TEST_F(TextConversionTest, ConvertsWhatTheTablesHoldAndKeepsTheRest) {
  struct Case {
    const char* simplified;
    const char* traditional;
  } cases[] = {
      {"头发很长", "頭髮很長"},  // a phrase fix (发 -> 髮)
      {"周杰伦 叶惠美", "周杰倫 葉惠美"}, {"宇多田ヒカル", "宇多田ヒカル"},  // kana stay
      {"🎵 晴天 🎵", "🎵 晴天 🎵"},  // outside both code pages
      {"Song? 001", "Song? 001"},         {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToTraditional(c.simplified), c.traditional) << c.simplified;
    EXPECT_EQ(ToSimplified(c.traditional), c.simplified) << c.traditional;
  }
  // U+2027 is BIG5's only: the table gives GBK's middle dot.
  EXPECT_EQ(ToSimplified("約翰‧藍儂"), "约翰·蓝侬");
}

// Over a long text the Unicode conversion gives exactly what the byte
// conversion gives, so it is as close to OpenCC's as before.
TEST_F(TextConversionTest, SameAsTheByteConversionOnOpenccsText) {
  std::string source, text;
  for (const std::string& file : test::PeerDataFiles()) {
    if (file.ends_with("opencc/us_constitution_zhs.txt")) source = file;
  }
  if (source.empty()) GTEST_SKIP() << "no OpenCC test text";
  text = test::ReadFile(source);
  std::string gbk, big5;
  ASSERT_TRUE(ConvertCodePage(kCodePageUtf8, kCodePageGbk, text, &gbk));
  GbkToBig5(gbk);
  ASSERT_TRUE(ConvertCodePage(kCodePageBig5, kCodePageUtf8, gbk, &big5));
  EXPECT_EQ(ToTraditional(text), big5);
}

}  // namespace
}  // namespace lumo
