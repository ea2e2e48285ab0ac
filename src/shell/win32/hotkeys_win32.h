#pragma once
// The player's global keys on Windows: Ctrl + Alt with F5, F6, the four
// arrows, S, Space, E, R, G and F1 to F4 (RegisterHotKey), each acting as
// the same key pressed in the window, and the desktop's media keys
// (WM_APPCOMMAND) as the media controls' commands.
#include <windows.h>

namespace lumo {

// Registers the keys for `window`; the ones another program holds are
// left out. Their WM_HOTKEY ids are the table's rows.
void RegisterPlayerHotkeys(HWND window);
void UnregisterPlayerHotkeys(HWND window);
// The frame's key (an X11 key code) of WM_HOTKEY id `id`; 0 for none.
int X11KeycodeOfHotkey(WPARAM id);
// The number of keys in the table.
int PlayerHotkeyCount();

}  // namespace lumo
