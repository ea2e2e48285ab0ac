// The popup-menu commands, dropped files, the end of a song, the song
// commands on real songs, and when the frame may sleep.
#include <gtest/gtest.h>

#include <functional>

#include "engine/effect_values.h"
#include "frame_fixture.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/key_codes.h"
#include "support/play_button.h"

namespace lumo::test {
namespace {

using Calls = std::vector<std::string>;

class FrameCommandsTest : public FrameTest {
 public:
  // Opens the menu with a right click at (x, y).
  void RightClickAt(int x, int y) {
    MoveTo(x, y);
    frame_->OnRightDown();
    frame_->OnRightUp();
    Frame();
  }
  // Two real songs: the short one and the tone.
  void RealSongs() {
    playlist_.AddEntry(Song("short-lc.m4a"), "short-lc.m4a", "");
    playlist_.AddEntry(Song("lc-stereo.m4a"), "lc-stereo.m4a", "");
  }
  std::string Playing() const { return engine_->IsOpen() ? engine_->filePath() : ""; }
};

struct MenuCase {
  const char* name;
  int command;
  std::function<void(FrameCommandsTest&)> before;
  Calls calls;
  std::function<void(FrameCommandsTest&)> check;
};

const MenuCase kMenuCases[] = {
    {"equalizer on",
     40003,
     nullptr,
     {"Check 40003 1", "Check 40005 0"},
     [](auto& t) { EXPECT_EQ(t.effects_.equalizerOn.load(), 1); }},
    {"equalizer off",
     40005,
     [](auto& t) { t.effects_.equalizerOn = 1; },
     {"Check 40003 0", "Check 40005 1"},
     [](auto& t) { EXPECT_EQ(t.effects_.equalizerOn.load(), 0); }},
    {"shuffle",
     40008,
     nullptr,
     {"Check 40006 0", "Check 40007 0", "Check 40009 0", "Check 40008 0", "Check 40008 1"},
     [](auto& t) { EXPECT_EQ(t.settings.playMode, PlayMode::kShuffle); }},
    {"single repeat",
     40009,
     nullptr,
     {"Check 40006 0", "Check 40007 0", "Check 40009 0", "Check 40008 0", "Check 40009 1"},
     [](auto& t) { EXPECT_EQ(t.settings.playMode, PlayMode::kSingleRepeat); }},
    {"quality 32k",
     40015,
     nullptr,
     {"Check 40013 0", "Check 40014 0", "Check 40015 0", "Check 40016 0", "Check 40017 0",
      "Check 40015 1"},
     [](auto& t) { EXPECT_EQ(t.settings.bitrateIndex, 2); }},
    {"mute on",
     40021,
     nullptr,
     {"Check 40020 0", "Check 40021 1"},
     [](FrameCommandsTest& t) { EXPECT_TRUE(t.frame_->state().muted); }},
    {"window on top",
     40024,
     nullptr,
     {"Topmost 1", "Check 40024 1"},
     [](auto& t) { EXPECT_EQ(t.settings.alwaysOnTop, 1); }},
    {"user folder chosen",
     40027,
     [](FrameCommandsTest& t) { t.services_.folder = "/music/出"; },
     {"ChooseFolder", "Text 40027 /music/出", "Check 40026 0", "Check 40027 1"},
     [](auto& t) {
       EXPECT_EQ(t.settings.outputMethod, OutputMethod::kUserFolder);
       EXPECT_EQ(t.settings.outputPath, "/music/出");
     }},
    {"user folder cancelled",
     40027,
     nullptr,
     {"ChooseFolder"},
     [](auto& t) { EXPECT_EQ(t.settings.outputMethod, OutputMethod::kBesideSource); }},
    {"beside the source",
     40026,
     [](auto& t) { t.settings.outputMethod = OutputMethod::kUserFolder; },
     {"Check 40026 1", "Check 40027 0"},
     [](auto& t) { EXPECT_EQ(t.settings.outputMethod, OutputMethod::kBesideSource); }},
    {"play the row",
     40023,
     [](FrameCommandsTest& t) { t.RightClickAt(100, FrameTest::RowY(1)); },
     {},  // a song that does not open gets no lyrics
     [](FrameCommandsTest& t) {
       EXPECT_EQ(t.playlist_.currentSongNo, 2);
       EXPECT_EQ(t.frame_->state().list.selection, std::set<int>{1});
     }},
    {"play outside the list does nothing",
     40023,
     [](FrameCommandsTest& t) { t.RightClickAt(150, 110); },
     {},
     [](auto& t) { EXPECT_EQ(t.playlist_.currentSongNo, 1); }},
    {"save the row as wav",
     40028,
     [](FrameCommandsTest& t) {
       t.frame_->state().list.selection = {0};
       t.RightClickAt(100, FrameTest::RowY(2));
     },
     {"SaveToWav /m/s2.m4a"},
     [](FrameCommandsTest& t) {
       EXPECT_EQ(t.frame_->state().list.focusRow, 2);
       EXPECT_EQ(t.frame_->state().list.selection, std::set<int>{0});
     }},
    {"edit the row's tags",
     40029,
     [](FrameCommandsTest& t) { t.RightClickAt(100, FrameTest::RowY(0)); },
     {"OpenTagEditor /m/s0.m4a 0"},
     nullptr},
    {"edit another row's tags while the editor is open",
     40029,
     [](FrameCommandsTest& t) {
       t.services_.tagEditorOpen = true;
       t.RightClickAt(100, FrameTest::RowY(2));
     },
     {"SwitchTagEditor /m/s2.m4a 2"},
     nullptr},
    {"no tag editor for the song being converted",
     40029,
     [](FrameCommandsTest& t) {
       SetConversionTarget("/m/s0.m4a");
       t.RightClickAt(100, FrameTest::RowY(0));
     },
     {},
     [](auto&) { SetConversionTarget(""); }},
    {"remove the row's lyrics",
     40030,
     [](FrameCommandsTest& t) { t.RightClickAt(100, FrameTest::RowY(1)); },
     {"RemoveLyric /m/s1.m4a"},
     nullptr},
    {"no row below the last entry",
     40030,
     [](FrameCommandsTest& t) { t.RightClickAt(100, FrameTest::RowY(4)); },
     {},
     nullptr},
    {"delete the selection",
     40011,
     [](FrameCommandsTest& t) {
       t.frame_->state().list.selection = {0, 2};
       t.RightClickAt(100, FrameTest::RowY(4));
     },
     {},
     [](FrameCommandsTest& t) {
       EXPECT_EQ(t.Order(), "s1");
       EXPECT_EQ(t.frame_->state().list.focusRow, 0);
       EXPECT_EQ(t.services_.questions.size(), 1u);
     }},
    {"delete with the menu opened elsewhere does nothing",
     40011,
     [](FrameCommandsTest& t) {
       t.frame_->state().list.selection = {0, 2};
       t.RightClickAt(150, 110);
     },
     {},
     [](FrameCommandsTest& t) { EXPECT_EQ(t.Order(), "s0,s1,s2"); }},
    {"quit",
     40010,
     nullptr,
     {"Quit"},
     [](FrameCommandsTest& t) { EXPECT_TRUE(t.frame_->Closed()); }},
    {"hide translations",
     40070,
     nullptr,
     {"Check 40070 0"},
     [](auto& t) {
       EXPECT_EQ(t.settings.lyricTranslations, 0);
       EXPECT_EQ(t.settings.theIni.GetInt("Main", "LyricTranslations", -1), 0);
     }},
    {"online search off",
     40071,
     nullptr,
     {"Check 40071 0"},
     [](auto& t) {
       EXPECT_EQ(t.settings.lyricSearch, 0);
       EXPECT_EQ(t.settings.theIni.GetInt("Main", "LyricSearch", -1), 0);
     }},
    {"online search on again",
     40071,
     [](auto& t) { t.settings.lyricSearch = 0; },
     {"Check 40071 1"},
     [](auto& t) { EXPECT_EQ(t.settings.lyricSearch, 1); }},
    {"unknown", 40099, nullptr, {}, nullptr},
};

TEST_F(FrameCommandsTest, MenuCommands) {
  for (const MenuCase& c : kMenuCases) {
    SCOPED_TRACE(c.name);
    FillPlaylist(3);
    if (c.before) c.before(*this);
    services_.Take();
    frame_->ExecuteMenuCommand(c.command);
    EXPECT_EQ(services_.Take(), c.calls);
    if (c.check) c.check(*this);
    TearDown();
    services_ = FakeServices();
    SetUp();
  }
}

TEST_F(FrameCommandsTest, SettingsReachTheMenuAtStartUp) {
  effects_.equalizerOn = 1;
  settings.playMode = PlayMode::kSingleRepeat;
  settings.bitrateIndex = 1;
  settings.alwaysOnTop = 1;
  settings.lyricTranslations = 0;
  frame_->ApplySettingsToMenu();
  EXPECT_EQ(services_.Take(), (Calls{"Topmost 1",     "Check 40024 1",         "Check 40026 1",
                                     "Check 40027 0", "Text 40027 使用者自订", "Check 40005 0",
                                     "Check 40003 1", "Check 40006 0",         "Check 40007 0",
                                     "Check 40009 1", "Check 40008 0",         "Check 40031 0",
                                     "Check 40032 1", "Check 40033 0",         "Check 40013 0",
                                     "Check 40014 1", "Check 40015 0",         "Check 40016 0",
                                     "Check 40017 0", "Check 40050 1",         "Check 40051 0",
                                     "Check 40070 0", "Check 40071 1"}));
}

TEST_F(FrameCommandsTest, DroppedSongsAndLyricFiles) {
  // Three songs on an empty list: the last becomes current, nothing plays.
  frame_->HandleDroppedFiles({"/d/a.m4a", "/d/b.m4a", "/d/c.m4a"});
  EXPECT_EQ(Order(), "a,b,c");
  EXPECT_EQ(playlist_.currentSongNo, 3);
  EXPECT_FALSE(engine_->IsOpen());
  // Lyric files go to the current song, whatever their case and suffix.
  frame_->HandleDroppedFiles({"/x/Song.LRC", "/x/Notes.lrcx"});
  EXPECT_EQ(services_.Take(),
            (Calls{"ImportLyric /x/Song.LRC /d/c.m4a", "ImportLyric /x/Notes.lrcx /d/c.m4a"}));
  EXPECT_EQ(playlist_.Count(), 3);
  // More songs: the view shows the last five.
  frame_->HandleDroppedFiles({"/d/d.m4a", "/d/e.m4a", "/d/f.m4a"});
  EXPECT_EQ(playlist_.currentSongNo, 3);
  EXPECT_EQ(list().scrollTop, 1);
  // Without a current song a lyric file is ignored.
  playlist_.Clear();
  frame_->HandleDroppedFiles({"/x/Song.lrc"});
  EXPECT_TRUE(services_.Take().empty());
}

TEST_F(FrameCommandsTest, EndOfSongByPlayMode) {
  using M = PlayMode;
  const struct {
    PlayMode mode;
    int current, after;
    int plays;  // 0: nothing, else the song number that plays
  } cases[] = {
      {M::kNormal, 2, 0, 0},       {M::kNormal, 1, 2, 2},       {M::kListRepeat, 2, 1, 1},
      {M::kSingleRepeat, 2, 2, 2}, {M::kSingleRepeat, 7, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << static_cast<int>(c.mode) << " song " << c.current);
    RealSongs();
    settings.playMode = c.mode;
    playlist_.currentSongNo = c.current;
    frame_->HandleEndOfSong();
    EXPECT_EQ(playlist_.currentSongNo, c.after);
    EXPECT_EQ(Playing(), c.plays ? *playlist_.PathOf(c.plays) : "");
    EXPECT_TRUE(frame_->state().flags.listDirty);
    TearDown();
    services_ = FakeServices();
    SetUp();
  }
}

TEST_F(FrameCommandsTest, PlayPauseStopNextPreviousWithTheButtonsAndKeys) {
  RealSongs();
  playlist_.currentSongNo = 0;
  Click(128, 110);  // play: song 1
  EXPECT_EQ(playlist_.currentSongNo, 1);
  EXPECT_EQ(Playing(), Song("short-lc.m4a"));
  EXPECT_EQ(services_.Take(), Calls{"LoadLyrics " + Song("short-lc.m4a")});
  EXPECT_TRUE(frame_->FrameWantsMore(now_ + 1000));
  Click(128, 110);  // pause
  EXPECT_TRUE(engine_->IsPaused());
  Key(xkey::kSpace);  // and on again
  EXPECT_FALSE(engine_->IsPaused());
  Click(150, 110);  // next
  EXPECT_EQ(playlist_.currentSongNo, 2);
  EXPECT_EQ(Playing(), Song("lc-stereo.m4a"));
  frame_->OnModifiers(true, false);
  Key(xkey::kLeft);  // Ctrl+Left: previous
  EXPECT_EQ(playlist_.currentSongNo, 1);
  frame_->OnModifiers(false, false);
  Key(xkey::kRight);  // without Ctrl: nothing
  EXPECT_EQ(playlist_.currentSongNo, 1);
  Click(108, 110);  // stop
  EXPECT_EQ(Playing(), "");
  frame_->OnHotkey(xkey::kRight);  // Ctrl+Alt+Right from anywhere: next
  Frame();
  Frame();
  EXPECT_EQ(playlist_.currentSongNo, 2);
  EXPECT_EQ(Playing(), Song("lc-stereo.m4a"));
  DoubleClick(100, RowY(0));  // a double-click plays the row
  EXPECT_EQ(playlist_.currentSongNo, 1);
  EXPECT_EQ(Playing(), Song("short-lc.m4a"));
}

TEST_F(FrameCommandsTest, ASongBeingConvertedIsNotStarted) {
  RealSongs();
  SetConversionTarget(*playlist_.PathOf(2));
  playlist_.currentSongNo = 1;
  Click(150, 110);  // next: the number moves, nothing starts
  EXPECT_EQ(playlist_.currentSongNo, 2);
  EXPECT_EQ(Playing(), "");
  SetConversionTarget("");
}

TEST_F(FrameCommandsTest, ThePlayButtonShowsThePauseSymbolWhileASongPlays) {
  RealSongs();
  EXPECT_FALSE(PlayButtonShowsPauseSymbol(skin));
  Click(150, 110);  // next while stopped: the song starts
  ASSERT_NE(Playing(), "");
  EXPECT_TRUE(PlayButtonShowsPauseSymbol(skin));
  settings.playMode = PlayMode::kNormal;
  playlist_.currentSongNo = 2;
  engine_->Stop();
  frame_->HandleEndOfSong();  // the last song ended: nothing plays
  Frame();
  EXPECT_FALSE(PlayButtonShowsPauseSymbol(skin));
}

// The desktop lyric line empties when nothing plays any more: at stop and
// when the last song has ended, not when the next song follows.
TEST_F(FrameCommandsTest, TheDesktopLineClearsAtStopAndAtTheLastSongsEnd) {
  RealSongs();
  Click(128, 110);  // play
  ASSERT_NE(Playing(), "");
  EXPECT_EQ(services_.lyricLineClears, 0);
  settings.playMode = PlayMode::kListRepeat;
  engine_->Stop();
  frame_->HandleEndOfSong();  // list repeat: the next song follows
  ASSERT_NE(Playing(), "");
  EXPECT_EQ(services_.lyricLineClears, 0);
  Click(107, 110);  // stop
  EXPECT_EQ(services_.lyricLineClears, 1);
  Click(128, 110);
  settings.playMode = PlayMode::kNormal;
  playlist_.currentSongNo = playlist_.Count();
  engine_->Stop();
  frame_->HandleEndOfSong();  // the last song ended: nothing plays
  EXPECT_EQ(services_.lyricLineClears, 2);
}

TEST_F(FrameCommandsTest, OpenFilesAddsTheChosenSongs) {
  services_.files = {"/o/x.m4a", "/o/y.m4a"};
  frame_->OnModifiers(true, false);
  Key(xkey::kF);
  EXPECT_EQ(Order(), "x,y");
  Click(190, 110);  // the open button
  EXPECT_EQ(Order(), "x,y,x,y");
}

TEST_F(FrameCommandsTest, TheSeekBarAsksTheEngineToSeek) {
  RealSongs();
  Click(128, 110);  // play
  ASSERT_GT(frame_->SongLengthSeconds(), 0);
  Click(200, 7);  // beside the thumb
  const double expected =
      static_cast<double>(frame_->state().seek.position * frame_->SongLengthSeconds() / 1000);
  EXPECT_EQ(frame_->state().seek.seekBarTarget, expected);
  EXPECT_GT(expected, 0.0);
  // Dragging the thumb: it follows the pointer, whatever the engine plays
  // meanwhile, and the release seeks there.
  const int left = 8 + frame_->state().seek.position * 206 / 1000;
  Press(left + 5, 7);
  MoveTo(left - 35, 7);
  Frames(400);
  const int dragged = frame_->state().seek.position;
  EXPECT_EQ(dragged, (left - 40 - 8) * 1000 / 206);
  EXPECT_TRUE(engine_->seekBarHeld());
  Release();
  EXPECT_EQ(frame_->state().seek.seekBarTarget,
            static_cast<double>(dragged * frame_->SongLengthSeconds() / 1000));
  // Enter pauses (or resumes) and seeks to the last target.
  engine_->Seek(-1.0);
  Key(xkey::kReturn);
  EXPECT_TRUE(engine_->IsPaused());
}

// A click on a line of the lyric panel seeks to that line's time, and the
// bar follows; rows without a line, and the panel while lyrics are off,
// do nothing.
TEST_F(FrameCommandsTest, AClickOnALyricLineSeeksThere) {
  RealSongs();
  Click(128, 110);  // play
  const int64_t length = frame_->SongLengthSeconds();
  ASSERT_GE(length, 2);
  services_.lyricRowTimes = {-1, 50, 100, 150, -1};
  const int rowY[] = {134, 150, 166, 182, 198};
  Click(100, rowY[3]);  // lyrics off: the panel is not shown
  EXPECT_EQ(engine_->pendingSeek(), -1.0);
  Click(220, 110);  // the lyric button
  ASSERT_TRUE(frame_->state().lyricMode);
  struct Case {
    int row;
    double target;
  } cases[] = {{3, 1.5}, {1, 0.5}, {2, 1.0}};
  for (const Case& c : cases) {
    engine_->Seek(-1.0);
    Click(40 + 50 * c.row, rowY[c.row]);
    EXPECT_EQ(engine_->pendingSeek(), c.target) << "row " << c.row;
    EXPECT_TRUE(engine_->seekBarHeld());
    EXPECT_EQ(frame_->state().seek.position, static_cast<int>(c.target * 1000 / length));
  }
  engine_->Seek(-1.0);
  Click(100, rowY[0]);
  Click(100, rowY[4]);
  EXPECT_EQ(engine_->pendingSeek(), -1.0);
}

// With only the song moving, the next frame is due when the next lyric
// line's moment comes (in wall time at the tempo), else at the usual rate
// or slower; anything else moving keeps the 33 ms frames.
TEST_F(FrameCommandsTest, PlayingFramesWakeAtTheNextLyricMoment) {
  RealSongs();
  Click(128, 110);  // play
  frame_->OnMouseLeave();
  Frames(200);
  ASSERT_TRUE(frame_->FrameWantsMore(now_));
  const int64_t cs = engine_->PositionCentis();  // the test's device holds the clock still
  struct Case {
    int64_t momentCs;
    int tempo;
    int expectedMs;
  } cases[] = {{cs + 1, 0, 10}, {cs + 2, 50, 14}, {cs + 2, -50, 40}, {cs - 5, 0, 1}};
  for (const Case& c : cases) {
    services_.nextLyricMoment = c.momentCs;
    effects_.tempoChange = c.tempo;
    EXPECT_EQ(frame_->NextFrameDelayMs(now_), c.expectedMs) << c.momentCs - cs << " " << c.tempo;
  }
  effects_.tempoChange = 0;
  services_.nextLyricMoment = INT64_MAX;
  const int idle = frame_->NextFrameDelayMs(now_);
  EXPECT_GE(idle, 33);
  EXPECT_LE(idle, 1000);
  MoveTo(10, 10);  // the pointer moved over the window: the usual frames
  EXPECT_EQ(frame_->NextFrameDelayMs(now_), 33);
  Frame();  // ... and once the hover is drawn, resting there changes nothing
  EXPECT_EQ(frame_->NextFrameDelayMs(now_), idle);
}

// While the lyrics fade with only the song playing, every frame is a
// drawing pass that steps them (they step in the passes only, 100 ms
// apart): no frame wakes in between for nothing; a sooner line still comes
// at its moment. (A 64 s song: the seek bar's next step is 370 ms away.)
TEST_F(FrameCommandsTest, LyricFadesWakeTheFramesAtTheDrawingPasses) {
  playlist_.AddEntry(Song("long-he1.m4a"), "long-he1.m4a", "");
  Click(128, 110);  // play
  frame_->OnMouseLeave();
  Frames(200);
  ASSERT_GE(frame_->NextFrameDelayMs(now_), 100);  // the song alone
  services_.animating = true;
  const int steps = services_.lyricSteps;
  for (int i = 0; i < 10; ++i) {
    const int delay = frame_->NextFrameDelayMs(now_);
    EXPECT_GE(delay, 33) << "frame " << i;
    EXPECT_LE(delay, 100) << "frame " << i;
    now_ += delay;
    frame_->RunFrame(now_);
  }
  EXPECT_EQ(services_.lyricSteps - steps, 10);
  services_.nextLyricMoment = engine_->PositionCentis() + 1;
  EXPECT_EQ(frame_->NextFrameDelayMs(now_), 10);
  services_.nextLyricMoment = INT64_MAX;
  MoveTo(10, 10);  // anything else moving: the usual frames
  EXPECT_EQ(frame_->NextFrameDelayMs(now_), 33);
  services_.animating = false;
}

// A frame at a lyric line's moment steps the lyrics, however soon after
// the last drawing pass; before it, only the 100 ms passes do.
TEST_F(FrameCommandsTest, AFrameAtALineMomentStepsTheLyrics) {
  RealSongs();
  Click(128, 110);  // play
  frame_->OnMouseLeave();
  Frames(200);
  const int64_t cs = engine_->PositionCentis();  // the test's device holds the clock still
  struct Case {
    int64_t momentCs;
    bool steps;
  } cases[] = {{cs + 10, false}, {cs, true}, {cs - 3, true}};
  for (const Case& c : cases) {
    // Right after a pass.
    services_.nextLyricMoment = INT64_MAX;
    now_ += 100;
    frame_->RunFrame(now_);
    const int steps = services_.lyricSteps;
    services_.nextLyricMoment = c.momentCs;
    now_ += 10;
    frame_->RunFrame(now_);
    EXPECT_EQ(services_.lyricSteps - steps, c.steps ? 1 : 0) << c.momentCs - cs;
  }
  services_.nextLyricMoment = INT64_MAX;
}

TEST_F(FrameCommandsTest, FramesSleepWhileNothingCanChange) {
  Frames(200);
  EXPECT_FALSE(frame_->FrameWantsMore(now_));
  MoveTo(10, 10);
  EXPECT_TRUE(frame_->FrameWantsMore(now_));  // hover dirty
  Frame();
  EXPECT_FALSE(frame_->FrameWantsMore(now_));  // the pointer rests over the window
  frame_->OnMouseLeave();
  EXPECT_TRUE(frame_->FrameWantsMore(now_));
  Frame();
  EXPECT_FALSE(frame_->FrameWantsMore(now_));
  frame_->OnKeyDown(xkey::kDown, false, true);
  EXPECT_TRUE(frame_->FrameWantsMore(now_));
  Frame();
  EXPECT_TRUE(frame_->FrameWantsMore(now_));  // held: it repeats
  frame_->OnKeyUp(xkey::kDown, false, true);
  Frames(80);
  EXPECT_FALSE(frame_->FrameWantsMore(now_));
  services_.animating = true;
  EXPECT_TRUE(frame_->FrameWantsMore(now_));
  services_.animating = false;
  SetConversionTarget("/c/x.m4a");
  EXPECT_TRUE(frame_->FrameWantsMore(now_));
  SetConversionTarget("");
  frame_->OnHotkey(xkey::kF5);
  EXPECT_TRUE(frame_->FrameWantsMore(now_));
  Frames(80);  // F5 clears the pending hotkey
  EXPECT_FALSE(frame_->FrameWantsMore(now_));
}

}  // namespace
}  // namespace lumo::test
