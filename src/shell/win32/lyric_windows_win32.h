#pragma once
// lumo.exe's lyric windows besides the panel: the desktop lyric line's
// overlay windows (owned by the player's window) and the lyric search's
// result dialog (placed beside it), installed for the code below the
// shell once the player's window exists and taken away at shutdown.
//
// User-interface thread only.
#include <windows.h>

namespace lumo {

void InstallWin32LyricWindows(HWND player);
// After the lyric search stopped and the lyric line was destroyed.
void UninstallWin32LyricWindows();

}  // namespace lumo
