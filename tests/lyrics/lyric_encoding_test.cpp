// Lyric files in every encoding found in the wild give the same lines, in
// every locale the player runs in. The files are made by iconv; the
// locale cases run lumo-tool in a child process.
#include "lyrics/lyric_encoding.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "support/test_support.h"

namespace lumo {
namespace {

// Characters both GBK and BIG5 hold, a line of English, a blank line and
// an ID tag.
const std::string kLyrics =
    "[ti:月亮代表我的心]\r\n"
    "[00:01.00]你問我愛你有多深\r\n"
    "[00:05.00]我愛你有幾分\r\n"
    "\r\n"
    "[00:09.00]月亮代表我的心\r\n"
    "[00:12.50]The moon is my heart\r\n";
const char* kExpectedUtf8 =
    "100\t你問我愛你有多深\n500\t我愛你有幾分\n900\t月亮代表我的心\n1250\tThe moon is my heart\n";

std::string Iconv(const std::string& text, const std::string& to) {
  test::CommandResult r = test::Run({"iconv", "-f", "UTF-8", "-t", to}, text);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

struct EncodedFile {
  const char* name;
  std::string bytes;
  LyricEncoding encoding;
};

std::vector<EncodedFile> EncodedFiles() {
  return {
      {"gbk", Iconv(kLyrics, "GBK"), LyricEncoding::kGb18030},
      {"big5", Iconv(kLyrics, "BIG5"), LyricEncoding::kBig5},
      {"utf8", kLyrics, LyricEncoding::kUtf8},
      {"utf8bom", "\xEF\xBB\xBF" + kLyrics, LyricEncoding::kUtf8},
      {"utf16le", "\xFF\xFE" + Iconv(kLyrics, "UTF-16LE"), LyricEncoding::kUtf16Le},
      {"utf16be", "\xFE\xFF" + Iconv(kLyrics, "UTF-16BE"), LyricEncoding::kUtf16Be},
  };
}

TEST(LyricEncoding, RecognisesEachFile) {
  for (const EncodedFile& file : EncodedFiles()) {
    EXPECT_EQ(LyricEncodingName(DetectLyricEncoding(file.bytes)),
              std::string(LyricEncodingName(file.encoding)))
        << file.name;
  }
  EXPECT_EQ(DetectLyricEncoding("[00:01]plain"), LyricEncoding::kAscii);
}

TEST(LyricEncoding, DecodesForTheCodePage) {
  for (const EncodedFile& file : EncodedFiles()) {
    EXPECT_EQ(DecodeLyricBytes(file.bytes, kCodePageUtf8), kLyrics) << file.name;
    EXPECT_EQ(DecodeLyricBytes(file.bytes, kCodePageGbk), Iconv(kLyrics, "GBK")) << file.name;
    // Traditional mode keeps lyric files in GBK: the parser shows them.
    EXPECT_EQ(DecodeLyricBytes(file.bytes, kCodePageBig5), Iconv(kLyrics, "GBK")) << file.name;
  }
}

TEST(LyricEncoding, ProgramsOwnFilesStayAsTheyAre) {
  std::string gbk = Iconv("[00:01]简体中文歌词，还有标点。\n", "GBK");
  EXPECT_EQ(DecodeLyricBytes(gbk, kCodePageGbk), gbk);
  EXPECT_EQ(DecodeLyricBytes(gbk, kCodePageBig5), gbk);
  std::string utf8 = "[00:01]简体中文歌词\n";
  EXPECT_EQ(DecodeLyricBytes(utf8, kCodePageUtf8), utf8);
  // Simplified text in GBK, which also reads as valid BIG5, is GBK.
  EXPECT_EQ(DetectLyricEncoding(gbk), LyricEncoding::kGb18030);
  // Traditional text in BIG5 that also reads as valid GBK is BIG5.
  std::string big5 = Iconv("[00:01]這個時候你說們會對我來說\n", "BIG5");
  EXPECT_EQ(DetectLyricEncoding(big5), LyricEncoding::kBig5);
}

TEST(LyricEncoding, TextEndsAtNul) {
  EXPECT_EQ(DecodeLyricBytes(std::string("[00:01]a\0[00:02]b", 17), kCodePageUtf8), "[00:01]a");
  std::string utf16 = "\xFF\xFE" + Iconv("[00:01]a", "UTF-16LE") + std::string("\0\0x\0", 4);
  EXPECT_EQ(DecodeLyricBytes(utf16, kCodePageUtf8), "[00:01]a");
}

// The same lyrics in every encoding, read by lumo-tool in a UTF-8, a GBK
// and a BIG5 locale, print the same lines in that locale's code page.
TEST(LyricEncoding, SameLinesInEveryLocale) {
  test::TempDir dir;
  struct Locale {
    const char* name;
    const char* codeset;
  };
  const Locale locales[] = {{"C.UTF-8", "UTF-8"}, {"zh_CN.GBK", "GBK"}, {"zh_TW.BIG5", "BIG5"}};
  for (const EncodedFile& file : EncodedFiles()) {
    std::string path = dir / (std::string(file.name) + ".lrc");
    test::WriteFile(path, file.bytes);
    for (const Locale& locale : locales) {
      test::CommandResult r =
          test::Run({"env", "LOCPATH=" + test::TestData("locale"),
                     std::string("LC_ALL=") + locale.name, test::ToolPath(), "lyrics", path});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, Iconv(kExpectedUtf8, locale.codeset)) << file.name << " in " << locale.name;
    }
  }
}

TEST(LyricTool, AtPicksTheLineAndRefusesMissingFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "a.lrc", kLyrics);
  struct Case {
    const char* at;
    const char* expected;
  };
  const Case cases[] = {{"0", "100\t你問我愛你有多深\n"},
                        {"4.5", "500\t我愛你有幾分\n"},
                        {"4.49", "100\t你問我愛你有多深\n"},
                        {"600", "1250\tThe moon is my heart\n"}};
  for (const Case& c : cases) {
    test::CommandResult r = test::Run(
        {"env", "LC_ALL=C.UTF-8", test::ToolPath(), "lyrics", dir / "a.lrc", "--at", c.at});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << c.at;
  }
  test::WriteFile(dir / "empty.lrc", "[ti:none]\n");
  test::CommandResult r = test::Run({test::ToolPath(), "lyrics", dir / "empty.lrc", "--at", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  r = test::Run({test::ToolPath(), "lyrics", dir / "missing.lrc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.lrc"), std::string::npos);
  EXPECT_EQ(test::Run({test::ToolPath(), "lyrics", dir / "a.lrc", "--at", "x"}).status, 2);
}

}  // namespace
}  // namespace lumo
