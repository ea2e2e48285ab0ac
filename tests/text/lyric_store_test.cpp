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

const std::string kUtf16Bom = "\xFF\xFE", kUtf8Bom = "\xEF\xBB\xBF";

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
  void SetUp() override { ASSERT_TRUE(LoadConversionTables()); }
  void TearDown() override { SetAnsiCodePage(0); }
  // The bytes stored for `content`, or "<none>" when it was refused.
  std::string Stored(const std::string& content) {
    std::string path = dir_ / "song.lrc";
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

TEST_F(LyricStoreTest, TraditionalModeStoresGbk) {
  SetAnsiCodePage(kCodePageBig5);
  // Traditional characters GBK holds keep their form.
  EXPECT_EQ(Stored("頭髮很長"), Encode("頭髮很長", kCodePageGbk));
  // U+2027 is in BIG5 only: the text goes through BIG5 and Big5ToGbk, and
  // comes out simplified.
  EXPECT_EQ(Stored("約翰‧藍儂的頭髮"), Encode("约翰·蓝侬的头发", kCodePageGbk));
  // Text neither code page holds: the missing character becomes "?".
  EXPECT_EQ(Stored("a\xF0\x9F\x8E\xB5"), "a?");
}

TEST_F(LyricStoreTest, UnwritableTargetIsReported) {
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
  const std::string content(50000, 'a');
  EXPECT_EQ(StoreLyricText(content, path), LyricStoreResult::kWriteFailed);
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(test::FolderNames(folder), std::vector<std::string>{"song.lrc"});
}

class ConvertNameTest : public LyricStoreTest {};

// In traditional mode a name BIG5 cannot hold keeps its bytes on disk
// (UTF-8): the file is not renamed, still opens, and its lyric file still
// belongs to it; only the shown name is in BIG5.
TEST_F(ConvertNameTest, TraditionalModeKeepsTheNameOnDiskAndShowsItInBig5) {
  SetAnsiCodePage(kCodePageBig5);
  std::u16string folder(dir_.path().begin(), dir_.path().end());
  test::WriteFile(dir_ / "头发 - 歌手.m4a", "song");  // on disk in UTF-8
  test::WriteFile(dir_ / "头发 - 歌手.lrc", "lyrics");
  std::string narrow = ConvertNameToBig5(folder + u"/头发 - 歌手.m4a");
  EXPECT_EQ(narrow, dir_ / "头发 - 歌手.m4a");
  EXPECT_EQ(ReadFile(narrow), "song");
  EXPECT_EQ(test::FolderNames(dir_.path()),
            (std::vector<std::string>{"头发 - 歌手.lrc", "头发 - 歌手.m4a"}));
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"头发 - 歌手.m4a", Encode("頭髮 - 歌手.m4a", kCodePageBig5)},
      {Encode("頭髮.m4a", kCodePageBig5), Encode("頭髮.m4a", kCodePageBig5)},  // BIG5 already
      {"plain.m4a", "plain.m4a"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
  SetAnsiCodePage(kCodePageGbk);  // not traditional mode: shown as it is
  EXPECT_EQ(ShownName("头发.m4a"), "头发.m4a");
}

TEST_F(ConvertNameTest, NamesBig5HoldsAreOnlyEncoded) {
  SetAnsiCodePage(kCodePageBig5);
  std::u16string folder(dir_.path().begin(), dir_.path().end());
  EXPECT_EQ(ConvertNameToBig5(folder + u"/頭髮.m4a"), dir_ / Encode("頭髮.m4a", kCodePageBig5));
  SetAnsiCodePage(kCodePageGbk);  // not traditional mode: never renamed
  test::WriteFile(dir_ / "x.m4a", "");
  EXPECT_EQ(ConvertNameToBig5(folder + u"/头发.m4a"), dir_ / Encode("头发.m4a", kCodePageGbk));
}

TEST_F(ConvertNameTest, ExistingTargetIsNotOverwritten) {
  SetAnsiCodePage(kCodePageBig5);
  std::u16string folder(dir_.path().begin(), dir_.path().end());
  std::string target = dir_ / Encode("頭髮.m4a", kCodePageBig5);
  test::WriteFile(target, "other");
  test::WriteFile(dir_ / "头发.m4a", "song");
  EXPECT_EQ(ConvertNameToBig5(folder + u"/头发.m4a"), dir_ / "头发.m4a");
  EXPECT_EQ(ReadFile(target), "other");
  EXPECT_EQ(ReadFile(dir_ / "头发.m4a"), "song");
}

// --- lumo-tool text --------------------------------------------------------

TEST(TextToolTest, ConvertsStandardInput) {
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
  r = test::Run({test::ToolPath(), "text", "store-lyric", dir / "gbk.lrc", dir / "none.lrc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(FileExists(dir / "none.lrc"));
}

}  // namespace
}  // namespace lumo
