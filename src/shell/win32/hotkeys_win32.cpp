#include "shell/win32/hotkeys_win32.h"

#include <iterator>

#include "shell/frame/key_codes.h"

namespace lumo {
namespace {

// The virtual-key code for RegisterHotKey of each key of the frame's
// hotkeys (kHotkeyKeys); the frame gets the key itself, whatever the
// layout.
struct VirtualKey {
  int keycode;
  UINT virtualKey;
};

constexpr VirtualKey kVirtualKeys[] = {
    {xkey::kF1, VK_F1},       {xkey::kF2, VK_F2},     {xkey::kF3, VK_F3},       {xkey::kF4, VK_F4},
    {xkey::kF5, VK_F5},       {xkey::kF6, VK_F6},     {xkey::kLeft, VK_LEFT},   {xkey::kUp, VK_UP},
    {xkey::kRight, VK_RIGHT}, {xkey::kDown, VK_DOWN}, {xkey::kSpace, VK_SPACE}, {xkey::kE, 'E'},
    {xkey::kG, 'G'},          {xkey::kR, 'R'},        {xkey::kS, 'S'},
};

UINT VirtualKeyOf(int keycode) {
  for (const VirtualKey& k : kVirtualKeys)
    if (k.keycode == keycode) return k.virtualKey;
  return 0;
}

constexpr int kCount = static_cast<int>(std::size(kHotkeyKeys));
// Ids below 0xC000 belong to the program.
constexpr int kFirstId = 1;

}  // namespace

int PlayerHotkeyCount() { return kCount; }

void RegisterPlayerHotkeys(HWND window) {
  for (int i = 0; i < kCount; ++i)
    RegisterHotKey(window, kFirstId + i, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT,
                   VirtualKeyOf(kHotkeyKeys[i]));
}

void UnregisterPlayerHotkeys(HWND window) {
  for (int i = 0; i < kCount; ++i) UnregisterHotKey(window, kFirstId + i);
}

int X11KeycodeOfHotkey(WPARAM id) {
  const int row = static_cast<int>(id) - kFirstId;
  if (row < 0 || row >= kCount) return 0;
  return kHotkeyKeys[row];
}

}  // namespace lumo
