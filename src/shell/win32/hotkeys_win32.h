#pragma once
// The player's global keys on Windows: Ctrl + Alt with each key of the
// frame's kHotkeyKeys (shell/frame/key_codes.h; RegisterHotKey), acting as
// the same key pressed in the window, and the desktop's media keys
// (WM_APPCOMMAND) as the media controls' commands.
#include <windows.h>

namespace lumo {

// Registers the keys for `window`; the ones another program holds are
// left out. Their WM_HOTKEY ids are kHotkeyKeys' places + 1.
void RegisterPlayerHotkeys(HWND window);
void UnregisterPlayerHotkeys(HWND window);
// The frame's key (an X11 key code) of WM_HOTKEY id `id`; 0 for none.
int X11KeycodeOfHotkey(WPARAM id);
// The number of keys in the table.
int PlayerHotkeyCount();

}  // namespace lumo
