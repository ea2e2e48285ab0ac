// The Win32 shell's pieces without a window: the key table from Windows'
// scan codes to the frame's keys, and the frame schedule of the message
// loop.
#include <gtest/gtest.h>

#include "shell/frame/key_codes.h"
#include "shell/win32/frame_schedule.h"
#include "shell/win32/hotkeys_win32.h"
#include "shell/win32/key_map_win32.h"

namespace lumo {
namespace {

struct KeyCase {
  const char* name;
  uint8_t scan;
  bool extended;
  int keycode;     // the frame's X11 key code
  uint16_t code;   // the frame's key code (scan code << 8 | character)
};
// A case prints as its name.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// Windows' scan codes with the extended mark (bit 24 of lParam) as the
// frame must see them: the same physical key as on Linux.
const KeyCase kKeys[] = {
    {.name = "A", .scan = 0x1E, .extended = false, .keycode = xkey::kA, .code = 0x1E61},
    {.name = "Space", .scan = 0x39, .extended = false, .keycode = xkey::kSpace, .code = 0x3920},
    {.name = "Enter", .scan = 0x1C, .extended = false, .keycode = xkey::kReturn, .code = 0x1C0D},
    {.name = "KeypadEnter", .scan = 0x1C, .extended = true, .keycode = 104, .code = 0x1C0D},
    {.name = "Minus", .scan = 0x0C, .extended = false, .keycode = xkey::kMinus, .code = 0x0C2D},
    {.name = "F1", .scan = 0x3B, .extended = false, .keycode = xkey::kF1, .code = 0x3B00},
    {.name = "Up", .scan = 0x48, .extended = true, .keycode = xkey::kUp, .code = 0x4800},
    {.name = "Keypad8", .scan = 0x48, .extended = false, .keycode = 80, .code = 0x4838},
    {.name = "Delete", .scan = 0x53, .extended = true, .keycode = xkey::kDelete, .code = 0x5300},
    {.name = "KeypadDot", .scan = 0x53, .extended = false, .keycode = xkey::kKpDecimal,
     .code = 0x532E},
    {.name = "PageDown", .scan = 0x51, .extended = true, .keycode = xkey::kPageDown,
     .code = 0x5100},
    {.name = "RightCtrl", .scan = 0x1D, .extended = true, .keycode = xkey::kControlR, .code = 0},
    {.name = "LeftCtrl", .scan = 0x1D, .extended = false, .keycode = xkey::kControlL, .code = 0},
    {.name = "RightAlt", .scan = 0x38, .extended = true, .keycode = xkey::kAltR, .code = 0},
    {.name = "KeypadSlash", .scan = 0x35, .extended = true, .keycode = 106, .code = 0x352F},
    {.name = "NoScan", .scan = 0, .extended = false, .keycode = 0, .code = 0},
};

class KeyMap : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMap, GivesTheFramesKey) {
  const KeyCase& c = GetParam();
  const int keycode = X11KeycodeOfScan(c.scan, c.extended);
  EXPECT_EQ(keycode, c.keycode);
  if (c.code != 0) {
    EXPECT_EQ(NormalKeyCode(keycode), c.code);
  }
  // The same key from a key message's lParam (repeat count 1, the up bits
  // set as in a WM_KEYUP).
  const intptr_t lParam = 1 | (intptr_t{c.scan} << 16) | (c.extended ? intptr_t{1} << 24 : 0) |
                          (intptr_t{3} << 30);
  EXPECT_EQ(X11KeycodeOfKeyMessage(lParam), c.keycode);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMap, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The global keys reach the frame as the keys the Linux player grabs with
// Ctrl + Alt, in the same order.
TEST(Hotkeys, AreTheLinuxPlayersKeys) {
  const int want[] = {xkey::kF5, xkey::kF6, xkey::kLeft, xkey::kRight, xkey::kUp,
                      xkey::kDown, xkey::kS, xkey::kSpace, xkey::kE, xkey::kR,
                      xkey::kG, xkey::kF1, xkey::kF2, xkey::kF3, xkey::kF4};
  ASSERT_EQ(PlayerHotkeyCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(X11KeycodeOfHotkey(i + 1), want[i]) << "row " << i;
  EXPECT_EQ(X11KeycodeOfHotkey(0), 0);
  EXPECT_EQ(X11KeycodeOfHotkey(16), 0);
}

// A step of the schedule: at `now`, wake, run a frame (which then wants
// more or not, the next in `delay`), or ask for the wait.
struct Step {
  enum Kind { kWake, kFrame, kWait } kind;
  int64_t now;
  bool wantsMore = false;
  int delay = 33;
  int64_t wait = -1;  // kWait: what WaitMs must say
};

struct ScheduleCase {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

const ScheduleCase kSchedules[] = {
    {"IdleSleeps", {{Step::kWait, 0}}},
    {"WakeRunsAtOnce", {{Step::kWake, 100}, {Step::kWait, 100, false, 0, 0}}},
    {"NoSoonerThan33AfterTheLast",
     {{Step::kWake, 100}, {Step::kFrame, 100}, {Step::kWake, 110}, {Step::kWait, 110, false, 0, 23}}},
    {"LateWakeAtOnce",
     {{Step::kWake, 100}, {Step::kFrame, 100}, {Step::kWake, 200}, {Step::kWait, 200, false, 0, 0}}},
    {"WantingMoreAsksTheDelay",
     {{Step::kWake, 0}, {Step::kFrame, 0, true, 500}, {Step::kWait, 100, false, 0, 400}}},
    {"DelayAtMostASecond",
     {{Step::kWake, 0}, {Step::kFrame, 0, true, 5000}, {Step::kWait, 0, false, 0, 1000}}},
    {"DoneSleeps", {{Step::kWake, 0}, {Step::kFrame, 0, false}, {Step::kWait, 10}}},
};

class Schedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, Waits) {
  FrameSchedule s;
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::kWake:
        s.Wake(step.now);
        break;
      case Step::kFrame:
        s.Begin();
        s.End(step.now, step.wantsMore, step.delay);
        break;
      case Step::kWait:
        EXPECT_EQ(s.WaitMs(step.now), step.wait) << "at " << step.now;
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, Schedule, testing::ValuesIn(kSchedules),
                         [](const auto& info) { return std::string(info.param.name); });

// A wake during a frame (a modal dialog's messages, an engine event) runs
// another frame 33 ms after it, whatever the frame said.
TEST(Schedule, WakeInsideAFrameRunsAnother) {
  FrameSchedule s;
  s.Wake(0);
  s.Begin();
  s.Wake(5);
  EXPECT_EQ(s.WaitMs(5), -1);
  s.End(10, false, 0);
  EXPECT_EQ(s.WaitMs(10), 33);
  s.Stop();
  s.Wake(100);
  EXPECT_EQ(s.WaitMs(100), -1);
}

}  // namespace
}  // namespace lumo
