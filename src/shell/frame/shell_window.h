#pragma once
// The window as the frame sees it: the picture, the menu's marks and
// texts, the file dialogs, the tray, the pointer and the tooltip, the end
// of the program. Each shell's window side implements it.
//
// Called on the user-interface thread only, from the frame's work; none
// may call back into PlayerFrame. Texts are UTF-16; paths are in the ANSI
// code page.
#include <string>
#include <vector>

#include "shell/frame/frame_layout.h"

namespace lumo {

enum class CursorShape { kArrow, kHand };

class ShellWindow {
 public:
  virtual ~ShellWindow() = default;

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
};

}  // namespace lumo
