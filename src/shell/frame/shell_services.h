#pragma once
// What the frame asks of the window side and of the subsystems beside it.
// The window implementation (Qt) and the composition root provide one
// ShellServices; the frame's tests use a fake that records the calls.
//
// Every member is called on the user-interface thread, from RunFrame,
// ExecuteMenuCommand, HandleDroppedFiles or HandleEndOfSong. None may call
// back into PlayerFrame (the frame is in the middle of its work); a call
// that must change the frame's state records it for a later event.
// Texts handed to the window are UTF-16; paths are in the ANSI code page.
#include <string>
#include <vector>

#include "shell/frame/frame_layout.h"

namespace lumo {

enum class CursorShape { kArrow, kHand };

class ShellServices {
 public:
  virtual ~ShellServices() = default;

  // --- The window ---

  // The composition surface holds a new picture: show it (the whole
  // 300 x 220 surface, cut by the window's shape). Must not block.
  virtual void PresentFrame() = 0;
  // Keeps the window above all others (true) or not.
  virtual void SetTopmost(bool on) = 0;
  // Check mark of a popup-menu item, addressed by its command id.
  virtual void SetMenuCheck(int commandId, bool checked) = 0;
  // Text of a popup-menu item (item 40027 shows the output folder).
  virtual void SetMenuText(int commandId, const std::u16string& text) = 0;
  // Shows the folder chooser ("Select mp4 folder"), starting at the folder
  // chosen last in this run, else the current one. The chosen folder, or
  // "" when cancelled.
  virtual std::string ChooseFolder() = 0;
  // Shows the open-file dialog ("Insert/Delete", the audio, encoded and
  // all-files filters, several files, the folder of the last single
  // choice). The chosen paths in order; none when cancelled.
  virtual std::vector<std::string> ChooseFilesToOpen() = 0;
  // Hides the window into the tray (the skin's minimize button).
  virtual void MinimizeToTray() = 0;
  // Brings the window back from the tray, in front (the R key). The window
  // reports the restore with PlayerFrame::OnRestored.
  virtual void RestoreFromTray() = 0;
  // A left press outside every control: the window system moves the
  // window while the button stays down.
  virtual void StartWindowDrag(int x, int y) = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  // The tooltip for the area under the pointer; called only when the text
  // changes. An empty text hides it. `area` is where it applies.
  virtual void SetTooltip(const std::u16string& text, const LayoutRect& area) = 0;
  // The close sequence is done: end the program (shut-down, exit 0).
  virtual void Quit() = 0;

  // --- Lyrics (Parts of the lyrics subsystem) ---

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
  // A dropped ".lrc" file for the current song `songPath` (Part of the
  // lyric search: asks, stores, requests a reload).
  virtual void ImportLyricFile(const std::string& lrcPath, const std::string& songPath) = 0;
  // Asks, then deletes the lyric file of `songPath`.
  virtual void RemoveLyricFile(const std::string& songPath) = 0;
  // The pitch or tempo value changed (F1..F4, G): show it.
  virtual void ShowPitchMessage() = 0;
  virtual void ShowTempoMessage() = 0;
  // Alt+Left / Alt+Right: the lyrics 0.5 s earlier (+500) or later (-500),
  // stored in the lyric file and shown on the desktop lyric line.
  virtual void ShiftLyricOffset(int deltaMs) {}

  // --- Tag editor ---

  // Opens the editor for the song at playlist `index`, unless one is open.
  virtual void OpenTagEditor(const std::string& songPath, int index) = 0;
  // True while the editor is open (its editingIndex >= 0).
  virtual bool TagEditorOpen() const = 0;
  // Saves the open editor's song and loads another into it.
  virtual void SwitchTagEditor(const std::string& songPath, int index) = 0;

  // --- Engine ---

  // "Save to wav": exports the song on a thread of its own
  // (StartWavExport in the player).
  virtual void SaveToWav(const std::string& songPath) = 0;
};

}  // namespace lumo
