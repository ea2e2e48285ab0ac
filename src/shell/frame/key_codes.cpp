#include "shell/frame/key_codes.h"

#include <array>

namespace lumo {
namespace {

// One key of the US layout: its X11 key code, set-1 scan code and the
// ASCII character unshifted and shifted (0 for none).
struct KeyRow {
  int keycode;
  uint8_t scan;
  char normal;
  char shifted;
};

// Plain keys: scan code = X11 key code - 8.
constexpr KeyRow P(int evdev, char normal, char shifted) {
  return KeyRow{evdev + 8, static_cast<uint8_t>(evdev), normal, shifted};
}

constexpr KeyRow kKeys[] = {
    P(1, 0x1B, 0x1B),  // Escape
    P(2, '1', '!'), P(3, '2', '@'), P(4, '3', '#'), P(5, '4', '$'), P(6, '5', '%'), P(7, '6', '^'),
    P(8, '7', '&'), P(9, '8', '*'), P(10, '9', '('), P(11, '0', ')'), P(12, '-', '_'),
    P(13, '=', '+'), P(14, 0x08, 0x08),  // Backspace
    P(15, 0x09, 0x09),                   // Tab
    P(16, 'q', 'Q'), P(17, 'w', 'W'), P(18, 'e', 'E'), P(19, 'r', 'R'), P(20, 't', 'T'),
    P(21, 'y', 'Y'), P(22, 'u', 'U'), P(23, 'i', 'I'), P(24, 'o', 'O'), P(25, 'p', 'P'),
    P(26, '[', '{'), P(27, ']', '}'), P(28, 0x0D, 0x0D),  // Enter
    P(30, 'a', 'A'), P(31, 's', 'S'), P(32, 'd', 'D'), P(33, 'f', 'F'), P(34, 'g', 'G'),
    P(35, 'h', 'H'), P(36, 'j', 'J'), P(37, 'k', 'K'), P(38, 'l', 'L'), P(39, ';', ':'),
    P(40, '\'', '"'), P(41, '`', '~'), P(43, '\\', '|'), P(44, 'z', 'Z'), P(45, 'x', 'X'),
    P(46, 'c', 'C'), P(47, 'v', 'V'), P(48, 'b', 'B'), P(49, 'n', 'N'), P(50, 'm', 'M'),
    P(51, ',', '<'), P(52, '.', '>'), P(53, '/', '?'), P(55, '*', '*'),  // keypad *
    P(57, ' ', ' '),                                                     // Space
    P(58, 0, 0),                                                         // Caps Lock
    P(59, 0, 0), P(60, 0, 0), P(61, 0, 0), P(62, 0, 0),                  // F1..F4
    P(63, 0, 0), P(64, 0, 0), P(65, 0, 0), P(66, 0, 0),                  // F5..F8
    P(67, 0, 0), P(68, 0, 0),                                            // F9, F10
    P(69, 0, 0),                                                         // Num Lock
    P(70, 0, 0),                                                         // Scroll Lock
    P(74, '-', '-'), P(78, '+', '+'),                                    // keypad - and +
    P(87, 0, 0), P(88, 0, 0),                                            // F11, F12
    // The extended keys.
    KeyRow{104, 0x1C, 0x0D, 0x0D},  // keypad Enter
    KeyRow{106, 0x35, '/', '/'},    // keypad /
    KeyRow{110, 0x47, 0, 0},        // Home
    KeyRow{111, 0x48, 0, 0},        // Up
    KeyRow{112, 0x49, 0, 0},        // Page Up
    KeyRow{113, 0x4B, 0, 0},        // Left
    KeyRow{114, 0x4D, 0, 0},        // Right
    KeyRow{115, 0x4F, 0, 0},        // End
    KeyRow{116, 0x50, 0, 0},        // Down
    KeyRow{117, 0x51, 0, 0},        // Page Down
    KeyRow{118, 0x52, 0, 0},        // Insert
    KeyRow{119, 0x53, 0, 0},        // Delete
};

// The keypad's digit and '.' keys: they carry the scan codes of the
// navigation keys they double as, and their character only with Num Lock.
struct KeypadRow {
  int keycode;
  uint8_t scan;
  char digit;
};
constexpr KeypadRow kKeypad[] = {
    {79, 0x47, '7'}, {80, 0x48, '8'}, {81, 0x49, '9'}, {83, 0x4B, '4'},
    {84, 0x4C, '5'}, {85, 0x4D, '6'}, {87, 0x4F, '1'}, {88, 0x50, '2'},
    {89, 0x51, '3'}, {90, 0x52, '0'}, {91, 0x53, '.'},
};

// Scan codes of extended keys that have no code in the tables.
struct ScanRow {
  int keycode;
  uint8_t scan;
};
constexpr ScanRow kOtherScans[] = {
    {105, 0x1D}, {107, 0x37}, {108, 0x38}, {127, 0x45}, {133, 0x5B}, {134, 0x5C}, {135, 0x5D},
};

struct Tables {
  std::array<uint16_t, 256> normal{};
  std::array<uint16_t, 256> shifted{};
  std::array<uint8_t, 256> scan{};
};

constexpr Tables BuildTables() {
  Tables t;
  for (int k = 9; k <= 96; ++k) t.scan[k] = static_cast<uint8_t>(k - 8);
  for (const KeyRow& row : kKeys) {
    t.scan[row.keycode] = row.scan;
    t.normal[row.keycode] = static_cast<uint16_t>(row.scan << 8 | static_cast<uint8_t>(row.normal));
    t.shifted[row.keycode] =
        static_cast<uint16_t>(row.scan << 8 | static_cast<uint8_t>(row.shifted));
  }
  for (const ScanRow& row : kOtherScans) t.scan[row.keycode] = row.scan;
  return t;
}

constexpr Tables kTables = BuildTables();

const KeypadRow* FindKeypad(int keycode) {
  for (const KeypadRow& row : kKeypad)
    if (row.keycode == keycode) return &row;
  return nullptr;
}

uint16_t Lookup(const std::array<uint16_t, 256>& table, int keycode, bool numLock) {
  if (keycode < 0 || keycode > 255) return 0;
  if (const KeypadRow* pad = FindKeypad(keycode))
    return static_cast<uint16_t>(pad->scan << 8 | (numLock ? pad->digit : 0));
  return table[keycode];
}

}  // namespace

uint8_t ScanCodeOf(int x11Keycode) {
  if (x11Keycode < 0 || x11Keycode > 255) return 0;
  if (const KeypadRow* pad = FindKeypad(x11Keycode)) return pad->scan;
  return kTables.scan[x11Keycode];
}

uint16_t NormalKeyCode(int x11Keycode, bool numLock) {
  return Lookup(kTables.normal, x11Keycode, numLock);
}

uint16_t ShiftedKeyCode(int x11Keycode, bool numLock) {
  return Lookup(kTables.shifted, x11Keycode, numLock);
}

bool IsLetterKey(int x11Keycode) {
  uint16_t code = NormalKeyCode(x11Keycode);
  uint8_t c = static_cast<uint8_t>(code);
  return c >= 'a' && c <= 'z';
}

}  // namespace lumo
