// Songs that do not start, in a list with good ones: the song line names
// why, the play button rests, no lyrics are looked for, and after a moment
// the song after it by the play mode starts; a list where every song fails
// stops after one round.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/playback_engine.h"
#include "frame_fixture.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "support/play_button.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

class SongFailureTest : public FrameTest {
 protected:
  void Add(const std::string& path, const std::string& title) {
    playlist_.AddEntry(path, title + ".m4a", "");  // titled after the name
  }
  std::string Notice() const { return AnsiToUtf8(frame_->state().songLineNotice); }
  std::string Playing() const { return engine_->IsOpen() ? engine_->filePath() : std::string(); }
  bool LyricsAskedFor(const std::string& path) {
    for (const std::string& call : services_.Take())
      if (call == "LoadLyrics " + path) return true;
    return false;
  }
  TempDir dir_;
};

TEST_F(SongFailureTest, EachBadSongSaysWhyAndThePlayerGoesOn) {
  struct Bad {
    const char* title;
    std::string bytes;  // empty: no file
    bool exists;
    const char* says;
  };
  const std::string song = ReadFile(Song("long-he1.m4a"));
  const Bad bads[] = {
      {"gone", "", false, "文件不存在: gone"},
      {"noise", std::string(4096, '\x5A'), true, "不是 M4A 文件: noise"},
      {"cut", song.substr(0, 20000), true, "文件已损坏: cut"},
  };
  const std::string first = Song("short-lc.m4a"), last = Song("he2-stereo.m4a");
  Add(first, "first");
  for (const Bad& b : bads) {
    const std::string path = dir_ / (std::string(b.title) + ".m4a");
    if (b.exists) WriteFile(path, b.bytes);
    Add(path, b.title);
  }
  Add(last, "last");
  settings.playMode = PlayMode::kNormal;
  playlist_.currentSongNo = 1;
  frame_->StartSong();
  ASSERT_EQ(Playing(), first);
  services_.Take();

  frame_->HandleEndOfSong();  // the first song ended by itself
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.title);
    const std::string path = dir_ / (std::string(b.title) + ".m4a");
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(*playlist_.PathOf(playlist_.currentSongNo), path);
    EXPECT_EQ(Notice(), b.says);
    Frame();
    EXPECT_FALSE(PlayButtonShowsPauseSymbol(skin));
    EXPECT_FALSE(LyricsAskedFor(path));
    // The notice stands a moment before the next song is tried.
    Frames(1200);
    EXPECT_EQ(*playlist_.PathOf(playlist_.currentSongNo), path);
    Frames(400);
  }
  EXPECT_EQ(Playing(), last);
  EXPECT_TRUE(LyricsAskedFor(last));
  EXPECT_EQ(Notice(), "");
  Frame();
  EXPECT_TRUE(PlayButtonShowsPauseSymbol(skin));
}

TEST_F(SongFailureTest, AListOfBadSongsStopsAfterOneRound) {
  for (const char* title : {"a", "b", "c"}) Add(dir_ / (std::string(title) + ".m4a"), title);
  settings.playMode = PlayMode::kListRepeat;  // list repeat would go round for ever
  playlist_.currentSongNo = 1;
  frame_->StartSong();
  Frames(6000);
  EXPECT_EQ(Playing(), "");
  EXPECT_EQ(playlist_.currentSongNo, 3);  // each tried once
  EXPECT_EQ(Notice(), "文件不存在: c");
  EXPECT_FALSE(frame_->FrameWantsMore(now_)) << "nothing more is due";
}

TEST_F(SongFailureTest, StopEndsTheWaitForTheNextSong) {
  Add(dir_ / "gone.m4a", "gone");
  Add(Song("he2-stereo.m4a"), "good");
  playlist_.currentSongNo = 1;
  frame_->StartSong();
  Frame();
  frame_->StopCommand();
  Frames(3000);
  EXPECT_EQ(Playing(), "");
  EXPECT_EQ(playlist_.currentSongNo, 1);
}

}  // namespace
}  // namespace lumo::test
