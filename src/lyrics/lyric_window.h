#pragma once
// The desktop lyric line (LyricWindow): a borderless, always-on-top,
// click-through window as wide as the primary screen whose bottom rests on
// the top of the screen's reserved bottom area. It shows `windowText`
// large and centred, blue with a white outline, at `windowLevel`, and
// transient messages (pitch, tempo, lyric offset) for one second.
//
// The window itself comes from the installed OverlayWindowSystem
// (platform/overlay_window.h); without one nothing is shown. User-interface
// thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lyrics/lyric_state.h"

namespace lumo {

// The longest `windowText`, in bytes.
inline constexpr size_t kWindowTextMaxBytes = 127;

// True once the window has been made (lyric mode switched on once).
bool LyricWindowExists();
// Font entries made so far (0 before the window exists).
int LyricWindowFontCount();
// How many times the window's picture was drawn since start-up.
uint64_t LyricWindowRedraws();
// The font entry the last drawing used.
int LyricWindowFontUsed();

// Fits `windowText` (ANSI code page) to the window's width and draws it
// at `windowLevel`, filled up to `windowSung`; nothing while the window
// does not exist.
void DrawLyricWindow(const LyricState& lyrics);
// The same for a `windowText` in GBK.
void DrawLyricWindowGbk(const LyricState& lyrics);

// Shows `gbkText` at full level for one second (holdTime 1000).
void ShowLyricMessage(LyricState& lyrics, std::string_view gbkText);
// The same for a program text given in UTF-8.
void ShowLyricMessageUtf8(LyricState& lyrics, std::string_view utf8Text);
// "升调+%d" / "原调" / "降调%d" for the pitch in semitone steps.
void ShowPitchMessage(LyricState& lyrics, int semitones);
// "升速+%d" / "原速" / "降速%d" for the tempo change in percent.
void ShowTempoMessage(LyricState& lyrics, int percent);
// The message texts (UTF-8), for tests.
std::string PitchMessageText(int semitones);
std::string TempoMessageText(int percent);

// Reshapes the main window: with the lyric panel (300 x 220) or without it
// (the top 120 rows). The shell installs it; unset, nothing is reshaped.
using MainWindowReshaper = std::function<void(bool withLyricPanel)>;
void SetMainWindowReshaper(MainWindowReshaper reshaper);
// Called after ToggleLyricMode so the lyric button is redrawn (the
// shell's indicatorsDirty); unset, nothing.
void SetLyricButtonChanged(std::function<void()> changed);

// Flips lyricMode, reshapes the main window, makes the lyric window the
// first time (and draws it) and shows or hides it.
void ToggleLyricMode(LyricState& lyrics);

// Forgets the window and its fonts, and puts the desktop line's state in
// `lyrics` back to its start (shutdown, tests).
void DestroyLyricWindow(LyricState& lyrics);

}  // namespace lumo
