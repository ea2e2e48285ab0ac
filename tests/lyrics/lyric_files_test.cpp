// Loading a song's lyrics from the lyrics folder or its tags, the lyric
// search hook, dropped and removed lyric files, and the offset keys.
#include "lyrics/lyric_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lyrics/lyric_timeline.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "support/test_support.h"
#include "text/chinese_conversion.h"
#include "text/lyric_store.h"

namespace lumo {
namespace {

// What the yes/no stub below was asked, in order, each as "caption|text", and the reply it gives.
// Both sit at namespace scope because the stub is a plain function with no fixture to reach. SetUp
// empties the questions but leaves the reply as the last test set it, so a test that asks
// something sets its answer first.
std::vector<std::string> questions;
bool answer = false;
// Stands in for the message box: it records the question and replies at once, so no test waits for
// a user. Caption and text are joined so that one comparison checks both.
bool Answer(std::string_view text, std::string_view caption) {
  questions.push_back(std::string(caption) + "|" + std::string(text));
  return answer;
}

// Gives each test a temporary folder with an empty lyrics folder in it, and replaces the two ways
// out of the code, the question and the lyric search, with recorders.
class LyricFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With UTF-8 as the code page, lines that were loaded compare directly with the literals in
    // this source.
    SetAnsiCodePage(kCodePageUtf8);
    lyricsDir_ = dir_ / "Lyrics";
    std::filesystem::create_directories(test::FsPath(lyricsDir_));
    SetYesNoHandler(&Answer);
    questions.clear();
    SetLyricSearchStarter([this](const std::string& song) { searches_.push_back(song); });
  }
  void TearDown() override {
    // The search starter captures this fixture, so it must be gone before the fixture is. The code
    // page is global too and would otherwise carry over into the next test.
    SetYesNoHandler(nullptr);
    SetLyricSearchStarter(nullptr);
    SetAnsiCodePage(0);
  }
  std::string Lyric(const std::string& name) const { return lyricsDir_ + "/" + name; }

  test::TempDir dir_;
  std::string lyricsDir_;  // the settings' lyrics folder
  // The songs a search was started for. Nothing is really searched, so a load that starts one
  // still ends without lines.
  std::vector<std::string> searches_;
  LyricState lyrics_;
};

// Only the last extension is replaced: a dot in a folder's name or earlier in the song's name
// stays, and a name without an extension just gets ".lrc".
TEST_F(LyricFilesTest, LyricFilePathUsesTheSongsName) {
  EXPECT_EQ(LyricFilePath(lyricsDir_, "/music/Moon.m4a"), Lyric("Moon.lrc"));
  EXPECT_EQ(LyricFilePath(lyricsDir_, "/music/a.b/Moon River.x.m4a"), Lyric("Moon River.x.lrc"));
  EXPECT_EQ(LyricFilePath(lyricsDir_, "Bare"), Lyric("Bare.lrc"));
}

TEST_F(LyricFilesTest, LoadFindsRemembersAndSearches) {
  test::WriteFile(Lyric("Moon.lrc"), "[00:01]moon\n");
  test::WriteFile(Lyric("Other.lrc"), "[00:02]other\n");
  test::WriteFile(Lyric("Empty.lrc"), "");
  struct Case {
    const char* song;
    // The remembered name goes in here, and lyricFileAfter is what the load leaves in its place:
    // the name of the file it found, or nothing. "Gone.lrc" is therefore forgotten, while
    // "Other.lrc" wins over the song's own "Moon.lrc".
    std::string lyricFile;
    // The lyric mode. With it at 0 a missing file starts no search; at 1 it starts exactly one.
    int mode;
    LyricLines lines;
    std::string lyricFileAfter;
    size_t searches;
  };
  const Case cases[] = {
      {"/m/Moon.m4a", "", 0, {{100, "moon"}}, "Moon.lrc", 0},
      {"/m/Moon.m4a", "Other.lrc", 0, {{200, "other"}}, "Other.lrc", 0},
      {"/m/Missing.m4a", "", 0, {}, "", 0},
      {"/m/Missing.m4a", "", 1, {}, "", 1},
      {"/m/Missing.m4a", "Gone.lrc", 1, {}, "", 1},
      {"/m/Empty.m4a", "", 1, {}, "", 0},  // an empty file starts no search
  };
  for (const Case& c : cases) {
    lyrics_.lyricMode = c.mode;
    searches_.clear();
    // Load writes the name back through the pointer, so it gets a copy and the table stays as it
    // is.
    std::string lyricFile = c.lyricFile;
    lyrics_.timeline.Load(c.song, &lyricFile, lyrics_.lyricMode, lyricsDir_);
    EXPECT_EQ(lyrics_.timeline.lines(), c.lines) << c.song << " " << c.lyricFile;
    EXPECT_EQ(lyricFile, c.lyricFileAfter) << c.song << " " << c.lyricFile;
    EXPECT_EQ(searches_.size(), c.searches) << c.song << " " << c.lyricFile;
    // Every load starts over at the first line with the fade at its beginning, 16. Without lines
    // the cursor equals the end as well.
    EXPECT_EQ(lyrics_.timeline.cursor(), lyrics_.timeline.lines().begin());
    EXPECT_EQ(lyrics_.timeline.currentLineFade, 16);
  }
}

TEST_F(LyricFilesTest, TagLyricsWithTimesComeBeforeASearch) {
  std::string song = dir_ / "Tagged.m4a";
  // The tag is written into a copy, so the demo song in the source tree stays unchanged.
  test::Run({"cp", test::SourceDir() + "/resources/demo/demo.m4a", song});
  // The script passes through two levels of escapes: a single "\n" here ends a Python line, while
  // "\\n" reaches Python as an escape inside its string and becomes the line break in the tag.
  test::CommandResult r =
      test::Run({"/usr/bin/python3", "-c",
                 "import sys\nfrom mutagen.mp4 import MP4\nf = MP4(sys.argv[1])\n"
                 "f['\\xa9lyr'] = ['[00:01.00]标签里的歌词\\n[00:03.00]from the tag']\nf.save()\n",
                 song});
  ASSERT_EQ(r.status, 0) << r.err;
  // In this mode a song without lyrics would start a search, so the empty search list below shows
  // that the tag was enough.
  lyrics_.lyricMode = 1;
  std::string lyricFile;
  lyrics_.timeline.Load(song, &lyricFile, lyrics_.lyricMode, lyricsDir_);
  EXPECT_EQ(lyrics_.timeline.lines(), (LyricLines{{100, "标签里的歌词"}, {300, "from the tag"}}));
  EXPECT_TRUE(searches_.empty());
  // Lyrics from a tag have no file behind them, and the empty name says so.
  EXPECT_EQ(lyrics_.timeline.loadedFile(), "");
  // A lyric file wins over the tag.
  test::WriteFile(LyricFilePath(lyricsDir_, song), "[00:02]file\n");
  lyrics_.timeline.Load(song, &lyricFile, lyrics_.lyricMode, lyricsDir_);
  EXPECT_EQ(lyrics_.timeline.lines(), (LyricLines{{200, "file"}}));
}

TEST_F(LyricFilesTest, ImportAsksAndStores) {
  const std::string kSong = "/m/Moon River.m4a";
  std::string gbk = "[00:01]\xD6\xD0\xCE\xC4\r\n";  // 中文 in GBK: copied as it is
  test::WriteFile(dir_ / "Moon.LRC", gbk);
  answer = false;
  // Refusing leaves no trace: no file in the lyrics folder and no reload requested.
  EXPECT_FALSE(ImportLyricFile(lyrics_, lyricsDir_, dir_ / "Moon.LRC", kSong));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Lumo|确定是 \"Moon River.m4a\" 的歌词 ?");
  EXPECT_FALSE(test::FileExists(Lyric("Moon River.lrc")));
  EXPECT_EQ(lyrics_.reloadLyrics, 0);

  answer = true;
  EXPECT_TRUE(ImportLyricFile(lyrics_, lyricsDir_, dir_ / "Moon.LRC", kSong));
  // The copy takes the song's name, not that of the dropped file. Its GBK bytes are kept even
  // though the code page is UTF-8.
  EXPECT_EQ(test::ReadFile(Lyric("Moon River.lrc")), gbk);
  EXPECT_EQ(lyrics_.reloadLyrics, 1);
  // Unicode content is stored in the code page (UTF-8 without signature).
  test::WriteFile(dir_ / "bom.lrc", "\xEF\xBB\xBF[00:01]中文\n");
  // A second import for the same song replaces the file stored by the first.
  EXPECT_TRUE(ImportLyricFile(lyrics_, lyricsDir_, dir_ / "bom.lrc", kSong));
  EXPECT_EQ(test::ReadFile(Lyric("Moon River.lrc")), "[00:01]中文\n");
  // The answer is still yes here, so it is the unreadable source that makes the import fail.
  EXPECT_FALSE(ImportLyricFile(lyrics_, lyricsDir_, dir_ / "absent.lrc", kSong));

  // The extension is matched without regard to case and by its first letters, so ".lrcx" passes.
  // It must belong to the file's name, not to a folder's.
  EXPECT_TRUE(IsLyricFileName("/x/a.LRC"));
  EXPECT_TRUE(IsLyricFileName("/x/a.lrcx"));
  EXPECT_FALSE(IsLyricFileName("/x.lrc/a"));
  EXPECT_FALSE(IsLyricFileName("/x/a.lr"));
}

// The question names the song as its row shows it, in any locale: the
// name's bytes (UTF-8, or the locale's code page) decoded, never mixed raw
// into the question's text.
TEST_F(LyricFilesTest, TheQuestionShowsTheSongsNameInEveryLocale) {
  // Builds a name's raw bytes in a code page, as a file system in such a locale would hold them.
  auto encoded = [](const std::string& utf8, int codePage) {
    std::string out;
    EXPECT_TRUE(ConvertCodePage(kCodePageUtf8, codePage, utf8, &out));
    return out;
  };
  struct Case {
    const char* what;
    int locale;
    std::string name;
  } cases[] = {
      {.what = "utf8 in big5", .locale = kCodePageBig5, .name = "晴天 hash"},
      {.what = "big5 in big5",
       .locale = kCodePageBig5,
       .name = encoded("晴天 hash", kCodePageBig5)},
      {.what = "gbk in gbk", .locale = kCodePageGbk, .name = encoded("晴天 hash", kCodePageGbk)},
      {.what = "utf8 in utf8", .locale = kCodePageUtf8, .name = "晴天 hash"},
  };
  SetAnsiCodePage(0);  // the player's own: UTF-8 inside
  answer = false;
  for (const Case& c : cases) {
    // Only the locale's code page changes between cases, so the expected questions are the same
    // UTF-8 text in all of them.
    SetLocaleCodePage(c.locale);
    questions.clear();
    test::WriteFile(dir_ / "x.lrc", "[00:01]x\n");
    // Both calls ask before they act, and the answer is no, so each case adds exactly two
    // questions and changes no lyric file.
    ImportLyricFile(lyrics_, lyricsDir_, dir_ / "x.lrc", "/m/" + c.name + ".m4a");
    RemoveLyricFile(lyricsDir_, "/m/" + c.name + ".m4a");
    ASSERT_EQ(questions.size(), 2u) << c.what;
    EXPECT_EQ(questions[0], "Lumo|确定是 \"晴天 hash.m4a\" 的歌词 ?") << c.what;
    EXPECT_EQ(questions[1], "Lumo|确定删除 \"晴天 hash.lrc\" 歌词 ?") << c.what;
  }
  // A lyric file the locale's code page cannot hold is stored in UTF-8,
  // and the desktop line says so.
  answer = true;
  // GBK has no code for the emoji in the next line, which forces the fallback to UTF-8.
  SetLocaleCodePage(kCodePageGbk);
  test::WriteFile(dir_ / "emoji.lrc", "[00:01]晴天 🎵\n");
  EXPECT_TRUE(ImportLyricFile(lyrics_, lyricsDir_, dir_ / "emoji.lrc", "/m/Moon.m4a"));
  EXPECT_EQ(test::ReadFile(Lyric("Moon.lrc")), "[00:01]晴天 🎵\n");
  std::string note;
  // The desktop line's text is held in the locale's code page, so it is converted back before the
  // comparison.
  ConvertCodePage(kCodePageGbk, kCodePageUtf8, lyrics_.windowText, &note);
  EXPECT_EQ(note, kStoredInUtf8Note);
  // TearDown resets only the other code page; this one has to be put back here.
  SetLocaleCodePage(0);
}

TEST_F(LyricFilesTest, RemoveAsksAndDeletes) {
  test::WriteFile(Lyric("Moon.lrc"), "[00:01]moon\n");
  answer = false;
  EXPECT_FALSE(RemoveLyricFile(lyricsDir_, "/m/Moon.m4a"));
  // The question names the lyric file that will go, not the song it was asked for.
  EXPECT_EQ(questions.back(), "Lumo|确定删除 \"Moon.lrc\" 歌词 ?");
  EXPECT_TRUE(test::FileExists(Lyric("Moon.lrc")));
  answer = true;
  EXPECT_TRUE(RemoveLyricFile(lyricsDir_, "/m/Moon.m4a"));
  EXPECT_FALSE(test::FileExists(Lyric("Moon.lrc")));
}

// A new tag goes to the very front, behind a signature if there is one, and ends its line as the
// text does, or with CR LF when the text has no LF. An offset tag standing before the first timed
// line is changed in place instead. Everything else must come back byte for byte.
TEST(LyricOffset, ShiftKeepsTheOtherBytes) {
  struct Case {
    const char* name;
    std::string in;
    int delta;
    std::string out;
    // The new value of the first offset in the text, which is not always the delta: 200 moved by
    // 500 gives 700.
    int offset;
  };
  // In "LateOffsetGetsAFirst" the line at 00:01 stands before the only offset tag, so a tag of 0 +
  // 500 is put in front and the later one becomes 100 + 500 = 600. In "UnclosedTimeTag" the first
  // line has no valid time, so the tag after it still counts as the first and nothing is inserted.
  const Case cases[] = {
      {"Inserted", "[ti:x]\r\n[00:01]a\r\n", 500, "[offset:500]\r\n[ti:x]\r\n[00:01]a\r\n", 500},
      {"InsertedLf", "[00:01]a\n", -500, "[offset:-500]\n[00:01]a\n", -500},
      {"Replaced", "[ti:x]\n[Offset:+200]\n[00:01]a", 500, "[ti:x]\n[offset:700]\n[00:01]a", 700},
      {"EveryOffsetMoves", "[offset:100]\n[00:01]a\n[offset:-100]\n[00:02]b", -500,
       "[offset:-400]\n[00:01]a\n[offset:-600]\n[00:02]b", -400},
      {"LateOffsetGetsAFirst", "[00:01]a\n[offset:100]\n[00:02]b", 500,
       "[offset:500]\n[00:01]a\n[offset:600]\n[00:02]b", 500},
      {"GbkBytesStay", "[00:01]\xD6\x5B\xCE\xC4\n", 500, "[offset:500]\n[00:01]\xD6\x5B\xCE\xC4\n",
       500},
      {"SignatureStays", "\xEF\xBB\xBF[00:01]a", 500, "\xEF\xBB\xBF[offset:500]\r\n[00:01]a", 500},
      {"OtherOffTagsStay", "[official:yes]\n[off]\n[00:01]a\n", 500,
       "[offset:500]\n[official:yes]\n[off]\n[00:01]a\n", 500},
      {"Empty", "", 500, "[offset:500]\r\n", 500},
      {"CarriageReturnsOnly", "[00:01]a\r[00:02]b", 500, "[offset:500]\r\n[00:01]a\r[00:02]b", 500},
      {"TextAfterOffsetTag", "[offset:100]x\n[00:01]a", 500,
       "[offset:500]\n[offset:100]x\n[00:01]a", 500},
      {"OffsetWithoutValue", "[offset:]\n[00:01]a", 500, "[offset:500]\n[00:01]a", 500},
      {"BlankLinesStay", "[offset:0]\r\n\r\n\r\n[00:01]a", -100,
       "[offset:-100]\r\n\r\n\r\n[00:01]a", -100},
      {"OffsetAfterTags", "[ti:x]\n[ar:y]\n[offset:-50]\n[00:01]a", 50,
       "[ti:x]\n[ar:y]\n[offset:0]\n[00:01]a", 0},
      {"UnclosedTimeTag", "[00:01a\n[offset:100]\n", 500, "[00:01a\n[offset:600]\n", 600},
      {"WideCharacterTag", "[\xE4\xB8\xAD]\n", 500, "[offset:500]\n[\xE4\xB8\xAD]\n", 500},
  };
  for (const Case& c : cases) {
    int offset = 0;
    EXPECT_EQ(ShiftOffsetInText(c.in, c.delta, &offset), c.out) << c.name;
    EXPECT_EQ(offset, c.offset) << c.name;
  }
  // UTF-16 is edited in UTF-16, and the parser reads the result.
  std::string le = std::string(
      "\xFF\xFE[\0"
      "0\0"
      "0\0:\0"
      "0\0"
      "1\0]\0a\0",
      18);
  int offset = 0;
  std::string shifted = ShiftOffsetInText(le, 1000, &offset);
  // Ten bytes are the two of the signature and four UTF-16 units, "[off": the tag was inserted
  // behind the signature and in the text's own encoding.
  EXPECT_EQ(shifted.substr(0, 10), std::string("\xFF\xFE[\0o\0f\0f\0", 10));
  // The eight units of "[00:01]a", 16 bytes, follow the inserted tag unchanged.
  EXPECT_EQ(shifted.substr(shifted.size() - 16), le.substr(2));
  // UTF-16BE too; a stray last byte stays.
  auto be = [](const std::string& ascii) {
    std::string units;
    // ASCII in UTF-16BE is a zero byte before each character.
    for (char c : ascii) units += std::string{'\0', c};
    return units;
  };
  // The "x" makes the length odd, so it is half a unit. The tag is still found and moved, 1 + 1000
  // = 1001, and the odd byte stays at the end.
  shifted = ShiftOffsetInText("\xFE\xFF" + be("[offset:1]\n[00:01]a") + "x", 1000, &offset);
  EXPECT_EQ(shifted, "\xFE\xFF" + be("[offset:1001]\n[00:01]a") + "x");
  EXPECT_EQ(offset, 1001);
}

TEST_F(LyricFilesTest, OffsetKeysRewriteTheLoadedFile) {
  test::WriteFile(Lyric("Moon.lrc"), "[ti:Moon]\n[00:10.00]A\n");
  std::string lyricFile;
  // The offset keys act on the file the timeline loaded last, so a load has to come first.
  lyrics_.timeline.Load("/m/Moon.m4a", &lyricFile, lyrics_.lyricMode, lyricsDir_);
  EXPECT_TRUE(ShiftLyricOffset(lyrics_, 500));
  EXPECT_EQ(test::ReadFile(Lyric("Moon.lrc")), "[offset:500]\n[ti:Moon]\n[00:10.00]A\n");
  EXPECT_EQ(lyrics_.panelMessage, "歌词提前 0.5 秒");
  EXPECT_EQ(lyrics_.holdTime, 1000u);
  EXPECT_EQ(lyrics_.reloadLyrics, 1);
  // No load happens between these shifts, yet each builds on what the one before wrote: 500, 0,
  // -500.
  EXPECT_TRUE(ShiftLyricOffset(lyrics_, -500));
  EXPECT_TRUE(ShiftLyricOffset(lyrics_, -500));
  EXPECT_EQ(test::ReadFile(Lyric("Moon.lrc")), "[offset:-500]\n[ti:Moon]\n[00:10.00]A\n");
  lyrics_.timeline.Load("/m/Moon.m4a", &lyricFile, lyrics_.lyricMode, lyricsDir_);
  // Line times are in hundredths of a second and offsets in milliseconds. A negative offset delays
  // the line: 1000 + 50 = 1050.
  EXPECT_EQ(lyrics_.timeline.lines(), (LyricLines{{1050, "A"}}));
  // The message is worded by the sign of the whole offset, not by the key pressed, and zero gets a
  // wording of its own.
  EXPECT_EQ(OffsetMessageText(-500), "歌词延后 0.5 秒");
  EXPECT_EQ(OffsetMessageText(1500), "歌词提前 1.5 秒");
  EXPECT_EQ(OffsetMessageText(0), "歌词偏移 0 秒");
  // Lyrics that did not come from a file have nothing to store.
  std::string none;
  // This load finds nothing and must also forget "Moon.lrc", or the keys would go on shifting the
  // previous song's file.
  lyrics_.timeline.Load("/m/None.m4a", &none, lyrics_.lyricMode, lyricsDir_);
  EXPECT_FALSE(ShiftLyricOffset(lyrics_, 500));
}

// A stored lyric name is a file name in the lyrics folder and nothing
// else: a name that leads elsewhere counts as none (the song's own lyric
// file is taken), so the offset keys never write outside the folder.
TEST_F(LyricFilesTest, AStoredNameNeverLeavesTheLyricsFolder) {
  const std::string victim = dir_ / "outside/victim.txt";
  const std::string victimText = "[00:01.00]not lyrics of this song\n";
  for (const std::string& folder : {dir_ / "outside", Lyric("sub")})
    std::filesystem::create_directories(test::FsPath(folder));
  // This file is inside the lyrics folder, but one level down. A name with a folder in it is
  // refused even when it does not lead outside.
  test::WriteFile(Lyric("sub/victim.txt"), victimText);
  const std::string names[] = {"../outside/victim.txt",
                               "../../" + dir_.path().substr(1) + "/outside/victim.txt",
                               "sub/victim.txt",
                               "sub/../../outside/victim.txt",
                               "..",
                               "."};
  for (const std::string& name : names) {
    test::WriteFile(victim, victimText);
    // Each round shifts this file, so it is written anew. Left over from the round before, its
    // offset of 1000 would make the line load at 900 instead of 1000.
    test::WriteFile(Lyric("Moon.lrc"), "[00:10.00]A\n");
    std::string lyricFile = name;
    lyrics_.timeline.Load("/m/Moon.m4a", &lyricFile, lyrics_.lyricMode, lyricsDir_);
    EXPECT_EQ(lyrics_.timeline.lines(), (LyricLines{{1000, "A"}})) << name;
    // The refused name is also replaced, so it is not tried again at the next load.
    EXPECT_EQ(lyricFile, "Moon.lrc") << name;
    EXPECT_TRUE(ShiftLyricOffset(lyrics_, 1000)) << name;
    EXPECT_EQ(test::ReadFile(victim), victimText) << name;
    EXPECT_EQ(test::ReadFile(Lyric("sub/victim.txt")), victimText) << name;
    EXPECT_EQ(test::ReadFile(Lyric("Moon.lrc")), "[offset:1000]\n[00:10.00]A\n") << name;
  }
}

// Translation lines go through what the player does to a lyric file: a
// store in traditional mode (the file becomes GBK) and the offset keys;
// each line keeps its translation, shown in BIG5.
TEST_F(LyricFilesTest, TranslationsSurviveAStoreAndTheOffsetKeys) {
  // The store below converts between traditional and simplified characters and needs these tables.
  ASSERT_TRUE(LoadConversionTables());
  SetAnsiCodePage(kCodePageBig5);
  const std::string file = Lyric("Moon.lrc");
  ASSERT_EQ(StoreLyricText("[00:10.00]Moon river\n[00:10.00]月亮河\n"
                           "[00:20.00]Wider than a mile\n[00:20.00]比一英里还宽\n",
                           file),
            LyricStoreResult::kWritten);
  auto big5 = [](const char* utf8) {
    std::string out;
    ConvertCodePage(kCodePageUtf8, kCodePageBig5, utf8, &out);
    return out;
  };
  // Loads the file afresh and checks both lines at the given times. The load also makes it the
  // file that the next shift rewrites.
  auto expect = [&](int32_t first, int32_t second) {
    std::string lyricFile;
    lyrics_.timeline.Load("/m/Moon.m4a", &lyricFile, lyrics_.lyricMode, lyricsDir_);
    const LyricLines& lines = lyrics_.timeline.lines();
    // Four lines in the file give two entries: the second line with the same time becomes the
    // translation of the first.
    ASSERT_EQ(lines.size(), 2u);
    // The checks below use at(), which throws for a missing time, so a wrong time has to end the
    // lambda here.
    ASSERT_TRUE(lines.count(first) && lines.count(second)) << lines.begin()->first;
    EXPECT_EQ(lines.at(first).text, "Moon river");
    EXPECT_EQ(lines.at(first).Translation(), big5("月亮河"));
    // Stored from the simplified 宽, the character comes back as the traditional 寬.
    EXPECT_EQ(lines.at(second).Translation(), big5("比一英里還寬"));
  };
  expect(1000, 2000);
  ASSERT_TRUE(ShiftLyricOffset(lyrics_, 500));
  expect(950, 1950);
  // The shifts add up to 500 - 1000 = -500, so the lines end 50 hundredths later than at first.
  ASSERT_TRUE(ShiftLyricOffset(lyrics_, -1000));
  expect(1050, 2050);
}

}  // namespace
}  // namespace lumo
