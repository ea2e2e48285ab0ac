/*
 * Combines hold and drag flags into one answer, and clears pending key and button input while
 * leaving the pointer position and modifier keys as they are.
 */
#include "shell/frame/shell_state.h"

namespace lumo {

bool ShellState::AnyHeld() const {
  return held.downHeld || held.volumeDownHeld || held.upHeld || held.volumeUpHeld ||
         held.deleteHeld || list.listDragging || held.arrowDownHeld || held.arrowUpHeld ||
         held.pageDownHeld || held.pageUpHeld || list.thumbDragging;
}

void ShellState::ResetInput() {
  keys.DropPending();
  input.leftPressed = false;
  input.leftReleased = false;
  input.rightReleased = false;
  input.rightDown = false;
}

}  // namespace lumo
