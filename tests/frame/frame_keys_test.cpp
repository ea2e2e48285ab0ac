// The keyboard commands, one key (with its modifiers) per case: what the
// frame asks of the window side and what it leaves in the list, the
// effects, the mute and the songs.
#include <gtest/gtest.h>

#include <functional>

#include "engine/effect_values.h"
#include "frame_fixture.h"
#include "shell/frame/key_codes.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

using Calls = std::vector<std::string>;

// Runs a table of key presses against a freshly built player and compares two results per case:
// the calls made to the window side and a one-line summary of the state. Songs builds the starting
// list, Chord or OnHotkey sends the key, services_.Take gives the recorded calls, and Summary
// flattens the list, effects, sound and engine state into text. The fixture is torn down and set
// up again between cases, so one key's effect cannot reach the next. A second test sends the
// global hotkeys one after another without a rebuild and checks that the frames come to rest after
// each one.
class FrameKeysTest : public FrameTest {
 public:
  // Two real songs, then ten more rows; song 1 plays (paused when asked).
  void Songs(bool play, bool paused = false) {
    // Summary prints these three, so every case has to start from known values: F1 is expected to
    // end at pitch -1 and F3 at tempo -10, which holds only when counting from 0.
    effects_.equalizerOn = 0;
    effects_.pitchSemitones = 0;
    effects_.tempoChange = 0;
    // The path from Song must be the one TestData gives for the same name, because the expected
    // LoadLyrics calls in the table are built from TestData.
    playlist_.AddEntry(Song("short-lc.m4a"), "short-lc.m4a", "");
    playlist_.AddEntry(Song("lc-stereo.m4a"), "lc-stereo.m4a", "");
    // These rows bring the list to 12 entries and do not play. Ctrl left from song 1 wraps round
    // to song 12, one of them, and so ends with play 0 and no lyrics call.
    FillPlaylist(10);
    // With five rows in view, top 3 shows rows 3 to 7. Row 5 lies in the middle, so up (to 4) and
    // shift down (to 6) move the focus without scrolling and top stays 3.
    list().focusRow = 5;
    list().selection = {5};
    list().scrollTop = 3;
    if (play) {
      // Starting the song also moves the view to it, which is why the cases that begin with a
      // playing or paused song expect top 0 instead of the 3 set above.
      frame_->PlayCommand();
      Frame();
    }
    // Pausing needs the song started by the block above, so a caller that asks for paused has to
    // ask for play too.
    if (paused) {
      frame_->PauseCommand();
      Frame();
    }
    // Throws away the calls made while setting up, such as the lyrics request of the started song,
    // so that the next Take holds only what the key caused.
    services_.Take();
  }
  // The key pressed and released with the modifier keys held around it.
  void Chord(int key, const std::vector<int>& modifiers) {
    // With no modifiers both loops do nothing and this is a plain key press.
    for (int m : modifiers) KeyDown(m);
    Key(key);
    for (int m : modifiers) KeyUp(m);
  }
  // What the keys change, in one line.
  std::string Summary() {
    // Rows are counted from 0 but songs from 1, so the last of the 12 entries is "focus 11" in one
    // place and "song 12" in another. The expected texts are compared whole, so a change to the
    // wording, order or spacing here means changing every summary in the table.
    std::string s = "n " + std::to_string(playlist_.Count()) + " focus " +
                    std::to_string(list().focusRow) + " sel";
    // Adds one number per selected row; with nothing selected, "sel" is followed directly by
    // "top".
    for (int i : Selection()) s += " " + std::to_string(i);
    s += " top " + std::to_string(list().scrollTop);
    s += " pitch " + std::to_string(effects_.pitchSemitones.load());
    s += " tempo " + std::to_string(effects_.tempoChange.load());
    s += " eq " + std::to_string(effects_.equalizerOn.load());
    s += " vol " + std::to_string(settings.volume);
    // Mute is kept apart from the volume: ctrl S gives "vol 100 mute 1".
    s += " mute " + std::to_string(frame_->state().muted);
    s += " song " + std::to_string(playlist_.currentSongNo);
    // This tells whether a song is open, not whether it is sounding: a paused song reads "play 1
    // pause 1", and after F6 both are 0.
    s += " play " + std::to_string(engine_->IsOpen());
    s += " pause " + std::to_string(engine_->IsPaused());
    return s;
  }
};

// The state a case starts from. kPaused counts as playing as well, since the test starts the song
// for anything but kStopped and then pauses it.
enum Playing { kStopped, kPlaying, kPaused };

// One row of the table. The designated initialisers must follow the order of these fields, and
// fields with a default may be left out.
struct KeyCase {
  const char* name;
  int key;
  std::vector<int> modifiers = {};
  Playing playing = kStopped;
  // When set, the modifiers field is not used: the key goes straight to OnHotkey.
  bool hotkey = false;  // Ctrl + Alt + the key from anywhere
  // The exact calls in their order. Leaving it out means that no call at all may be made, not that
  // the calls go unchecked.
  Calls calls = {};
  // Has no default and must be given in every row; left out, it would be a null pointer compared
  // with a string.
  const char* summary;
};

constexpr int kCtrl = xkey::kControlL, kShift = xkey::kShiftL, kAlt = xkey::kAltL;
// What a song change asks for.
std::string Lyrics(const std::string& song) { return "LoadLyrics " + TestData(song); }

// The largest top is 7, because 12 rows less the 5 in view leave 7; end, page down and ctrl left
// all reach it. Page up and page down move only the view and leave focus and selection at 5. Shift
// home and shift end select from row 5 to the end they go to, giving 0 to 5 and 5 to 11. Letters
// such as A, S and F appear with and without ctrl to show that the bare key does nothing.
const KeyCase kKeyCases[] = {
    {.name = "enter pauses",
     .key = xkey::kReturn,
     .playing = kPlaying,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 1 pause 1"},
    {.name = "keypad enter pauses",
     .key = 104,
     .playing = kPlaying,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 1 pause 1"},
    {.name = "space resumes",
     .key = xkey::kSpace,
     .playing = kPaused,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 1 pause 0"},
    {.name = "shift space resumes",
     .key = xkey::kSpace,
     .modifiers = {kShift},
     .playing = kPaused,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 1 pause 0"},
    {.name = "E",
     .key = xkey::kE,
     .calls = {"Check 40003 1", "Check 40005 0"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 1 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl E",
     .key = xkey::kE,
     .modifiers = {kCtrl},
     .calls = {"Check 40003 1", "Check 40005 0"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 1 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "R",
     .key = xkey::kR,
     .calls = {"RestoreFromTray"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "home",
     .key = xkey::kHome,
     .summary =
         "n 12 focus 0 sel 0 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "shift home",
     .key = xkey::kHome,
     .modifiers = {kShift},
     .summary = "n 12 focus 0 sel 0 1 2 3 4 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 "
                "play 0 pause 0"},
    {.name = "keypad 7 is home",
     .key = 79,
     .summary =
         "n 12 focus 0 sel 0 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "end",
     .key = xkey::kEnd,
     .summary =
         "n 12 focus 11 sel 11 top 7 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "shift end",
     .key = xkey::kEnd,
     .modifiers = {kShift},
     .summary = "n 12 focus 11 sel 5 6 7 8 9 10 11 top 7 pitch 0 tempo 0 eq 0 vol 100 mute 0 song "
                "1 play 0 pause 0"},
    {.name = "F1",
     .key = xkey::kF1,
     .calls = {"Pitch"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch -1 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "F2",
     .key = xkey::kF2,
     .calls = {"Pitch"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 1 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "F3",
     .key = xkey::kF3,
     .calls = {"Tempo"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo -10 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "F4",
     .key = xkey::kF4,
     .calls = {"Tempo"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 10 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "G",
     .key = xkey::kG,
     .calls = {"Tempo", "Pitch"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "F5 plays",
     .key = xkey::kF5,
     .calls = {Lyrics("short-lc.m4a")},
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 1 pause 0"},
    {.name = "F5 resumes",
     .key = xkey::kF5,
     .playing = kPaused,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 1 pause 0"},
    {.name = "F6 stops",
     .key = xkey::kF6,
     .playing = kPlaying,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl left",
     .key = xkey::kLeft,
     .modifiers = {kCtrl},
     .playing = kPlaying,
     .summary =
         "n 12 focus 5 sel 5 top 7 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 12 play 0 pause 0"},
    {.name = "ctrl right",
     .key = xkey::kRight,
     .modifiers = {kCtrl},
     .playing = kPlaying,
     .calls = {Lyrics("lc-stereo.m4a")},
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 2 play 1 pause 0"},
    {.name = "hotkey right",
     .key = xkey::kRight,
     .hotkey = true,
     .calls = {Lyrics("lc-stereo.m4a")},
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 2 play 1 pause 0"},
    {.name = "left",
     .key = xkey::kLeft,
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "alt left",
     .key = xkey::kLeft,
     .modifiers = {kAlt},
     .calls = {"LyricOffset 500"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "alt right",
     .key = xkey::kRight,
     .modifiers = {kAlt},
     .calls = {"LyricOffset -500"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl A",
     .key = xkey::kA,
     .modifiers = {kCtrl},
     .summary = "n 12 focus 5 sel 0 1 2 3 4 5 6 7 8 9 10 11 top 3 pitch 0 tempo 0 eq 0 vol 100 "
                "mute 0 song 1 play 0 pause 0"},
    {.name = "A",
     .key = xkey::kA,
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl S",
     .key = xkey::kS,
     .modifiers = {kCtrl},
     .calls = {"Check 40020 0", "Check 40021 1"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 1 song 1 play 0 pause 0"},
    {.name = "S",
     .key = xkey::kS,
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl F",
     .key = xkey::kF,
     .modifiers = {kCtrl},
     .calls = {"ChooseFiles"},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "F",
     .key = xkey::kF,
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "up",
     .key = xkey::kUp,
     .summary =
         "n 12 focus 4 sel 4 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "shift down",
     .key = xkey::kDown,
     .modifiers = {kShift},
     .summary =
         "n 12 focus 6 sel 5 6 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl up",
     .key = xkey::kUp,
     .modifiers = {kCtrl},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "keypad minus",
     .key = xkey::kKpMinus,
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 99 mute 0 song 1 play 0 pause 0"},
    {.name = "ctrl down",
     .key = xkey::kDown,
     .modifiers = {kCtrl},
     .summary =
         "n 12 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 99 mute 0 song 1 play 0 pause 0"},
    {.name = "page up",
     .key = xkey::kPageUp,
     .summary =
         "n 12 focus 5 sel 5 top 0 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "page down",
     .key = xkey::kPageDown,
     .summary =
         "n 12 focus 5 sel 5 top 7 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
    {.name = "delete",
     .key = xkey::kDelete,
     .summary =
         "n 11 focus 5 sel 5 top 3 pitch 0 tempo 0 eq 0 vol 100 mute 0 song 1 play 0 pause 0"},
};

TEST_F(FrameKeysTest, Keys) {
  for (const KeyCase& c : kKeyCases) {
    // A failed EXPECT does not end the loop, so the name is needed to tell which case it belongs
    // to.
    SCOPED_TRACE(c.name);
    Songs(c.playing != kStopped, c.playing == kPaused);
    if (c.hotkey) {
      // OnHotkey leaves the work to the frames, so they have to run before the calls and the
      // summary are read.
      frame_->OnHotkey(c.key);
      Frame();
      Frame();
    } else {
      Chord(c.key, c.modifiers);
    }
    const Calls calls = services_.Take();
    // The order counts too: G must report "Tempo" before "Pitch".
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Summary(), c.summary);
    // Songs does not reset the volume or the mute, so this rebuild has to: keypad minus leaves the
    // volume at 99 and the next case expects to get from 100 to 99 again. The last pass ends with
    // SetUp, which leaves a live fixture for the TearDown that gtest itself calls.
    TearDown();
    services_ = FakeServices();
    SetUp();
  }
}

// A hotkey keeps the frames running (even in the tray) until the frame
// has handled it; then they come to rest, whichever key it was.
TEST_F(FrameKeysTest, EveryHotkeyLetsTheFramesRest) {
  // The keys share one fixture, so each starts from whatever the one before it left behind.
  for (int key : kHotkeyKeys) {
    SCOPED_TRACE(key);
    frame_->OnHotkey(key);
    // Checked before any frame runs. From the second key on, the frames were found at rest at the
    // end of the previous pass, so the wish for more comes from this hotkey.
    EXPECT_TRUE(frame_->FrameWantsMore(now_));
    Frames(200);
    EXPECT_FALSE(frame_->state().hotkeyPending);
    EXPECT_FALSE(frame_->FrameWantsMore(now_));
  }
}

}  // namespace
}  // namespace lumo::test
