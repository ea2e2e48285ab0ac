// The frame's mouse input: presses, releases, double-clicks and the wheel,
// handed to the first row of the control table (frame_controls.cpp) that
// takes them, the repetition of held keys and buttons, and the list's
// selection rules.
#include <algorithm>

#include "engine/effect_values.h"
#include "engine/sound_output.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/player_frame.h"

namespace lumo {

bool PlayerFrame::HandleFrameInput(bool ctrl, bool shift) {
  const ListView before = CurrentListView();
  const bool going = HandleInputRecords(ctrl, shift);
  NoteListHand(before);
  return going;
}

bool PlayerFrame::HandleInputRecords(bool ctrl, bool shift) {
  InputRecords& in = state_.input;
  const int x = in.mouseX, y = in.mouseY;
  // A quick click brings its press and its release to the same frame:
  // both act, the press first.
  // The press acts where it happened, also when the pointer has moved on
  // before this frame (a quick drag).
  if (in.leftPressed) {
    in.leftPressed = false;
    LeftPress(in.pressX, in.pressY, false);
  }
  if (in.leftReleased) {
    in.leftReleased = false;
    if (!LeftRelease(x, y, ctrl, shift)) return false;
  }
  in.rightReleased = false;  // the window opens the menu itself
  if (in.leftDoubleClicked) {
    in.leftDoubleClicked = false;
    DoubleClick(x, y);
  }
  Wheel();
  // A key acts with the modifiers that were held when it was pressed or
  // released.
  KeyEvent event = state_.keys.PopKeyEvent();
  if (event.kind == KeyKind::kDown) KeyDown(event, event.ctrl || event.fromHotkey, event.shift);
  if (event.kind == KeyKind::kUp) KeyUp(event, event.ctrl || event.fromHotkey, event.shift);
  if (state_.seek.pressed) SeekBarDrag(x);
  if (state_.AnyHeld() && now_ - state_.timers.lastAction > kRepeatDelayMs) Repeat(y, shift);
  return true;
}

// Returns whether the press hit something other than the window's face.
// The second press of a double-click acts only on the controls that take
// it, and never drags the window.
bool PlayerFrame::LeftPress(int x, int y, bool doubleClick) {
  const PointerEvent event{.x = x, .y = y, .doubleClick = doubleClick};
  for (const Control& c : Controls()) {
    if (c.press == nullptr || (doubleClick && !c.onDoubleClick) || !c.area->Contains(x, y))
      continue;
    if (!(this->*c.press)(event)) continue;
    if (c.holds != nullptr) {
      state_.held.*c.holds = true;
      Invalidate(Area::kList);
      state_.timers.lastAction = now_;
    }
    return true;
  }
  if (doubleClick) return false;
  // The window's face: the user drags the window.
  ReleaseHolds();
  // Also when the button is up again: the window moves by the way the
  // pointer went from the press to the release.
  window_.StartWindowDrag(x, y);
  return false;
}

void PlayerFrame::ReleaseHolds() {
  HeldFlags& h = state_.held;
  state_.list.thumbDragging = false;
  if (h.arrowUpHeld || h.arrowDownHeld || h.pageUpHeld || h.pageDownHeld) Invalidate(Area::kList);
  h.arrowUpHeld = h.arrowDownHeld = h.pageUpHeld = h.pageDownHeld = false;
}

void PlayerFrame::ScrollLineUp() {
  if (state_.list.scrollTop > 0) --state_.list.scrollTop;
  Invalidate(Area::kList);
}

void PlayerFrame::ScrollLineDown() {
  if (Count() > kListRows) {
    ++state_.list.scrollTop;
    ClampScrollTop();
  }
  Invalidate(Area::kList);
}

// The list pages towards the pointer, at most a page at once, by the way
// from the thumb to the pointer.
void PlayerFrame::PageByPointer(int y, bool up) {
  ListState& l = state_.list;
  const int travel = std::max(1, kScrollTrackHeight - l.thumbHeight);
  const int distance = up ? l.thumbTop - y : y - (l.thumbTop + l.thumbHeight);
  if (distance <= 0) return;
  const int step = std::min(kListRows, distance * (Count() - kListRows) / travel);
  l.scrollTop += up ? -step : step;
  ClampScrollTop();
}

// False when the frame must stop (minimise or close).
bool PlayerFrame::LeftRelease(int x, int y, bool ctrl, bool shift) {
  if (state_.seek.pressed) {
    SeekBarRelease(x);
    return true;
  }
  ReleaseHolds();
  if (EndListDrag()) return true;
  const PointerEvent event{.x = x, .y = y, .ctrl = ctrl, .shift = shift};
  for (const Control& c : Controls())
    if (c.release != nullptr && c.area->Contains(x, y)) return (this->*c.release)(event);
  return true;
}

bool PlayerFrame::EndListDrag() {
  ListState& l = state_.list;
  if (l.listDragging) {
    l.listDragging = false;
    if (l.dropRow >= 0 && l.dropRow != l.focusRow) {
      const int f = l.focusRow, t = l.dropRow;
      if (playlist_.EntryAt(f) != nullptr && playlist_.EntryAt(t) != nullptr) {
        MovePlaylistEntry(playlist_, f, t);
        l.focusRow = f < t ? t : t + 1;
        SelectOnly(l.focusRow);
      }
    }
    l.dropRow = -1;
    Invalidate(Area::kList);
  }
  const bool started = l.dragStarted;
  l.dragStarted = false;
  return started;
}

void PlayerFrame::DoubleClick(int x, int y) {
  ListState& l = state_.list;
  if (!kListArea.Contains(x, y)) {
    LeftPress(x, y, true);
    return;
  }
  if (l.focusRow < 0 || Count() == 0) return;
  ShowPlayButton(true);
  if (playlist_.EntryAt(l.focusRow) != nullptr && !EntryConverting(l.focusRow)) {
    playlist_.currentSongNo = l.focusRow + 1;
    StartSong();
  }
  Invalidate(Area::kHover);
}

void PlayerFrame::Wheel() {
  InputRecords& in = state_.input;
  if (in.wheelUp) ScrollLineUp();
  if (in.wheelDown) ScrollLineDown();
  in.wheelUp = in.wheelDown = false;
}

// --- Selection ---

void PlayerFrame::SelectOnly(int index) {
  state_.list.selection.clear();
  if (index >= 0) state_.list.selection.insert(index);
}

void PlayerFrame::SelectRange(int a, int b) {
  state_.list.selection.clear();
  if (a > b) std::swap(a, b);
  for (int i = std::max(a, 0); i <= b; ++i) state_.list.selection.insert(i);
}

void PlayerFrame::ShiftAnchor(bool shift) {
  if (shift && state_.list.shiftAnchor < 0) state_.list.shiftAnchor = state_.list.focusRow;
}

void PlayerFrame::FocusUp(bool shift) {
  ListState& l = state_.list;
  ShiftAnchor(shift);
  if (l.focusRow > l.scrollTop) {
    --l.focusRow;
  } else {
    if (l.scrollTop > 0) --l.scrollTop;
    l.focusRow = l.scrollTop;
  }
  if (shift)
    SelectRange(l.focusRow, l.shiftAnchor);
  else
    SelectOnly(l.focusRow);
  Invalidate(Area::kList);
}

void PlayerFrame::FocusDown(bool shift) {
  ListState& l = state_.list;
  const int count = Count();
  if (l.focusRow + 1 < l.scrollTop + kListRows) {
    ShiftAnchor(shift);
    if (l.focusRow < count - 1) ++l.focusRow;
  } else if (count > kListRows) {
    ShiftAnchor(shift);
    if (l.scrollTop + kListRows < count) ++l.scrollTop;
    l.focusRow = l.scrollTop + kListRows - 1;
  }
  if (shift)
    SelectRange(l.focusRow, l.shiftAnchor);
  else
    SelectOnly(l.focusRow);
  Invalidate(Area::kList);
}

// Removes the selected entries from the last to the first, keeping the
// current song number on the same song (or the one before a removed
// current song).
void PlayerFrame::DeleteSelection() {
  ListState& l = state_.list;
  if (l.selection.empty()) return;
  if (l.selection.size() > 1) {
    // Answered, the question ends the key's hold: its release went to the box.
    state_.held.deleteHeld = false;
    if (!ConfirmRemoval(l.selection.size())) return;
  }
  const bool currentGoes = l.selection.count(playlist_.currentSongNo - 1) != 0;
  // The current song number as removing one entry after the other from
  // the last would leave it; then all of them go in one pass.
  const int before = Count();
  for (auto i = l.selection.rbegin(); i != l.selection.rend(); ++i) {
    if (*i < 0 || *i >= before) continue;
    if (*i < playlist_.currentSongNo) --playlist_.currentSongNo;
    l.focusRow = *i;
  }
  playlist_.RemoveAt(l.selection);
  const int count = Count();
  if (l.focusRow > count - 1) {
    l.focusRow = count - 1;
    l.scrollTop = std::max(0, count - kListRows);
  }
  if (count < l.scrollTop + kListRows) l.scrollTop = std::max(0, count - kListRows);
  SelectOnly(l.focusRow);
  if (currentGoes) CurrentSongRemoved();
  Invalidate(Area::kList);
}

// The held Delete key: removes the focus entry once per frame.
void PlayerFrame::DeleteFocusRow() {
  ListState& l = state_.list;
  if (l.focusRow < 0) return;
  const bool currentGoes = l.focusRow == playlist_.currentSongNo - 1;
  if (l.focusRow < playlist_.currentSongNo) --playlist_.currentSongNo;
  playlist_.RemoveAt(l.focusRow);
  if (currentGoes) CurrentSongRemoved();
  const int count = Count();
  if (l.scrollTop <= l.focusRow && l.focusRow < l.scrollTop + kListRows) {
    if (l.focusRow >= count) --l.focusRow;
    if (count < l.scrollTop + kListRows && l.scrollTop > 0) --l.scrollTop;
  }
  if (count == 0) l.focusRow = -1;
  Invalidate(Area::kList);
}

// --- Repetition of held keys and buttons ---

void PlayerFrame::Repeat(int y, bool shift) {
  if (RepeatHeldKey(shift) || RepeatHeldControl() || RepeatPage(y)) return;
  if (state_.list.thumbDragging)
    DragThumb(y);
  else if (state_.list.listDragging)
    DragListRow(y);
}

bool PlayerFrame::RepeatHeldKey(bool shift) {
  const HeldFlags& h = state_.held;
  if (h.deleteHeld)
    DeleteFocusRow();
  else if (h.upHeld)
    FocusUp(shift);
  else if (h.downHeld)
    FocusDown(shift);
  else if (h.volumeUpHeld)
    ChangeVolume(1);
  else if (h.volumeDownHeld)
    ChangeVolume(-1);
  else
    return false;
  return true;
}

// A control whose press repeats while it is held (the scroll arrows).
bool PlayerFrame::RepeatHeldControl() {
  const PointerEvent event{};
  for (const Control& c : Controls()) {
    if (c.holds == nullptr || !(state_.held.*c.holds)) continue;
    (this->*c.press)(event);
    return true;
  }
  return false;
}

// PageUp or PageDown held, or the scroll bar's track beside the thumb.
bool PlayerFrame::RepeatPage(int y) {
  const HeldFlags& h = state_.held;
  ListState& l = state_.list;
  if (h.pageUpHeld && h.pageUpKeyHeld) {
    l.scrollTop = std::max(0, l.scrollTop - kListRows);
  } else if (h.pageUpHeld) {
    PageByPointer(y, true);
  } else if (h.pageDownHeld && h.pageDownKeyHeld) {
    l.scrollTop += kListRows;
    ClampScrollTop();
  } else if (h.pageDownHeld) {
    PageByPointer(y, false);
  } else {
    return false;
  }
  Invalidate(Area::kList);
  return true;
}

// The view follows the dragged thumb.
void PlayerFrame::DragThumb(int y) {
  ListState& l = state_.list;
  const int travel = std::max(1, kScrollTrackHeight - l.thumbHeight);
  const int extra = Count() - kListRows;
  const int grab = l.thumbTop + l.grabOffset;
  if (y < grab) {
    l.scrollTop = std::max(0, l.scrollTop - extra * (grab - y) / travel);
  } else if (y > grab) {
    l.scrollTop += extra * (y - grab) / travel;
    ClampScrollTop();
  }
  Invalidate(Area::kList);
}

// A dragged row: above or below the list it scrolls (every frame in the
// band beside the list, slower farther out); over the list the drop row
// follows the pointer.
void PlayerFrame::DragListRow(int y) {
  ListState& l = state_.list;
  const int count = Count();
  const int top = kListArea.top, bottom = kListArea.bottom;
  if (y < top) {
    if (l.scrollTop > 0) --l.scrollTop;
    if (y >= top - kListEdgeBand) state_.timers.lastAction = now_ - kEdgeScrollHeadStartMs;
  } else if (y >= bottom) {
    if (l.scrollTop + kListRows < count) ++l.scrollTop;
    if (y < bottom + kListEdgeBand) state_.timers.lastAction = now_ - kEdgeScrollHeadStartMs;
  } else {
    if (l.dragSource >= 0) {
      l.focusRow = l.dragSource;
      l.dragStarted = true;
      l.dragSource = -1;
      SelectOnly(l.focusRow);
    }
    l.dropRow = std::min(ListRowAt(y) + l.scrollTop, count - 1);
  }
  Invalidate(Area::kList);
}

void PlayerFrame::ChangeVolume(int step) {
  const int next = settings_.volume + step;
  if (next < 0 || next > 100) return;
  settings_.volume = next;
  engine_.SetVolume(engine_.effects().masterVolume.load(), settings_.volume);
  Invalidate(Area::kIndicators);
}

}  // namespace lumo
