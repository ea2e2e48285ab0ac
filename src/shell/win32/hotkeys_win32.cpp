#include "shell/win32/hotkeys_win32.h"

#include <cstdint>

#include "shell/win32/key_map_win32.h"

namespace lumo {
namespace {

// A key: its virtual-key code for RegisterHotKey, and the set-1 scan code
// (with the extended mark) the frame gets, whatever the layout.
struct Hotkey {
  UINT virtualKey;
  uint8_t scan;
  bool extended;
};

constexpr Hotkey kHotkeys[] = {
    {VK_F5, 0x3F, false},   {VK_F6, 0x40, false},   {VK_LEFT, 0x4B, true}, {VK_RIGHT, 0x4D, true},
    {VK_UP, 0x48, true},    {VK_DOWN, 0x50, true},  {'S', 0x1F, false},    {VK_SPACE, 0x39, false},
    {'E', 0x12, false},     {'R', 0x13, false},     {'G', 0x22, false},    {VK_F1, 0x3B, false},
    {VK_F2, 0x3C, false},   {VK_F3, 0x3D, false},   {VK_F4, 0x3E, false},
};
constexpr int kCount = static_cast<int>(sizeof(kHotkeys) / sizeof(kHotkeys[0]));
// Ids below 0xC000 belong to the program.
constexpr int kFirstId = 1;

}  // namespace

int PlayerHotkeyCount() { return kCount; }

void RegisterPlayerHotkeys(HWND window) {
  for (int i = 0; i < kCount; ++i)
    RegisterHotKey(window, kFirstId + i, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT,
                   kHotkeys[i].virtualKey);
}

void UnregisterPlayerHotkeys(HWND window) {
  for (int i = 0; i < kCount; ++i) UnregisterHotKey(window, kFirstId + i);
}

int X11KeycodeOfHotkey(WPARAM id) {
  const int row = static_cast<int>(id) - kFirstId;
  if (row < 0 || row >= kCount) return 0;
  return X11KeycodeOfScan(kHotkeys[row].scan, kHotkeys[row].extended);
}

}  // namespace lumo
