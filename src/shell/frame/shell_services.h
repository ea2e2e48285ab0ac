#pragma once
// What the frame asks of the window side and of the subsystems beside it,
// as three small interfaces: the window (shell_window.h), the lyric
// displays (lyric_displays.h) and the song-file tools (song_file_tools.h).
// Each shell implements them (the Qt shell and the Win32 shell each in one
// object); the frame's tests use a fake that records the calls.
//
// Every member is called on the user-interface thread, from RunFrame,
// ExecuteMenuCommand, HandleDroppedFiles or HandleEndOfSong. None may call
// back into PlayerFrame (the frame is in the middle of its work); a call
// that must change the frame's state records it for a later event.
#include "shell/frame/lyric_displays.h"
#include "shell/frame/shell_window.h"
#include "shell/frame/song_file_tools.h"

namespace lumo {

// The services handed to PlayerFrame; they outlive it.
struct FrameServices {
  ShellWindow& window;
  LyricDisplays& lyrics;
  SongFileTools& songFiles;
};

}  // namespace lumo
