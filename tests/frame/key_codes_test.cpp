// The key codes of X11 keys, and the keyboard queue's rules.
#include "shell/frame/key_codes.h"

#include <gtest/gtest.h>

#include "shell/frame/keyboard_queue.h"
#include "shell/frame/shell_state.h"

namespace lumo {
namespace {

// These tests check how X11 keycodes become 16-bit key codes and how the keyboard queue turns
// presses and releases into events. The first test goes through a table of keys with their plain
// and shifted codes. The others push keycodes into a queue and pop the events: Shift and Caps Lock
// shape the code, a key already down is not queued again, and a full queue drops events but still
// tracks releases. The last one resets the whole input state, where pending events and the record
// of held keys must go together.
TEST(KeyCodesTest, X11KeysToPcCodes) {
  const struct {
    const char* key;
    int keycode;
    bool numLock;
    // The high byte is the scan code and the low byte the character, or 0 for keys without one.
    // For the main block the scan code is the keycode minus 8: "a" is 38 - 8 = 0x1E with 0x61, or
    // 0x41 when shifted. Later keys reuse codes, so Home gives the same 0x4700 as keypad 7 without
    // Num Lock.
    uint16_t normal, shifted;
  } cases[] = {
      {"Escape", 9, true, 0x011B, 0x011B},      {"1", 10, true, 0x0231, 0x0221},
      {"0", 19, true, 0x0B30, 0x0B29},          {"minus", 20, true, 0x0C2D, 0x0C5F},
      {"equal", 21, true, 0x0D3D, 0x0D2B},      {"BackSpace", 22, true, 0x0E08, 0x0E08},
      {"Tab", 23, true, 0x0F09, 0x0F09},        {"q", 24, true, 0x1071, 0x1051},
      {"e", 26, true, 0x1265, 0x1245},          {"Return", 36, true, 0x1C0D, 0x1C0D},
      {"a", 38, true, 0x1E61, 0x1E41},          {"s", 39, true, 0x1F73, 0x1F53},
      {"semicolon", 47, true, 0x273B, 0x273A},  {"grave", 49, true, 0x2960, 0x297E},
      {"backslash", 51, true, 0x2B5C, 0x2B7C},  {"z", 52, true, 0x2C7A, 0x2C5A},
      {"slash", 61, true, 0x352F, 0x353F},      {"KP_Multiply", 63, true, 0x372A, 0x372A},
      {"space", 65, true, 0x3920, 0x3920},      {"Caps_Lock", 66, true, 0x3A00, 0x3A00},
      {"F1", 67, true, 0x3B00, 0x3B00},         {"F10", 76, true, 0x4400, 0x4400},
      {"Num_Lock", 77, true, 0x4500, 0x4500},   {"Scroll_Lock", 78, true, 0x4600, 0x4600},
      {"KP_7", 79, true, 0x4737, 0x4737},       {"KP_Home", 79, false, 0x4700, 0x4700},
      {"KP_8", 80, true, 0x4838, 0x4838},       {"KP_Subtract", 82, true, 0x4A2D, 0x4A2D},
      {"KP_5", 84, true, 0x4C35, 0x4C35},       {"KP_Add", 86, true, 0x4E2B, 0x4E2B},
      {"KP_0", 90, true, 0x5230, 0x5230},       {"KP_Insert", 90, false, 0x5200, 0x5200},
      {"KP_Decimal", 91, true, 0x532E, 0x532E}, {"KP_Delete", 91, false, 0x5300, 0x5300},
      {"F11", 95, true, 0x5700, 0x5700},        {"F12", 96, true, 0x5800, 0x5800},
      {"KP_Enter", 104, true, 0x1C0D, 0x1C0D},  {"KP_Divide", 106, true, 0x352F, 0x352F},
      {"Home", 110, true, 0x4700, 0x4700},      {"Up", 111, true, 0x4800, 0x4800},
      {"Prior", 112, true, 0x4900, 0x4900},     {"Left", 113, true, 0x4B00, 0x4B00},
      {"Right", 114, true, 0x4D00, 0x4D00},     {"End", 115, true, 0x4F00, 0x4F00},
      {"Down", 116, true, 0x5000, 0x5000},      {"Next", 117, true, 0x5100, 0x5100},
      {"Insert", 118, true, 0x5200, 0x5200},    {"Delete", 119, true, 0x5300, 0x5300},
      {"Super_L (no code)", 133, true, 0, 0},   {"outside the range", 300, true, 0, 0},
  };
  for (const auto& c : cases) {
    // Keycodes without an entry and those outside the range both give 0.
    EXPECT_EQ(NormalKeyCode(c.keycode, c.numLock), c.normal) << c.key;
    EXPECT_EQ(ShiftedKeyCode(c.keycode, c.numLock), c.shifted) << c.key;
  }
  EXPECT_EQ(ScanCodeOf(105), 0x1D);  // right Ctrl
  EXPECT_EQ(ScanCodeOf(111), 0x48);
}

// A letter is upper case when exactly one of Caps Lock and Shift is on, while the digit follows
// Shift alone.
TEST(KeyboardQueueTest, CapsLockAndShiftDecideTheLetterCase) {
  const struct {
    bool caps, shift;
    uint16_t letter, digit;
  } cases[] = {
      {false, false, 0x1E61, 0x0231},
      {true, false, 0x1E41, 0x0231},
      {false, true, 0x1E41, 0x0221},
      {true, true, 0x1E61, 0x0221},
  };
  for (const auto& c : cases) {
    KeyboardQueue q;
    // Keycode 50 is Shift. It queues no event of its own, so the first pop below already returns
    // the letter.
    if (c.shift) q.PushKeyDown(50);
    q.PushKeyDown(38, c.caps);
    q.PushKeyDown(10, c.caps);
    EXPECT_EQ(q.PopKeyEvent().code, c.letter) << c.caps << c.shift;
    EXPECT_EQ(q.PopKeyEvent().code, c.digit) << c.caps << c.shift;
    EXPECT_EQ(q.PopKeyEvent().kind, KeyKind::kNone);
  }
}

TEST(KeyboardQueueTest, HeldKeysQueueOnceAndModifiersNever) {
  KeyboardQueue q;
  q.PushKeyDown(37);   // Ctrl: a modifier bit only
  q.PushKeyDown(116);  // Down
  q.PushKeyDown(116);  // the window system's auto-repeat
  q.PushKeyDown(116);
  q.PushKeyUp(116);
  q.PushKeyUp(116);  // not down any more
  q.PushKeyUp(37);
  // One press and one release of Down: the repeats, the second release and both Ctrl events add
  // nothing.
  EXPECT_EQ(q.Size(), 2);
  KeyEvent down = q.PopKeyEvent();
  EXPECT_EQ(down.kind, KeyKind::kDown);
  EXPECT_EQ(down.code, 0x5000);
  EXPECT_EQ(q.PopKeyEvent().kind, KeyKind::kUp);
  EXPECT_EQ(q.modifierBits(), 0);
}

TEST(KeyboardQueueTest, AFullQueueDropsEventsButReleasesKeys) {
  KeyboardQueue q;
  for (int key = 130; key < 200; ++key) q.PushKeyDown(key);  // no modifiers among them
  // Keycodes 130 to 192 fill the 63 places. Those without a key code, such as 133, take a place
  // too.
  EXPECT_EQ(q.Size(), 63);
  EXPECT_TRUE(q.IsDown(192));
  // A dropped press must not count as held, or the next press of that key would be taken for a
  // repeat and ignored.
  EXPECT_FALSE(q.IsDown(193));  // dropped
  q.PushKeyUp(192);             // dropped, but the key is up
  EXPECT_FALSE(q.IsDown(192));
  // Frees one place, which the new press of 193 takes, so the size is 63 again.
  q.PopKeyEvent();
  q.PushKeyDown(193);
  EXPECT_EQ(q.Size(), 63);
}

TEST(KeyboardQueueTest, ResetInputDropsPendingEventsAndButtons) {
  ShellState s;
  s.keys.PushKeyDown(38);
  s.input.leftPressed = s.input.leftReleased = s.input.rightReleased = s.input.rightDown = true;
  s.ResetInput();
  EXPECT_TRUE(s.keys.Empty());
  // If the key still counted as down after the reset, the press below would be ignored as a repeat
  // and the size would stay 0.
  EXPECT_FALSE(s.keys.IsDown(38));
  EXPECT_FALSE(s.input.leftPressed || s.input.leftReleased || s.input.rightReleased ||
               s.input.rightDown);
  s.keys.PushKeyDown(38);  // can be pressed again
  EXPECT_EQ(s.keys.Size(), 1);
}

}  // namespace
}  // namespace lumo
