#include "playlist/playlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "settings/settings.h"
#include "shell/wiring/wiring.h"
#include "support/test_support.h"
#include "text/chinese_conversion.h"

namespace lumo {
namespace {

class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override { playlist_ = Playlist(); }
  void TearDown() override {
    SetAnsiCodePage(0);
    SetConversionSource({});
  }
  // A playlist of songs named by single letters: "abc" gives a, b, c.
  void Fill(const std::string& names) {
    for (char c : names)
      playlist_.AddEntry(std::string("/m/") + c + ".m4a", std::string(1, c) + ".m4a", "");
  }
  std::string Order() const {
    std::string order;
    for (int i = 0; i < playlist_.Count(); ++i) order += playlist_.EntryAt(i)->title;
    return order;
  }
  Playlist playlist_;
  Settings settings_;
};

TEST(PlaylistNavigationTest, EveryRuleInEveryMode) {
  // mode, current song, count, rand(): next, previous, after the end.
  using M = PlayMode;
  struct Case {
    PlayMode mode;
    int n, count, random;
    int next, previous, afterEnd;
  } cases[] = {
      {M::kNormal, 2, 5, 0, 3, 1, 3},        // normal, in the middle
      {M::kNormal, 5, 5, 0, 1, 4, 0},        // normal, last song: the end stops
      {M::kNormal, 1, 5, 0, 2, 5, 2},        // normal, first song: previous wraps
      {M::kListRepeat, 5, 5, 0, 1, 4, 1},    // list repeat, last song
      {M::kListRepeat, 1, 5, 0, 2, 5, 2},    // list repeat, first song
      {M::kSingleRepeat, 3, 5, 0, 4, 2, 3},  // single repeat: the end repeats, commands move
      {M::kSingleRepeat, 5, 5, 0, 1, 4, 5},  // single repeat, last song
      {M::kSingleRepeat, 7, 5, 0, 1, 1, 1},  // beyond the count after deletions
      {M::kNormal, 7, 5, 0, 1, 1, 0},        // normal, beyond the count
      {M::kShuffle, 2, 5, 12, 3, 3, 3},      // shuffle: r mod count + 1
      {M::kShuffle, 4, 5, 9, 5, 5, 5},       // shuffle may pick the current song
      {M{9}, 3, 5, 77, 4, 2, 3},             // unknown mode: single repeat at the end, else moves
      {M{-1}, 5, 5, 0, 1, 4, 5},             // unknown mode, last song: repeated
      {M::kListRepeat, 0, 5, 0, 1, 5, 1},    // no current song
      {M::kListRepeat, -3, 5, 0, 1, 5, 1},   // a hand-edited negative number
      {M::kNormal, 1, 1, 0, 1, 1, 0},        // one song, normal
      {M::kListRepeat, 1, 1, 0, 1, 1, 1},    // one song, list repeat
      {M::kListRepeat, 1, 0, 0, 0, 0, 0},    // empty list
      {M::kShuffle, 1, 0, 5, 0, 0, 0},       // empty list, shuffle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " n " + std::to_string(c.n) +
                 " count " + std::to_string(c.count));
    EXPECT_EQ(NextSongNo(c.mode, c.n, c.count, c.random), c.next);
    EXPECT_EQ(PreviousSongNo(c.mode, c.n, c.count, c.random), c.previous);
    EXPECT_EQ(SongNoAfterEnd(c.mode, c.n, c.count, c.random), c.afterEnd);
  }
}

TEST_F(PlaylistTest, RulesReadThePlayModeAndTheSeededRand) {
  Fill("abcde");
  playlist_.currentSongNo = 5;
  settings_.playMode = PlayMode::kNormal;
  EXPECT_EQ(SongNoAfterEnd(playlist_, settings_.playMode), 0);
  EXPECT_EQ(NextSongNo(playlist_, settings_.playMode), 1);
  settings_.playMode = PlayMode::kSingleRepeat;
  EXPECT_EQ(SongNoAfterEnd(playlist_, settings_.playMode), 5);
  settings_.playMode = PlayMode::kShuffle;
  std::srand(7);
  int expected[3];
  for (int& e : expected) e = std::rand() % 5 + 1;
  std::srand(7);
  EXPECT_EQ(NextSongNo(playlist_, settings_.playMode), expected[0]);
  EXPECT_EQ(PreviousSongNo(playlist_, settings_.playMode), expected[1]);
  EXPECT_EQ(SongNoAfterEnd(playlist_, settings_.playMode), expected[2]);
}

TEST_F(PlaylistTest, MoveEntryCorrectsTheCurrentSong) {
  // Five entries a..e; move f after t with the current song c (1-based).
  struct Case {
    int f, t, current;
    std::string order;
    int expected;
  } cases[] = {
      {0, 2, 1, "bcade", 3},  // the current song moves down
      {3, 0, 4, "adbce", 2},  // the current song moves up
      {2, 1, 3, "abcde", 3},  // after its own predecessor: nothing changes
      {0, 3, 3, "bcdae", 2},  // a song above moved below the current one
      {4, 1, 3, "abecd", 4},  // a song below moved above the current one
      {0, 2, 5, "bcade", 5},  // the current song is outside the moved range
      {1, 4, 2, "acdeb", 5},  // to the end
      {5, 1, 2, "abcde", 2},  // not a valid index: nothing moves
      {1, 5, 2, "abcde", 2},  // no entry 5 to follow
      {2, 2, 3, "abcde", 3},  // onto itself
  };
  for (const auto& c : cases) {
    SetUp();
    Fill("abcde");
    playlist_.currentSongNo = c.current;
    MovePlaylistEntry(playlist_, c.f, c.t);
    EXPECT_EQ(Order(), c.order) << c.f << " after " << c.t;
    EXPECT_EQ(playlist_.currentSongNo, c.expected) << c.f << " after " << c.t;
  }
}

TEST_F(PlaylistTest, LookupsByNumberAndIndex) {
  EXPECT_EQ(playlist_.PathOf(1), nullptr);
  Fill("abc");
  playlist_.EntryAt(1)->lyricFile = "b.lrc";
  EXPECT_EQ(*playlist_.PathOf(0), "/m/a.m4a");
  EXPECT_EQ(*playlist_.PathOf(-3), "/m/a.m4a");
  EXPECT_EQ(*playlist_.PathOf(3), "/m/c.m4a");
  EXPECT_EQ(playlist_.PathOf(4), nullptr);
  EXPECT_EQ(*playlist_.LyricFileOf(2), "b.lrc");
  EXPECT_EQ(playlist_.LyricFileOf(4), nullptr);
  EXPECT_EQ(playlist_.EntryAt(-1), nullptr);
  EXPECT_EQ(playlist_.EntryAt(3), nullptr);
  playlist_.RemoveAt(3);
  playlist_.RemoveAt(-1);
  EXPECT_EQ(Order(), "abc");
  playlist_.RemoveAt(1);
  EXPECT_EQ(Order(), "ac");
}

TEST_F(PlaylistTest, RemovingASetOfIndexesKeepsTheOthersInOrder) {
  const struct {
    std::set<int> indexes;
    const char* left;
  } cases[] = {
      {{}, "abcdef"},        {{0}, "bcdef"},           {{5}, "abcde"},
      {{1, 3, 4}, "acf"},    {{-2, 2, 6, 9}, "abdef"}, {{0, 1, 2, 3, 4, 5}, ""},
      {{-1, 6}, "abcdef"},
  };
  for (const auto& c : cases) {
    playlist_.Clear();
    Fill("abcdef");
    playlist_.RemoveAt(c.indexes);
    EXPECT_EQ(Order(), c.left) << c.left;
  }
  // The path counts follow: a removed copy leaves the other one known.
  playlist_.Clear();
  Fill("aba");
  playlist_.RemoveAt(std::set<int>{0, 1});
  playlist_.EntryAt(0)->sampleCount = 99;
  Fill("a");
  EXPECT_EQ(playlist_.EntryAt(0)->sampleCount, 0u);
}

TEST_F(PlaylistTest, AddingAPathAgainMarksItsFormatUnread) {
  playlist_.AddEntry("/m/Tune.M4A", "Tune.M4A", "");
  playlist_.AddEntry("/m/other.m4a", "other.m4a", "");
  playlist_.EntryAt(0)->sampleCount = 99;
  playlist_.EntryAt(1)->sampleCount = 99;
  playlist_.AddEntry("/m/Tune.M4A", "Tune.M4A", "x.lrc");
  ASSERT_EQ(playlist_.Count(), 3);
  EXPECT_EQ(playlist_.EntryAt(0)->sampleCount, 0u);
  EXPECT_EQ(playlist_.EntryAt(1)->sampleCount, 99u);
  EXPECT_EQ(playlist_.EntryAt(2)->title, "Tune");
  EXPECT_EQ(playlist_.EntryAt(2)->lyricFile, "x.lrc");
  // After removals, a path still in the list is still found.
  playlist_.RemoveAt(0);
  playlist_.EntryAt(1)->sampleCount = 99;
  playlist_.AddEntry("/m/Tune.M4A", "Tune.M4A", "");
  EXPECT_EQ(playlist_.EntryAt(1)->sampleCount, 0u);
  playlist_.Clear();
  playlist_.AddEntry("/m/Tune.M4A", "Tune.M4A", "");
  EXPECT_EQ(playlist_.Count(), 1);
}

// Stored entries go in uncounted; a later AddEntry still finds their paths,
// also after removals made before the counting.
TEST_F(PlaylistTest, AStoredPathAddedAgainMarksItsFormatUnread) {
  playlist_.AddStoredEntry("/m/Tune.M4A", "t.lrc");
  playlist_.AddStoredEntry("/m/other.m4a", "");
  playlist_.AddStoredEntry("/m/Tune.M4A", "");
  playlist_.AddStoredEntry("/m/gone.m4a", "");
  ASSERT_EQ(playlist_.Count(), 4);
  EXPECT_EQ(playlist_.EntryAt(0)->path, "/m/Tune.M4A");
  EXPECT_EQ(playlist_.EntryAt(0)->title, "Tune");
  EXPECT_EQ(playlist_.EntryAt(0)->lyricFile, "t.lrc");
  playlist_.RemoveAt(std::set<int>{0, 3});
  for (int i = 0; i < playlist_.Count(); ++i) playlist_.EntryAt(i)->sampleCount = 99;
  playlist_.AddEntry("/m/Tune.M4A", "Tune.M4A", "");
  EXPECT_EQ(playlist_.EntryAt(0)->sampleCount, 99u);
  EXPECT_EQ(playlist_.EntryAt(1)->sampleCount, 0u);
  // Counted now: a stored entry after it goes in as any other.
  playlist_.EntryAt(1)->sampleCount = 99;
  playlist_.AddStoredEntry("/m/other.m4a", "");
  EXPECT_EQ(playlist_.EntryAt(0)->sampleCount, 0u);
  EXPECT_EQ(playlist_.EntryAt(1)->sampleCount, 99u);
  playlist_.RemoveAt(0);
  playlist_.RemoveAt(1);
  playlist_.EntryAt(0)->sampleCount = 99;
  playlist_.AddEntry("/m/gone.m4a", "gone.m4a", "");
  EXPECT_EQ(playlist_.EntryAt(0)->sampleCount, 99u);
  playlist_.AddEntry("/m/Tune.M4A", "Tune.M4A", "");
  EXPECT_EQ(playlist_.EntryAt(0)->sampleCount, 0u);
}

TEST_F(PlaylistTest, TitlesDropTheLastFourBytesAtACharacterBoundary) {
  SetAnsiCodePage(kCodePageGbk);
  const std::string chinese = "\xD6\xD0\xCE\xC4";  // 中文
  std::string longName;
  for (int i = 0; i < 140; ++i) longName += "\xD6\xD0";  // 280 bytes
  struct Case {
    std::string name, title;
  } cases[] = {
      {"Tune.M4A", "Tune"},
      {chinese + ".m4a", chinese},
      {"x" + chinese + "z", "x"},  // the cut would split a character
      {"abc", "abc"},              // shorter than an extension: kept whole
      {".m4a", ""},
      {longName + ".m4a", longName.substr(0, 258)},  // 259 bytes at most, whole characters
  };
  for (const auto& c : cases) {
    playlist_.AddEntry("/m/" + c.name, c.name, "");
    EXPECT_EQ(playlist_.EntryAt(playlist_.Count() - 1)->title, c.title) << c.name;
  }
}

std::string Encoded(const std::string& utf8, int codePage) {
  std::string out;
  ConvertCodePage(kCodePageUtf8, codePage, utf8, &out);
  return out;
}

// A file from outside keeps the bytes the system gave, whatever the
// locale; only its row shows the name, decoded from the file system's
// encoding (a UTF-8 name as UTF-8 in any locale), with U+FFFD for bytes
// that decode in neither, never "?".
TEST_F(PlaylistTest, IncomingPathsKeepTheirBytesAndOnlyTheRowDecodesThem) {
  const std::string gbk = Encoded("曲目 001", kCodePageGbk);
  const std::string big5 = Encoded("曲目 001", kCodePageBig5);
  struct Case {
    const char* what;
    int locale;
    std::string name;
    std::string title;
  } cases[] = {
      {.what = "plain", .locale = kCodePageUtf8, .name = "Tune", .title = "Tune"},
      {.what = "utf8", .locale = kCodePageUtf8, .name = "曲目 001", .title = "曲目 001"},
      {.what = "gbk in gbk", .locale = kCodePageGbk, .name = gbk, .title = "曲目 001"},
      {.what = "big5 in big5", .locale = kCodePageBig5, .name = big5, .title = "曲目 001"},
      {.what = "utf8 in big5", .locale = kCodePageBig5, .name = "曲目 001", .title = "曲目 001"},
      {.what = "utf8 in gbk", .locale = kCodePageGbk, .name = "周杰伦 叶惠美", .title = "周杰伦 叶惠美"},
      {.what = "gbk in utf8", .locale = kCodePageUtf8, .name = gbk, .title = "\uFFFD\uFFFD\u013F 001"},
  };
  for (const Case& c : cases) {
    SetLocaleCodePage(c.locale);
    Playlist playlist;
    const std::string path = "/music/" + c.name + ".m4a";
    AddIncomingFile(playlist, settings_, path);
    ASSERT_EQ(playlist.Count(), 1) << c.what;
    EXPECT_EQ(playlist.EntryAt(0)->path, path) << c.what;
    EXPECT_EQ(playlist.EntryAt(0)->title, c.title) << c.what;
  }
  SetLocaleCodePage(0);
}

TEST_F(PlaylistTest, IsConvertingComparesWithTheRunningJobs) {
  EXPECT_FALSE(playlist_.IsConverting("/m/a.m4a"));
  EXPECT_FALSE(playlist_.IsConverting(""));
  SetConversionSource([] {
    return std::vector<ConvertingFile>{{"/m/a.m4a", 0.0f}, {"/m/c.m4a", 40.0f}};
  });
  struct Case {
    const char* path;
    float percent;  // negative: not converting
  } cases[] = {{"/m/a.m4a", 0.0f}, {"/m/c.m4a", 40.0f}, {"/m/b.m4a", -1.0f}, {"", -1.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(playlist_.IsConverting(c.path), c.percent >= 0) << c.path;
    EXPECT_EQ(playlist_.ConversionPercent(c.path), c.percent) << c.path;
  }
}

TEST_F(PlaylistTest, EntryInfoComesFromTheSongFile) {
  test::TempDir dir;
  std::string song = dir / "song.m4a";
  ASSERT_EQ(test::Run({"ffmpeg", "-v", "error", "-i", test::TestData("lc-stereo.m4a"), "-c", "copy",
                       "-metadata", "title=My Title", "-metadata", "artist=Somebody", song})
                .status,
            0);
  playlist_.AddEntry(song, "song.m4a", "");
  playlist_.AddEntry(dir / "missing.m4a", "missing.m4a", "");
  PlaylistEntry* entry = playlist_.EntryAt(0);
  ASSERT_EQ(ReadEntryInfo(entry), 0);
  EXPECT_GT(entry->sampleCount, 0u);
  EXPECT_EQ(entry->sampleRate, 44100u);
  EXPECT_EQ(entry->channels, 2u);
  EXPECT_EQ(entry->tagTitle, "My Title");
  EXPECT_EQ(entry->tagArtist, "Somebody");
  EXPECT_EQ(ReadEntryInfo(playlist_.EntryAt(1)), -1);
  EXPECT_EQ(playlist_.EntryAt(1)->sampleCount, 0u);
}

}  // namespace
}  // namespace lumo
