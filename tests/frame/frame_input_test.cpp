// The frame's mouse and keyboard handling, driven with recorded input:
// one table of cases over a playlist of plain entries.
#include <gtest/gtest.h>

#include <functional>

#include "engine/effect_values.h"
#include "frame_fixture.h"
#include "playlist/playlist.h"
#include "playlist/playlist_store.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "shell/frame/key_codes.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

constexpr int kListX = 100;  // inside the list rows

// Declared early because Run takes a case, while the case's action in turn takes the fixture.
struct InputCase;

class FrameInputTest : public FrameTest {
 public:
  // Public forms of the fixture's helpers for the table's actions.
  void DoClick(int x, int y) { Click(x, y); }
  void DoPress(int x, int y) { Press(x, y); }
  void DoRelease() { Release(); }
  void DoMove(int x, int y) { MoveTo(x, y); }
  void DoFrames(int ms) { Frames(ms); }
  void DoKeyDown(int k) { KeyDown(k); }
  void DoKeyUp(int k) { KeyUp(k); }
  void DoKey(int k) { Key(k); }
  void DoWheel(int d) { Wheel(d); }
  // Passes on the current state of the other key, so Shift and Ctrl can be held together. No frame
  // runs here; the new state counts from the next input.
  void Shift(bool held) { frame_->OnModifiers(frame_->state().input.ctrlHeld, held); }
  void Ctrl(bool held) { frame_->OnModifiers(held, frame_->state().input.shiftHeld); }
  ListState& List() { return list(); }
  void Run(const InputCase& c);
};

// One row of the table: the playlist to start from, the input to play and the state expected at
// the end. Entries are titled s0, s1 and so on, and rows count from 0, while song numbers count
// from 1: song 4 is s3 in an untouched list.
struct InputCase {
  const char* name;
  int entries;
  int current;  // playlist_.currentSongNo before
  std::function<void(FrameInputTest&)> act;
  // Expected afterwards; "" / -2 where a case does not care.
  std::string order;
  // Always compared, so {} demands that nothing is selected.
  std::vector<int> selection;
  // -1 is a real expectation, no focused row, and therefore differs from the -2 that skips the
  // check.
  int focusRow;
  int scrollTop;
  int currentAfter;
};

using F = FrameInputTest;

void FrameInputTest::Run(const InputCase& c) {
  FillPlaylist(c.entries);
  // Set after FillPlaylist, so the frame of the filling has already run when the action begins.
  playlist_.currentSongNo = c.current;
  c.act(*this);
  if (!c.order.empty()) {
    EXPECT_EQ(Order(), c.order);
  }
  EXPECT_EQ(Selection(), c.selection);
  if (c.focusRow != -2) {
    EXPECT_EQ(list().focusRow, c.focusRow);
  }
  if (c.scrollTop != -2) {
    EXPECT_EQ(list().scrollTop, c.scrollTop);
  }
  if (c.currentAfter != -2) {
    EXPECT_EQ(playlist_.currentSongNo, c.currentAfter);
  }
}

// Five rows of the list are visible, so n entries can scroll to n - 5 at most. Repeats of a held
// key or button begin after 500 ms, and with frames of 40 ms the first falls on the 13th frame
// after the press, at 520 ms.
const InputCase kCases[] = {
    {.name = "click selects the row",
     .entries = 4,
     .current = 1,
     .act = [](F& t) { t.DoClick(kListX, F::RowY(1)); },
     .order = "",
     .selection = {1},
     .focusRow = 1,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "click below the last entry focuses an empty row",
     .entries = 2,
     .current = 1,
     .act = [](F& t) { t.DoClick(kListX, F::RowY(3)); },
     .order = "",
     .selection = {3},
     .focusRow = 3,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "shift click selects a range",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           // The plain click fixes the row from which the Shift click then extends, in this case 1
           // to 3.
           t.DoClick(kListX, F::RowY(1));
           t.Shift(true);
           t.DoClick(kListX, F::RowY(3));
         },
     .order = "",
     .selection = {1, 2, 3},
     .focusRow = 3,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "shift range after releasing shift starts at the focus row",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           t.DoClick(kListX, F::RowY(1));
           t.Shift(true);
           t.DoClick(kListX, F::RowY(3));
           t.Shift(false);
           t.DoFrames(120);  // a drawing pass clears the anchor
           // If the old anchor were still in force, the next click would select 1 to 4 instead of
           // 3 and 4.
           t.Shift(true);
           t.DoClick(kListX, F::RowY(4));
         },
     .order = "",
     .selection = {3, 4},
     .focusRow = 4,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "ctrl click toggles rows",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           // The selection goes {1}, {1, 3}, {1, 3, 4} and back to {3, 4}. The last click still
           // moves the focus to row 1, though it takes that row out of the selection.
           t.Ctrl(true);
           t.DoClick(kListX, F::RowY(1));
           t.DoClick(kListX, F::RowY(3));
           t.DoClick(kListX, F::RowY(4));
           t.DoClick(kListX, F::RowY(1));
         },
     .order = "",
     .selection = {3, 4},
     .focusRow = 1,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "delete removes the selection and keeps the current song",
     .entries = 8,
     .current = 4,
     .act =
         [](F& t) {
           // Current song 4 is s3. Of the two deleted entries only s2 stands before it, so its
           // number drops by one to 3. The focus stays on row 2, which now shows s3.
           t.DoClick(kListX, F::RowY(2));
           t.List().selection.insert(5);  // {2, 5}
           t.DoKey(xkey::kDelete);
         },
     .order = "s0,s1,s3,s4,s6,s7",
     .selection = {2},
     .focusRow = 2,
     .scrollTop = 0,
     .currentAfter = 3},
    {.name = "delete of the last rows moves the focus and the view",
     .entries = 9,
     .current = 9,
     .act =
         [](F& t) {
           // End focuses row 8 and Shift+Up extends the selection to rows 7 and 8. Deleting both
           // leaves seven entries, so the view can start at row 2 at the latest and the focus
           // falls back to row 6. The current song s8 is gone, and the number moves to the new
           // last entry, 7.
           t.DoKey(xkey::kEnd);
           t.Shift(true);
           t.DoKey(xkey::kUp);
           t.Shift(false);
           t.DoKey(xkey::kDelete);
         },
     .order = "s0,s1,s2,s3,s4,s5,s6",
     .selection = {6},
     .focusRow = 6,
     .scrollTop = 2,
     .currentAfter = 7},
    {.name = "held delete removes the focus row each frame after 500 ms",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           // The focus stays on row 1 while entries are deleted, so each repeat removes the one
           // that has just moved up. The repeats come at 520, 560 and 600 ms.
           t.DoClick(kListX, F::RowY(1));
           t.DoKeyDown(xkey::kDelete);  // removes s1 at once
           t.DoFrames(600);             // then one per frame after 500 ms: s2, s3, s4
           t.DoKeyUp(xkey::kDelete);
         },
     .order = "s0,s5",
     .selection = {1},
     .focusRow = 1,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "drag entry 0 below entry 3",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           // The entry lands below the row under the pointer, so s0 dropped on row 3 follows s3.
           // It was the current song and takes its number along, from 1 to 4.
           t.DoPress(kListX, F::RowY(0));
           t.DoFrames(400);
           t.DoMove(kListX, F::RowY(3));
           // Two frames with the button still down let the drag follow the pointer before the
           // drop.
           t.DoFrames(80);
           t.DoRelease();
         },
     .order = "s1,s2,s3,s0,s4,s5",
     .selection = {3},
     .focusRow = 3,
     .scrollTop = 0,
     .currentAfter = 4},
    {.name = "drag entry 4 above entry 1 follows entry 0",
     .entries = 6,
     .current = 3,
     .act =
         [](F& t) {
           // Dropping on row 0 puts the entry after s0, not at the top. The current song s2 was
           // not dragged but is pushed down by one, so its number goes from 3 to 4.
           t.DoPress(kListX, F::RowY(4));
           t.DoFrames(400);
           t.DoMove(kListX, F::RowY(0));
           t.DoFrames(80);
           t.DoRelease();
         },
     .order = "s0,s4,s1,s2,s3,s5",
     .selection = {1},
     .focusRow = 1,
     .scrollTop = 0,
     .currentAfter = 4},
    {.name = "a short press is a click",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           // Three frames of holding, with the pointer still: the order is listed to prove that
           // nothing moved.
           t.DoPress(kListX, F::RowY(2));
           t.DoFrames(120);
           t.DoRelease();
         },
     .order = "s0,s1,s2,s3,s4,s5",
     .selection = {2},
     .focusRow = 2,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "a still hold of 400 ms selects and moves nothing",
     .entries = 6,
     .current = 1,
     .act =
         [](F& t) {
           // The same hold as in the drag cases, but without a move, so the release finds the
           // pointer on the entry's own row.
           t.DoPress(kListX, F::RowY(2));
           t.DoFrames(400);
           t.DoRelease();
         },
     .order = "s0,s1,s2,s3,s4,s5",
     .selection = {2},
     .focusRow = 2,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "held down on the last visible row scrolls",
     .entries = 10,
     .current = 1,
     .act =
         [](F& t) {
           // Focus and view move together: the first press gives focus 5 and top row 1, and the
           // repeats at 520 and 560 ms bring them to 7 and 3.
           t.DoClick(kListX, F::RowY(4));
           t.DoKeyDown(xkey::kDown);  // the focus stays on the bottom row: scrolls by one
           t.DoFrames(480);           // nothing until 500 ms have passed
           t.DoFrames(80);            // two more rows
           t.DoKeyUp(xkey::kDown);
         },
     .order = "",
     .selection = {7},
     .focusRow = 7,
     .scrollTop = 3,
     .currentAfter = 1},
    {.name = "up at the top of the view scrolls up",
     .entries = 10,
     .current = 1,
     .act =
         [](F& t) {
           // Only the sign of the turn matters: -1 scrolls one row just as -120 does. With the top
           // row at 2, the click on the first visible row picks entry 2, and Up moves both focus
           // and view to 1.
           t.DoWheel(-1);
           t.DoWheel(-1);
           t.DoClick(kListX, F::RowY(0));
           t.DoKey(xkey::kUp);
         },
     .order = "",
     .selection = {1},
     .focusRow = 1,
     .scrollTop = 1,
     .currentAfter = 1},
    {.name = "shift down extends the selection",
     .entries = 10,
     .current = 1,
     .act =
         [](F& t) {
           // Row 1 remains the fixed end while the focus walks down to 3.
           t.DoClick(kListX, F::RowY(1));
           t.Shift(true);
           t.DoKey(xkey::kDown);
           t.DoKey(xkey::kDown);
         },
     .order = "",
     .selection = {1, 2, 3},
     .focusRow = 3,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "home and end",
     .entries = 12,
     .current = 1,
     .act =
         [](F& t) {
           // End puts the focus on row 11, and Shift+Home selects from there back to row 0, taking
           // the view along.
           t.DoKey(xkey::kEnd);
           t.Shift(true);
           t.DoKey(xkey::kHome);
         },
     .order = "",
     .selection = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
     .focusRow = 0,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "ctrl A selects everything",
     .entries = 7,
     .current = 1,
     .act =
         [](F& t) {
           // Selecting everything gives no row the focus, hence the -1 below.
           t.Ctrl(true);
           t.DoKey(xkey::kA);
         },
     .order = "",
     .selection = {0, 1, 2, 3, 4, 5, 6},
     .focusRow = -1,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "wheel scrolls one row per turn within the list",
     .entries = 8,
     .current = 1,
     .act =
         [](F& t) {
           // Eight entries scroll by 3 at most, so the last two of the five turns do nothing. The
           // turn back then leads to 2; a count that ran past the end would still stand at 4.
           for (int i = 0; i < 5; ++i) t.DoWheel(-120);
           t.DoWheel(120);
         },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 2,
     .currentAfter = 1},
    {.name = "wheel does not scroll five entries",
     .entries = 5,
     .current = 1,
     .act = [](F& t) { t.DoWheel(-120); },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 0,
     .currentAfter = 1},
    {.name = "page down and page up keys",
     .entries = 20,
     .current = 1,
     .act =
         [](F& t) {
           // A page is five rows: 5, 10, then back to 5. The keys move the view only, without
           // selecting or focusing a row.
           t.DoKey(xkey::kPageDown);
           t.DoKey(xkey::kPageDown);
           t.DoKey(xkey::kPageUp);
         },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 5,
     .currentAfter = 1},
    {.name = "scroll arrows",
     .entries = 9,
     .current = 1,
     .act =
         [](F& t) {
           // Two rows down and one up, within the limit of 4 for nine entries.
           t.DoClick(268, 84);  // down arrow
           t.DoClick(268, 84);
           t.DoClick(268, 35);  // up arrow
         },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 1,
     .currentAfter = 1},
    {.name = "held scroll arrow repeats after 500 ms",
     .entries = 30,
     .current = 1,
     .act =
         [](F& t) {
           // The press scrolls one row at once, the next 480 ms add nothing, and the frames at
           // 520, 560 and 600 ms add three more.
           t.DoPress(268, 84);
           t.DoFrames(480);
           t.DoFrames(120);
           t.DoRelease();
         },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 4,
     .currentAfter = 1},
    {.name = "a click on the track below the thumb pages by the pointer",
     .entries = 30,
     .current = 1,
     // thumb 41..47: step (70-47)*25/30 = 19, at most 5
     .act = [](F& t) { t.DoClick(268, 70); },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 5,
     .currentAfter = 1},
    {.name = "dragging the thumb",
     .entries = 30,
     .current = 1,
     .act =
         [](F& t) {
           t.DoPress(268, 43);  // on the thumb (41..47), grabbed 2 below its top
           t.DoMove(268, 55);   // 12 pixels down: 25 x 12 / 30 = 10 rows
           // The move itself runs no frame, so this one applies it while the button is still down.
           t.DoFrames(40);
           t.DoRelease();
         },
     .order = "",
     .selection = {},
     .focusRow = -1,
     .scrollTop = 10,
     .currentAfter = 1},
};

TEST_F(FrameInputTest, Cases) {
  // gtest's own SetUp serves the first case, and its TearDown clears up the fixture rebuilt after
  // the last.
  for (const InputCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Run(c);
    // Each case starts from a fresh frame and playlist.
    TearDown();
    // SetUp clears only the logged calls, so the fake is replaced to reset its counters, flags and
    // questions too. This happens while no frame exists.
    services_ = FakeServices();
    SetUp();
  }
}

TEST_F(FrameInputTest, VolumeBarClicks) {
  // The bar runs from x 247 to 267 at five units per pixel: 252 gives (252 - 247) * 5 = 25. Clicks
  // left or right of that range, at 240 and 277, are held to 0 and 100.
  const struct {
    int x, volume;
  } cases[] = {{247, 0}, {257, 50}, {267, 100}, {277, 100}, {240, 0}, {252, 25}};
  for (const auto& c : cases) {
    // None of the cases expects 70, so each click has to change the setting. The engine is checked
    // too, because the setting and the engine hold the volume separately.
    settings.volume = 70;
    Click(c.x, 114);
    EXPECT_EQ(settings.volume, c.volume) << c.x;
    EXPECT_EQ(engine_->volume(), c.volume) << c.x;
  }
}

TEST_F(FrameInputTest, VolumeKeysRepeatAndStopWhileMuted) {
  settings.volume = 50;
  Ctrl(true);
  KeyDown(xkey::kUp);  // +1
  Frames(600);         // then one per frame after 500 ms
  KeyUp(xkey::kUp);
  const int held = settings.volume;
  // More than 52 means the first step and at least two repeats; the exact number is left open.
  EXPECT_GT(held, 52);
  Ctrl(false);
  Key(xkey::kKpMinus);
  EXPECT_EQ(settings.volume, held - 1);
  // Ctrl is held only around the S key, so the keypad keys before and after it are pressed without
  // a modifier.
  Ctrl(true);
  Key(xkey::kS);  // mute
  EXPECT_TRUE(frame_->state().muted);
  Ctrl(false);
  Key(xkey::kKpPlus);
  // The key pressed while muted leaves the volume where the minus key had put it.
  EXPECT_EQ(settings.volume, held - 1);
}

TEST_F(FrameInputTest, ThePressOutsideEveryControlDragsTheWindow) {
  Press(5, 60);
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"Drag 5 60"});
  // Nothing is taken after this release, so the empty list expected below also covers it.
  Release();
  Press(130, 110);  // the play button acts on release only
  EXPECT_TRUE(services_.Take().empty());
}

TEST_F(FrameInputTest, MinimiseAndCloseButtons) {
  Click(255, 8);
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"MinimizeToTray"});
  // A minimised frame is inactive and asks for no further frames.
  EXPECT_FALSE(frame_->state().frameActive);
  EXPECT_FALSE(frame_->FrameWantsMore(now_));
  // The fake window only logs the minimising, so the test reports the restoring itself.
  frame_->OnRestored();
  EXPECT_TRUE(frame_->state().frameActive);
  Click(275, 8);
  // The click only enters the closing stage. It takes one more frame to reach Closed and send
  // Quit.
  EXPECT_EQ(frame_->state().frameStage, FrameStage::kClosing);
  Frame();
  EXPECT_TRUE(frame_->Closed());
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"Quit"});
  EXPECT_FALSE(frame_->FrameWantsMore(now_));
}

TEST_F(FrameInputTest, ButtonsOfIndicatorsAndKeysOfEffects) {
  Click(257, 104);  // equalizer indicator
  EXPECT_EQ(effects_.equalizerOn.load(), 1);
  Click(220, 110);  // lyric button
  EXPECT_TRUE(frame_->state().lyricMode);
  Click(30, 18);  // bitrate text: 48 -> 64 kbit/s
  EXPECT_EQ(settings.bitrateIndex, 4);
  // Index 4 is the last of the five bitrates, so this click wraps round to 0.
  Click(30, 18);
  EXPECT_EQ(settings.bitrateIndex, 0);
  // Each bitrate click clears the five checks 40013 to 40017 and then sets 40013 plus the index,
  // so 40017 for index 4 and 40013 for index 0.
  EXPECT_EQ(
      services_.Take(),
      (std::vector<std::string>{"Check 40003 1", "Check 40005 0", "LyricMode 1", "Check 40013 0",
                                "Check 40014 0", "Check 40015 0", "Check 40016 0", "Check 40017 0",
                                "Check 40017 1", "Check 40013 0", "Check 40014 0", "Check 40015 0",
                                "Check 40016 0", "Check 40017 0", "Check 40013 1"}));
  // F2 raises the pitch by 1 and F1 lowers it: 2 - 1 = 1. F4 raises the tempo by 10 and F3 lowers
  // it: 10 - 20 = -10.
  for (int k : {xkey::kF2, xkey::kF2, xkey::kF4, xkey::kF1, xkey::kF3, xkey::kF3}) Key(k);
  EXPECT_EQ(effects_.pitchSemitones.load(), 1);
  EXPECT_EQ(effects_.tempoChange.load(), -10);
  // G returns both to 0 and shows a message for each, tempo first, which accounts for the last two
  // entries of the list below.
  Key(xkey::kG);
  EXPECT_EQ(effects_.pitchSemitones.load(), 0);
  EXPECT_EQ(effects_.tempoChange.load(), 0);
  EXPECT_EQ(services_.Take(), (std::vector<std::string>{"Pitch", "Pitch", "Tempo", "Pitch", "Tempo",
                                                        "Tempo", "Tempo", "Pitch"}));
  // Twelve presses from 0 stop at the upper limit of 8.
  for (int i = 0; i < 12; ++i) Key(xkey::kF2);
  EXPECT_EQ(effects_.pitchSemitones.load(), 8);
  // The equalizer has been on since the click at the top of this test, so E switches it off.
  Key(xkey::kE);
  EXPECT_EQ(effects_.equalizerOn.load(), 0);
}

TEST_F(FrameInputTest, SelectingARowSwitchesAnOpenTagEditor) {
  FillPlaylist(3);
  // The fake answers that an editor is open, without which no switch would be expected. The index
  // passed on counts from 0, so row 2 is s2.
  services_.tagEditorOpen = true;
  Click(kListX, RowY(2));
  Click(kListX, RowY(4));  // no entry there
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"SwitchTagEditor /m/s2.m4a 2"});
}

// The settings file written at exit after moves and deletions in the list
// holds the list and the current song as the user left them, byte for byte.
TEST_F(FrameInputTest, TheSavedFileFollowsTheListsMovesAndDeletions) {
  TempDir dir;
  LocateSettings(settings, dir.path(), "");
  FillPlaylist(7);
  playlist_.currentSongNo = 5;
  // Gives s1,s2,s3,s0,s4,s5,s6. The entry moves within the part before s4, so number 5 still fits.
  Press(kListX, RowY(0));  // s0 dragged below s3: s4 stays the current song
  Frames(400);
  MoveTo(kListX, RowY(3));
  Frames(80);
  Release();
  // Gives s1,s4,s2,s3,s0,s5,s6, with the current song now number 2.
  Press(kListX, RowY(4));  // s4 dragged above s2: the current song follows it
  Frames(400);
  MoveTo(kListX, RowY(0));
  Frames(80);
  Release();
  // The Ctrl click adds row 4, which holds s0 by now, to row 2 with s2. Deleting both leaves
  // s1,s4,s3,s5,s6; they stood after s4, so its number stays 2.
  Click(kListX, RowY(2));  // s2 and s0 deleted together
  frame_->OnModifiers(true, false);
  Click(kListX, RowY(4));
  frame_->OnModifiers(false, false);
  Key(xkey::kDelete);
  // s1 is the only entry before the current song, so s4 becomes number 1, as the saved file must
  // show.
  Click(kListX, RowY(0));  // s1 deleted alone: the current song moves up
  Key(xkey::kDelete);
  // Stops here when the order is wrong, since the file comparison below would then say nothing
  // new.
  ASSERT_EQ(Order(), "s4,s3,s5,s6");
  SaveSettings(settings, playlist_);
  EXPECT_EQ(ReadFile(settings.iniPath),
            "[List]\r\nFile0000=/m/s4.m4a\r\nFile0001=/m/s3.m4a\r\nFile0002=/m/s5.m4a\r\n"
            "File0003=/m/s6.m4a\r\n\r\n"
            "[Main]\r\nCurrentSongNo=1\r\nTotalSongNo=4\r\nVolume=100\r\n\r\n");
}

}  // namespace
}  // namespace lumo::test
