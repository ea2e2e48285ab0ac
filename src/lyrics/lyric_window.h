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

namespace lumo {

// What the window shows: the ANSI code page, or GBK for a transient
// message; at most 127 bytes.
extern std::string windowText;
inline constexpr size_t kWindowTextMaxBytes = 127;
// 0..255: brightness and opacity of the text.
extern int windowLevel;
// The level the lyric step last drew with.
extern int lastDrawnLevel;
// Milliseconds during which the lyric step leaves the window alone.
extern uint32_t holdTime;

// True once the window has been made (lyric mode switched on once).
bool LyricWindowExists();
// Font entries made so far (0 before the window exists).
int LyricWindowFontCount();
// How many times the window's picture was drawn since start-up.
uint64_t LyricWindowRedraws();
// The font entry the last drawing used.
int LyricWindowFontUsed();

// Fits `windowText` (ANSI code page) to the window's width and draws it
// at `windowLevel`; nothing while the window does not exist.
void DrawLyricWindow();
// The same for a `windowText` in GBK.
void DrawLyricWindowGbk();

// Shows `gbkText` at full level for one second (holdTime 1000).
void ShowLyricMessage(std::string_view gbkText);
// The same for a program text given in UTF-8.
void ShowLyricMessageUtf8(std::string_view utf8Text);
// "升调+%d" / "原调" / "降调%d" for the pitch in semitone steps.
void ShowPitchMessage(int semitones);
// "升速+%d" / "原速" / "降速%d" for the tempo change in percent.
void ShowTempoMessage(int percent);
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
void ToggleLyricMode();

// Forgets the window and its fonts, and puts the state back to its start
// (shutdown, tests).
void DestroyLyricWindow();

}  // namespace lumo
