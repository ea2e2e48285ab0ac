#pragma once
// The lyric displays as the frame sees them: the lyric panel in the
// window, the desktop lyric line, the lyric files of the songs, and the
// pitch and tempo notices they show. Each shell implements it over its
// LyricState (shell/frame/shell_lyrics.h holds what both share).
//
// Called on the user-interface thread only, from the frame's work; none
// may call back into PlayerFrame. Paths are in the ANSI code page.
#include <cstdint>
#include <string>

namespace lumo {

class LyricDisplays {
 public:
  virtual ~LyricDisplays() = default;

  // The lyric button switched lyric mode to `on`: reshape the window
  // (the whole 300 x 220 surface when on, the top 120 rows when off),
  // show or hide the floating lyric line.
  virtual void ToggleLyricMode(bool on) = 0;
  // A song change: LyricTimeline::Load for the song (which may fill
  // *lyricFile with the name it found) and the cursor and fades reset.
  virtual void LoadLyrics(const std::string& songPath, std::string* lyricFile) = 0;
  // The lyric step of each drawing pass while a song is open: reload when
  // asked, advance to `positionCs` (centiseconds), draw the panel into the
  // composition surface (locked, the skin's `surfaceMemory` set) or the
  // notice.
  virtual void LyricStep(int64_t positionCs) = 0;
  // True while the lyric displays change without any input (a fade, a
  // transient message that is still to be replaced).
  virtual bool LyricsAnimating() const = 0;
  // The time (centiseconds) of the lyric line on panel row `row` (0 to 4;
  // the current line is row 2); false when the row shows no line.
  virtual bool LyricLineTime(int row, int32_t* timeCs) const { return false; }
  // The play position (centiseconds) at which the next lyric line becomes
  // current while lyrics are shown; INT64_MAX when none is due.
  virtual int64_t NextLyricMomentCs() const { return INT64_MAX; }
  // Empties the desktop lyric line (nothing plays any more).
  virtual void ClearLyricLine() {}
  // A dropped ".lrc" file for the current song `songPath` (asks, stores,
  // requests a reload).
  virtual void ImportLyricFile(const std::string& lrcPath, const std::string& songPath) = 0;
  // Asks, then deletes the lyric file of `songPath`.
  virtual void RemoveLyricFile(const std::string& songPath) = 0;
  // The pitch or tempo value changed (F1..F4, G): show it.
  virtual void ShowPitchMessage() = 0;
  virtual void ShowTempoMessage() = 0;
  // Alt+Left / Alt+Right: the lyrics 0.5 s earlier (+500) or later (-500),
  // stored in the lyric file and shown on the desktop lyric line.
  virtual void ShiftLyricOffset(int deltaMs) {}
};

}  // namespace lumo
