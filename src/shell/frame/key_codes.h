#pragma once
// Key codes of the player's keyboard commands: 16 bits, the high byte the
// key's PC set-1 scan code, the low byte its ASCII character on a US
// layout (0 for keys without one).
//
// Keys are named by their X11 key code (Qt's QKeyEvent::nativeScanCode()
// on X11 and XWayland), which is the evdev code + 8 and names the physical
// key whatever the layout. For the plain keys the set-1 scan code is the
// evdev code (X11 key code - 8); the extended keys (the navigation block,
// the arrows, keypad Enter and /, right Ctrl and Alt) have a table.
#include <cstdint>

namespace lumo {

// X11 key codes the keyboard queue treats specially, and a few the tests
// and the hotkeys name.
namespace xkey {
constexpr int kShiftL = 50, kShiftR = 62;
constexpr int kControlL = 37, kControlR = 105;
constexpr int kAltL = 64, kAltR = 108;
constexpr int kCapsLock = 66;
constexpr int kReturn = 36, kSpace = 65, kDelete = 119;
constexpr int kHome = 110, kUp = 111, kPageUp = 112, kLeft = 113, kRight = 114;
constexpr int kEnd = 115, kDown = 116, kPageDown = 117, kInsert = 118;
constexpr int kF1 = 67, kF2 = 68, kF3 = 69, kF4 = 70, kF5 = 71, kF6 = 72;
constexpr int kA = 38, kE = 26, kF = 41, kG = 42, kR = 27, kS = 39;
constexpr int kMinus = 20, kEqual = 21;  // '-' and '=' ('+' shifted)
constexpr int kKpMinus = 82, kKpPlus = 86, kKpDecimal = 91, kKp0 = 90;
}  // namespace xkey

// High bytes (set-1 scan codes) of the keys the commands test.
namespace scan {
constexpr uint8_t kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kDelete = 0x53;
}  // namespace scan

// Whole key codes (scan code and character) the commands name.
namespace keycode {
constexpr uint16_t kEnter = 0x1C0D;  // Enter and keypad Enter
constexpr uint16_t kSpace = 0x3920;  // Space, shifted or not
}  // namespace keycode

// The keys of the global hotkeys (Ctrl + Alt + the key, each acting as the
// same key pressed in the window), in the order the shells register them.
constexpr int kHotkeyKeys[] = {
    xkey::kF5,   xkey::kF6, xkey::kLeft,  xkey::kRight, xkey::kUp,
    xkey::kDown, xkey::kS,  xkey::kSpace, xkey::kE,     xkey::kR,
    xkey::kG,    xkey::kF1, xkey::kF2,    xkey::kF3,    xkey::kF4,
};

// The set-1 scan code of an X11 key code; 0 for a key without one.
uint8_t ScanCodeOf(int x11Keycode);

// The code of a key (X11 key code 0..255) unshifted and shifted, US layout.
// The keypad's digit and '.' keys give their digit (or '.') only while
// Num Lock is on, as the navigation keys they double as otherwise.
// Keys without a scan code give 0.
uint16_t NormalKeyCode(int x11Keycode, bool numLock = true);
uint16_t ShiftedKeyCode(int x11Keycode, bool numLock = true);

// True for the letter keys A..Z (the keys Caps Lock acts on).
bool IsLetterKey(int x11Keycode);

}  // namespace lumo
