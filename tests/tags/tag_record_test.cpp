/*
 * Checks that the seven text fields of a TagRecord are read from and written to MP4 files
 * correctly, with mutagen and ffprobe as independent witnesses. The record's texts are bytes in
 * the current ANSI code page while the file's items are normally UTF-8, so each test that depends
 * on the conversion selects a code page before it reads or writes. Files that a test changes
 * successfully are copies in a temporary folder. Besides the round trip, the tests cover the cuts
 * made for the record's limited fields, refused files and the command line tool.
 */
#include "tags/tag_record.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/code_page.h"
#include "support/mutagen_tags.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::MutagenTags;
using test::TempDir;
using test::TestData;

// Sets one text item with mutagen (value in UTF-8).
void MutagenSet(const std::string& path, const std::string& item, const std::string& value) {
  // Item and value travel as arguments, not inside the script text, so quotes or non-ASCII
  // characters in them need no escaping.
  auto r = test::Run({"/usr/bin/python3", "-c",
                      "import sys, mutagen.mp4 as m\n"
                      "f = m.MP4(sys.argv[1]); f[sys.argv[2]] = [sys.argv[3]]; f.save()\n",
                      path, item, value});
  // A failure here leaves only this helper; the calling test goes on.
  ASSERT_EQ(r.status, 0) << r.err;
}

std::string CopyOf(const TempDir& dir, const std::string& media) {
  std::string path = dir / media;
  test::WriteFile(path, test::ReadFile(TestData(media)));
  return path;
}

class TagRecordTest : public ::testing::Test {
 protected:
  // The code page outlives a test, so it is reset here, which also happens when an ASSERT ends the
  // test early.
  void TearDown() override { SetAnsiCodePage(0); }
  TempDir dir_;
};

TEST_F(TagRecordTest, ReadsTagsWrittenByOtherPrograms) {
  struct Case {
    std::string file;
    int codePage;
    TagRecord expected;
  } cases[] = {
      {"tagged-ap.m4a",
       kCodePageUtf8,
       {"AP Title", "AP Artist", "AP Composer", "AP Comment", "2021", "AP Album", "Rock"}},
      {"tagged-ff.m4a",
       kCodePageUtf8,
       {"中文标题", "歌手", "作曲", "ff comment", "1999", "专辑", "Electronica"}},
      {"tagged-ff.m4a",
       kCodePageGbk,
       {"\xD6\xD0\xCE\xC4\xB1\xEA\xCC\xE2", "\xB8\xE8\xCA\xD6", "\xD7\xF7\xC7\xFA", "ff comment",
        "1999", "\xD7\xA8\xBC\xAD", "Electronica"}},
      {"tagged-gnre.m4a", kCodePageUtf8, {"Numeric genre", "", "", "", "", "", "Rock"}},
  };
  // tagged-ff.m4a is in the table twice: the same stored items must come out as different bytes
  // under UTF-8 and GBK.
  for (const auto& c : cases) {
    SetAnsiCodePage(c.codePage);
    TagRecord record;
    ASSERT_EQ(ReadTags(TestData(c.file), &record), 0) << c.file;
    for (const TagField& field : kTagFields) {
      EXPECT_EQ(record.*field.member, c.expected.*field.member) << c.file << " " << field.name;
    }
  }
}

TEST_F(TagRecordTest, FileWithoutTagsLeavesTheRecordAsItWas) {
  TagRecord record;
  ASSERT_EQ(ReadTags(TestData("lc-stereo.m4a"), &record), 0);
  for (const TagField& field : kTagFields) EXPECT_EQ(record.*field.member, "") << field.name;
  // tagged-gnre.m4a has no album item, so a read that cleared absent fields would lose this text.
  // A caller that reuses a record for another song therefore keeps old values.
  record.album = "kept";
  ASSERT_EQ(ReadTags(TestData("tagged-gnre.m4a"), &record), 0);
  EXPECT_EQ(record.album, "kept");
  EXPECT_EQ(record.title, "Numeric genre");
}

TEST_F(TagRecordTest, WrittenTagsReadBackWithMutagenAndFfprobe) {
  SetAnsiCodePage(kCodePageGbk);
  std::string song = CopyOf(dir_, "tagged-ap.m4a");
  TagRecord record;
  record.title = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
  record.artist = "Artist";
  record.composer = "Composer";
  record.comment = "";  // removes the file's comment
  record.year = "2024";
  record.album = "Album \xB8\xE8";
  record.genre = "Jazz";
  ASSERT_EQ(WriteTags(song, record), 0);
  auto tags = MutagenTags(song);
  EXPECT_EQ(tags["©nam"], "中文");
  EXPECT_EQ(tags["©ART"], "Artist");
  EXPECT_EQ(tags["©wrt"], "Composer");
  // count() tells a removed item from an empty one; operator[] would give "" for both.
  EXPECT_EQ(tags.count("©cmt"), 0u);
  EXPECT_EQ(tags["©day"], "2024");
  EXPECT_EQ(tags["©alb"], "Album 歌");
  EXPECT_EQ(tags["©gen"], "Jazz");
  // The comment is requested too, so its absence from the output confirms the removal.
  auto probe = test::Run({"ffprobe", "-v", "error", "-show_entries",
                          "format_tags=title,genre,comment", "-of", "default=nw=1", song});
  // In file order: the title keeps its place, the genre that replaces the
  // numeric one comes last.
  EXPECT_EQ(probe.out, "TAG:title=中文\nTAG:genre=Jazz\n");
  TagRecord back;
  ASSERT_EQ(ReadTags(song, &back), 0);
  for (const TagField& field : kTagFields) {
    EXPECT_EQ(back.*field.member, record.*field.member) << field.name;
  }
  // The audio is untouched.
  EXPECT_EQ(test::FfmpegDecode(song), test::FfmpegDecode(TestData("tagged-ap.m4a")));
}

TEST_F(TagRecordTest, TextGenreReplacesANumericOne) {
  std::string song = CopyOf(dir_, "tagged-gnre.m4a");
  TagRecord record;
  // An empty field removes its item on writing, so the record is filled from the file first to
  // carry the title over.
  ASSERT_EQ(ReadTags(song, &record), 0);
  record.genre = "Blues";
  ASSERT_EQ(WriteTags(song, record), 0);
  TagRecord back;
  ASSERT_EQ(ReadTags(song, &back), 0);
  EXPECT_EQ(back.genre, "Blues");
  EXPECT_EQ(MutagenTags(song)["©gen"], "Blues");
}

TEST_F(TagRecordTest, LongTitlesAreCutAtACharacterBoundary) {
  std::string song = CopyOf(dir_, "lc-stereo.m4a");
  std::string zhong = "中";  // 3 bytes in UTF-8, 2 in GBK
  std::string utf8Title;
  for (int i = 0; i < 45; ++i) utf8Title += zhong;  // 135 bytes
  MutagenSet(song, "©nam", utf8Title + "🎵");
  TagRecord record;
  SetAnsiCodePage(kCodePageUtf8);
  ASSERT_EQ(ReadTags(song, &record), 0);
  EXPECT_EQ(record.title, utf8Title.substr(0, 40 * 3));  // UTF-8 texts: 40 characters
  // 39 characters and the emoji make 40, so only the "b" is dropped. The result has 117 + 4 = 121
  // bytes, and the emoji would be two UTF-16 units: the limit counts neither of these.
  MutagenSet(song, "©nam", utf8Title.substr(0, 39 * 3) + "🎵b");
  ASSERT_EQ(ReadTags(song, &record), 0);
  EXPECT_EQ(record.title, utf8Title.substr(0, 39 * 3) + "🎵");  // an emoji is one

  std::string gbkTitle = "a";  // 1 + 29 x 2 + 1 = 60 bytes in GBK
  for (int i = 0; i < 29; ++i) gbkTitle += zhong;
  MutagenSet(song, "©nam", gbkTitle + "b");
  SetAnsiCodePage(kCodePageGbk);
  ASSERT_EQ(ReadTags(song, &record), 0);
  // The title has only 31 characters and is still cut, because in GBK the limit is 40 bytes.
  std::string expected = "a";
  for (int i = 0; i < 19; ++i) expected += "\xD6\xD0";
  EXPECT_EQ(record.title, expected);  // 39 bytes: the 20th character would end at byte 41

  MutagenSet(song, "©day", "2021-03-25T00:00:00Z");
  ASSERT_EQ(ReadTags(song, &record), 0);
  EXPECT_EQ(record.year, "2021");
}

// Items whose bytes are not UTF-8 were stored in the code page by older
// writers: they are taken as they are.
TEST_F(TagRecordTest, NonUtf8ItemBytesAreTakenAsTheCodePage) {
  std::string song = CopyOf(dir_, "lc-stereo.m4a");
  // The placeholder has as many bytes as the GBK text that replaces it, so the sizes recorded in
  // the file stay right. Mutagen itself would store the text as UTF-8.
  MutagenSet(song, "©nam", "QQQQ");
  std::string bytes = test::ReadFile(song);
  size_t at = bytes.find("QQQQ");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, "\xD6\xD0\xCE\xC4");  // 中文 in GBK
  test::WriteFile(song, bytes);
  // Under UTF-8 the bytes are just as invalid, yet they must arrive unconverted and without
  // substitutes.
  for (int codePage : {kCodePageGbk, kCodePageUtf8}) {
    SetAnsiCodePage(codePage);
    TagRecord record;
    ASSERT_EQ(ReadTags(song, &record), 0);
    EXPECT_EQ(record.title, "\xD6\xD0\xCE\xC4") << codePage;
  }
}

TEST_F(TagRecordTest, NonMp4FilesAreRefused) {
  TagRecord record;
  record.title = "untouched";
  // A file of another format, a missing file and a folder. One record serves all three, so its
  // title must survive every failed read.
  for (const std::string& path : {TestData("tone-stereo.wav"), dir_ / "missing.m4a", dir_.path()}) {
    EXPECT_EQ(ReadTags(path, &record), -1) << path;
    EXPECT_EQ(WriteTags(path, record), -1) << path;
  }
  EXPECT_EQ(record.title, "untouched");
  // The write above was aimed at the shared test file itself, not at a copy.
  EXPECT_EQ(test::ReadFile(TestData("tone-stereo.wav")).substr(0, 4), "RIFF");
}

TEST_F(TagRecordTest, ToolPrintsAndSetsFields) {
  std::string song = CopyOf(dir_, "tagged-ap.m4a");
  std::string tool = test::ToolPath();
  // Two fields are set in one run; the empty value clears the comment, which is then printed as a
  // bare "comment=".
  auto set = test::Run({tool, "tags", song, "--set", "title=New Title", "--set", "comment="});
  EXPECT_EQ(set.status, 0) << set.err;
  auto print = test::Run({tool, "tags", song});
  EXPECT_EQ(print.status, 0);
  EXPECT_EQ(print.out,
            "title=New Title\nartist=AP Artist\ncomposer=AP Composer\ncomment=\nyear=2021\n"
            "album=AP Album\ngenre=Rock\n");
  // An unknown field name and a --set without a value exit with 2, a file that is not MP4 with 1.
  EXPECT_EQ(test::Run({tool, "tags", song, "--set", "mood=x"}).status, 2);
  EXPECT_EQ(test::Run({tool, "tags", song, "--set"}).status, 2);
  EXPECT_EQ(test::Run({tool, "tags", TestData("tone-stereo.wav")}).status, 1);
}

}  // namespace
}  // namespace lumo
