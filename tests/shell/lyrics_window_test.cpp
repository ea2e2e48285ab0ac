// Lyrics in the real player: the demo song with its lyric file in the
// lyrics folder; the lyric button shows the panel and the desktop line,
// which follow the song.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "lyrics/lyric_panel.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "settings/settings.h"
#include "shell/main_window.h"
#include "shell/player_shell.h"
#include "support/test_support.h"

namespace lumo {
namespace {

constexpr int kPatience = 20000;  // ms; only catches hangs

// The demo song in `dir` with its lyric file in the lyrics folder beside
// the settings; returns the song's path.
std::string PlaceDemoSong(const test::TempDir& dir) {
  std::string song = dir / "demo.m4a";
  std::filesystem::copy_file(test::SourceDir() + "/resources/demo/demo.m4a", song);
  std::filesystem::create_directories(dir / "Lyrics");
  std::filesystem::copy_file(test::SourceDir() + "/resources/demo/demo.lrc",
                             dir / "Lyrics/demo.lrc");
  return song;
}

TEST(LyricsInThePlayer, ButtonShowsPanelAndDesktopLineInTime) {
  test::TempDir dir;
  const std::string song = PlaceDemoSong(dir);
  PlayerShell shell;
  ASSERT_TRUE(shell.StartUp({song}, dir.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  std::string id = std::to_string(shell.window()->winId());

  // The lyric button: the window grows to 220 rows, the desktop line appears.
  auto r = test::Run({"xdotool", "mousemove", "--window", id, "220", "110", "click", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().lyricMode == 1 && LyricWindowExists(); },
                              kPatience));
  auto info = test::Run({"xwininfo", "-shape", "-id", id});
  EXPECT_NE(info.out.find("Window shape extents:  300x220+0+0"), std::string::npos) << info.out;
  auto line = test::Run({"xwininfo", "-name", "LyricClass"});
  EXPECT_NE(line.out.find("IsViewable"), std::string::npos) << line.out;

  // The song plays from the command line: the lines follow it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.lyrics().timeline.empty(); }, kPatience));
  const std::string later = Utf8ToAnsi("月光洒在小河上");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().windowText == later; }, kPatience));
  // The panel shows the current line in the highlight colour.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().windowLevel == 254; }, kPatience));
  const uint32_t highlight = shell.skin().compositionSurface->PixelOf(Rgb{0xAC, 0xE2, 0xF8});
  int highlighted = 0;
  for (int y = kLyricPanelTop + 32; y < kLyricPanelTop + 48; ++y)
    for (int x = 0; x < 300; ++x)
      highlighted += shell.skin().compositionSurface->PixelAt(x, y) == highlight;
  EXPECT_GT(highlighted, 0);

  // Alt+Left: the lyrics half a second earlier, stored in the file.
  shell.window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window(), kPatience));
  r = test::Run({"xdotool", "keydown", "Alt_L", "key", "Left", "keyup", "Alt_L"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return test::ReadFile(dir / "Lyrics/demo.lrc").rfind("[offset:500]\r\n", 0) == 0; },
      kPatience));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().timeline.lines().begin()->first == -50; },
                              kPatience));

  // Off again: the small window, the desktop line hidden.
  r = test::Run({"xdotool", "mousemove", "--window", id, "220", "110", "click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().lyricMode == 0; }, kPatience));
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        auto l = test::Run({"xwininfo", "-name", "LyricClass"});
        return l.out.find("IsUnMapped") != std::string::npos;
      },
      kPatience));
  shell.ShutDown();
}

// Frames run for the lyrics only while something of them can be seen: the
// fades and a transient message in lyric mode, a reload always; a message
// over a song without lyrics, which stays until the next load, not at all.
TEST(LyricsInThePlayer, FramesRunForTheLyricsOnlyWhileTheyShow) {
  test::TempDir dir;
  const std::string song = PlaceDemoSong(dir);
  PlayerShell shell;
  ASSERT_TRUE(shell.StartUp({song}, dir.path()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return shell.engine()->IsOpen() && !shell.lyrics().timeline.empty(); }, kPatience));
  // No event is handled between the steps below: no frame changes them.
  struct Case {
    int mode;
    bool empty;
    int fade;
    uint32_t hold;
    int reload;
    bool animating;
  } cases[] = {
      {0, false, 16, 0, 0, false},    {1, false, 16, 0, 0, true},    {1, false, -4, 0, 0, false},
      {0, false, -4, 1000, 0, false}, {1, false, -4, 1000, 0, true}, {0, false, -4, 0, 1, true},
      {1, true, 0, 1000, 0, false},   {1, true, 16, 0, 0, true},
  };
  LyricState& lyrics = shell.lyrics();
  for (const Case& c : cases) {
    lyrics.lyricMode = c.mode;
    lyrics.timeline.LoadText(c.empty ? "" : "[00:01.00]a\n[00:02.00]b\n");
    lyrics.timeline.currentLineFade = c.fade;
    lyrics.timeline.previousLineFade = c.fade < 0 ? -2 : c.fade;
    lyrics.holdTime = c.hold;
    lyrics.reloadLyrics = c.reload;
    EXPECT_EQ(shell.LyricsAnimating(), c.animating)
        << "mode " << c.mode << " empty " << c.empty << " fade " << c.fade << " hold " << c.hold
        << " reload " << c.reload;
  }
  lyrics.lyricMode = 0;
  lyrics.holdTime = 0;
  lyrics.reloadLyrics = 0;
  shell.ShutDown();
}

}  // namespace
}  // namespace lumo
