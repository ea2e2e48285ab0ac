/*
 * Checks how lyric text of unknown encoding is recognised and written to disk, first through
 * StoreLyricText in this process and then through the command-line tool in a child process. The
 * expected bytes depend on a code page that is process-wide state, so a test sets it before
 * storing and it is put back afterwards. The tool tests can't reach that state from here and
 * choose the code page through the child's environment instead.
 */
#include "text/lyric_store.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "support/test_support.h"
#include "text/chinese_conversion.h"
#include "text_support.h"

namespace lumo {
namespace {

using test::Encode;
using test::FileExists;
using test::ReadFile;

// Kept apart from the text they precede: written as one literal, "\xBF" followed by "A" would be
// read as a single, too large hex escape.
const std::string kUtf16Bom = "\xFF\xFE", kUtf8Bom = "\xEF\xBB\xBF";

// Low byte first whatever the host's byte order, so 中 (U+4E2D) becomes 2D 4E. No signature is
// added; callers put kUtf16Bom in front.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

class LyricStoreTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so missing tables show up as one clear
  // failure and not as wrong bytes.
  void SetUp() override { ASSERT_TRUE(LoadConversionTables()); }
  void TearDown() override { SetAnsiCodePage(0); }
  // The bytes stored for `content`, or "<none>" when it was refused.
  std::string Stored(const std::string& content) {
    std::string path = dir_ / "song.lrc";
    // Several cases share this path. Without the removal, a file left by the previous case would
    // make the check after a refusal fail.
    std::remove(path.c_str());
    LyricStoreResult r = StoreLyricText(content, path);
    if (r == LyricStoreResult::kNotUnicode) {
      EXPECT_FALSE(FileExists(path));
      return "<none>";
    }
    EXPECT_EQ(r, LyricStoreResult::kWritten);
    return ReadFile(path);
  }
  test::TempDir dir_;
};

// Strings with embedded NULs are built with an explicit length, since a plain literal would end at
// the first one. The odd-byte case has 2 signature bytes, 4 for "ab" and 1 left over that cannot
// form a unit.
TEST_F(LyricStoreTest, RecognisesUnicodeAndWritesTheCodePage) {
  SetAnsiCodePage(kCodePageGbk);
  struct Case {
    std::string content, stored;
  } cases[] = {
      {kUtf16Bom + Utf16Le(u"A"), "A"},
      {kUtf8Bom + "A", "A"},
      {"[00:01.00]plain ASCII\r\n", "[00:01.00]plain ASCII\r\n"},
      {"\xD6\xD0\xCE\xC4", "<none>"},  // GBK bytes: not Unicode
      {kUtf16Bom + Utf16Le(u"[00:01.00]中文") + std::string("\0\0", 2) + Utf16Le(u"x"),
       "[00:01.00]\xD6\xD0\xCE\xC4"},            // ends at the zero unit
      {kUtf16Bom + Utf16Le(u"ab") + "c", "ab"},  // odd last byte dropped
      {kUtf8Bom + "\xE4\xB8\xAD" + std::string("\0tail", 5), "\xD6\xD0"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},  // UTF-8 without signature
      {kUtf16Bom, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Stored(c.content), c.stored) << c.content;
}

TEST_F(LyricStoreTest, Utf8CodePageStoresUtf8) {
  SetAnsiCodePage(kCodePageUtf8);
  EXPECT_EQ(Stored(kUtf16Bom + Utf16Le(u"頭髮 强")), "頭髮 强");
}

// The file goes into the locale's code page (GBK in a BIG5 locale), and
// into UTF-8 whole when that code page cannot hold a character: never a
// "?" on disk.
TEST_F(LyricStoreTest, StoresInTheLocalesCodePageOrUtf8) {
  struct Case {
    const char* what;
    int locale;
    std::string text;
    std::string stored;
    // Tells the fallback to UTF-8, not the encoding of the result: the UTF-8 locale case stores
    // UTF-8 and still expects false.
    bool inUtf8;
  } cases[] = {
      // Traditional characters GBK holds keep their form.
      {.what = "big5 locale",
       .locale = kCodePageBig5,
       .text = "頭髮很長",
       .stored = Encode("頭髮很長", kCodePageGbk),
       .inUtf8 = false},
      // U+2027 is in BIG5 only: through BIG5 and Big5ToGbk, so simplified.
      {.what = "big5 only",
       .locale = kCodePageBig5,
       .text = "約翰‧藍儂的頭髮",
       .stored = Encode("约翰·蓝侬的头发", kCodePageGbk),
       .inUtf8 = false},
      {.what = "emoji in big5",
       .locale = kCodePageBig5,
       .text = "a\xF0\x9F\x8E\xB5",
       .stored = "a\xF0\x9F\x8E\xB5",
       .inUtf8 = true},
      {.what = "gbk locale",
       .locale = kCodePageGbk,
       .text = "周杰伦 叶惠美",
       .stored = Encode("周杰伦 叶惠美", kCodePageGbk),
       .inUtf8 = false},
      {.what = "emoji in gbk",
       .locale = kCodePageGbk,
       .text = "周杰伦\xF0\x9F\x8E\xB5",
       .stored = "周杰伦\xF0\x9F\x8E\xB5",
       .inUtf8 = true},
      {.what = "utf8 locale",
       .locale = kCodePageUtf8,
       .text = "頭髮 🎵",
       .stored = "頭髮 🎵",
       .inUtf8 = false},
  };
  for (const Case& c : cases) {
    SetLocaleCodePage(c.locale);
    const std::string path = dir_ / "song.lrc";
    // Starts as the opposite of the expected value, so the check below fails if the call leaves
    // the flag unset.
    bool inUtf8 = !c.inUtf8;
    EXPECT_EQ(StoreLyricText(c.text, path, &inUtf8), LyricStoreResult::kWritten) << c.what;
    EXPECT_EQ(ReadFile(path), c.stored) << c.what;
    EXPECT_EQ(inUtf8, c.inUtf8) << c.what;
  }
  // TearDown resets only the ANSI code page, so this one is put back here.
  SetLocaleCodePage(0);
}

TEST_F(LyricStoreTest, UnwritableTargetIsReported) {
  // The content is plain ASCII and would be accepted; the failure comes from the folder that
  // doesn't exist.
  EXPECT_EQ(StoreLyricText("A", dir_ / "missing/song.lrc"), LyricStoreResult::kWriteFailed);
}

// A store that does not fit on the disk leaves the old lyric file whole
// and nothing beside it.
TEST_F(LyricStoreTest, AFullDiskKeepsTheOldFile) {
  const std::string folder = dir_ / "disk";
  test::SmallDisk disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string path = folder + "/song.lrc";
  std::string old;
  for (int i = 0; i < 1000; ++i) old += "[00:01.00]the old line " + std::to_string(i) + "\r\n";
  test::WriteFile(path, old);  // about 30 kB of the 64
  // 50000 bytes would fit on the empty disk but not beside the old 27890, so the store runs out of
  // room while the old file is still there.
  const std::string content(50000, 'a');
  EXPECT_EQ(StoreLyricText(content, path), LyricStoreResult::kWriteFailed);
  EXPECT_EQ(ReadFile(path), old);
  // An exact list of names, so a leftover partial file under another name fails the test too.
  EXPECT_EQ(test::FolderNames(folder), std::vector<std::string>{"song.lrc"});
}

// --- lumo-tool text --------------------------------------------------------

TEST(TextToolTest, ConvertsStandardInput) {
  // The length 7 counts the NUL in the middle: the tool has to convert the 强 after it as well, not
  // stop there as the lyric store does.
  test::CommandResult r =
      test::Run({test::ToolPath(), "text", "gbk2big5"}, std::string("\xC7\xBF x\0\xC7\xBF", 7));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("\xB1\x6A x\0\xB1\x6A", 7));
  r = test::Run({test::ToolPath(), "text", "big52gbk"}, Encode("頭髮", kCodePageBig5));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Encode("头发", kCodePageGbk));
  EXPECT_EQ(test::Run({test::ToolPath(), "text", "nonsense"}).status, 2);
}

TEST(TextToolTest, StoresLyricsInTheLocalesCodePage) {
  test::TempDir dir;
  test::WriteFile(dir / "in.lrc", kUtf8Bom + "[00:01.00]頭髮");
  test::WriteFile(dir / "gbk.lrc", "\xD6\xD0\xCE\xC4");
  std::string locale = "LOCPATH=" + test::TestData("locale");
  test::CommandResult r = test::Run({"env", locale, "LC_ALL=zh_TW.BIG5", test::ToolPath(), "text",
                                     "store-lyric", dir / "in.lrc", dir / "out.lrc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "out.lrc"), "[00:01.00]" + Encode("頭髮", kCodePageGbk));
  r = test::Run({"env", "LC_ALL=C.UTF-8", test::ToolPath(), "text", "store-lyric", dir / "in.lrc",
                 dir / "utf8.lrc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "utf8.lrc"), "[00:01.00]頭髮");
  // Refused content ends with status 1, distinct from the 2 for an unknown conversion name, and
  // creates no output file.
  r = test::Run({test::ToolPath(), "text", "store-lyric", dir / "gbk.lrc", dir / "none.lrc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(FileExists(dir / "none.lrc"));
}

}  // namespace
}  // namespace lumo
