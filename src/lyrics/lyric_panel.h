#pragma once
// The lyric step of a frame and what it draws: the five-row lyric panel of
// the main window (two lines before the current one, the current one, two
// after it) and, for a song without lyrics, the two-line notice, both with
// the font renderer into the composition surface (locked by the frame),
// plus the desktop lyric line's updates.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "graphics/game_tool.h"
#include "graphics/surface.h"
#include "lyrics/lyric_state.h"

namespace lumo {

struct Settings;

// The panel in the main window's client pixels (inclusive edges as the
// layout gives them): rows at top, top + 16, ..., top + 64.
inline constexpr int kLyricPanelLeft = 0, kLyricPanelTop = 129;
inline constexpr int kLyricPanelRight = 300, kLyricPanelBottom = 210;
inline constexpr int kLyricRowStep = 16;
// Colours (0x00BBGGRR).
inline constexpr uint32_t kLyricNormalColour = 0x654110;
inline constexpr uint32_t kLyricHighlightColour = 0xF8E2AC;

// Keeps a copy of the panel's area of `surface` (the composition surface
// as start-up composed it, before anything is drawn on the panel): the
// background the panel is restored from before each drawing, into that
// same surface, which must outlive the panel's drawing, as must `tool`,
// the GameTool that draws on it.
void CaptureLyricPanelBackground(Surface& surface, GameTool& tool);
// Replaces the restoring of the panel's background (tests); unset, the
// captured background is copied back into the captured surface (unlocked
// for the copy and locked again, the tool's `surfaceMemory` following the
// lock).
void SetLyricPanelRestorer(std::function<void()> restore);

// Row colours at fade steps: the line before the current one at
// previousLineFade f, and the current line at currentLineFade g (both
// for f, g >= 0; below 0 they are the normal and highlight colours).
uint32_t PreviousLineColour(int f);
uint32_t CurrentLineColour(int g);

// The five rows, the window update, and the fade steps. `elapsedMs` is
// the time since the end of the previous frame's drawing (for holdTime).
// The current line sits in row 2; with `translations` a line's
// translation takes the row under it, smaller and in the normal colour.
// A current line with word times is filled word by word up to `position`
// (centiseconds, without the lead): the sung part in the current line's
// colour, the rest in the normal colour. Draws only while a fade counter
// is not 0, a line is being filled, or `translations` changed.
void DrawLyricPanel(LyricState& lyrics, uint32_t elapsedMs, int32_t position = 0,
                    bool translations = true);
// The line panel row `row` (0..4) shows, counted from the current line
// (row - 2 before anything was drawn).
int LyricPanelRowLine(int row);
// The line shown while the song's lyrics are being searched for.
inline constexpr const char* kLyricSearchingText = "正在搜索歌词……";

// The no-lyrics notice, or with `searching` the search line: once after a
// load that found no lines (while a fade counter is not 0); also empties
// the desktop line.
void DrawNoLyricsMessage(LyricState& lyrics, bool searching = false);

// The frame's lyric step, run while the engine has a song open: reloads
// when reloadLyrics is set (the current song's path and its entry's
// lyricFile, from the settings' lyricsDir), then the notice or
// Advance(position, the settings' lyricLead) and the panel.
// `searching`: a lyric search for the song waits or runs; while the song
// has no lines the panel says so instead of the no-lyrics notice, and
// shows the notice once the search has ended without lines.
void RunLyricStep(LyricState& lyrics, const Settings& settings, int32_t position,
                  const std::string& songPath, std::string* lyricFile, uint32_t elapsedMs,
                  bool searching = false);

}  // namespace lumo
