// The frame's mouse input: presses, releases, double-clicks and the wheel,
// hit-tested against the fixed layout, and the list's selection rules.
#include <algorithm>

#include "engine/effect_values.h"
#include "engine/sound_output.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// While something is held, Repeat runs once more than this many milliseconds have passed since
// timers.lastAction. Most branches of Repeat leave lastAction alone, so after the first wait they
// act on every frame; code that wants another pace backdates lastAction instead.
constexpr int kRepeatDelayMs = 500;

// Gives a row within the view, not a playlist index: callers add scrollTop. The result is not
// limited to the visible rows, so click handling checks it against 0 and kListRows.
int RowAt(int y) { return (y - kRowTop) / kRowHeight; }

}  // namespace

// The list view is captured before any input acts, so that NoteListHand can be given the state
// from before, also when the frame is about to stop.
bool PlayerFrame::HandleFrameInput(bool ctrl, bool shift) {
  const ListView before = CurrentListView();
  const bool going = HandleInputRecords(ctrl, shift);
  NoteListHand(before);
  return going;
}

// Each record is cleared before or as it is handled, so it acts in one frame only. When a release
// returns false, the double-click, wheel and key records are left unhandled.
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
  // An event from a hotkey counts as if Ctrl were held.
  if (event.kind == KeyKind::kDown) KeyDown(event, event.ctrl || event.fromHotkey, event.shift);
  if (event.kind == KeyKind::kUp) KeyUp(event, event.ctrl || event.fromHotkey, event.shift);
  if (state_.seek.pressed) SeekBarDrag(x);
  // Comes after the presses and releases, so a button already released in this frame no longer
  // repeats. Repeat gets the frame's shift state, not that of the key event.
  if (state_.AnyHeld() && now_ - state_.timers.lastAction > kRepeatDelayMs) Repeat(y, shift);
  return true;
}

// Returns whether the press hit something other than the window's face.
bool PlayerFrame::LeftPress(int x, int y, bool doubleClick) {
  // Scroll parts act on the press itself, whereas the other buttons act in LeftRelease. With
  // doubleClick set, the seek bar, the list and the ordinary buttons are skipped, leaving the
  // scroll bar and the bitrate button to react to the second press.
  ListState& l = state_.list;
  HeldFlags& h = state_.held;
  const int count = Count();
  if (!doubleClick && SeekBarPress(x, y)) return true;
  if (l.scrollTrack.Contains(x, y)) {
    const int thumbBottom = l.thumbTop + l.thumbHeight;
    if (y >= l.thumbTop && y <= thumbBottom) {
      l.thumbDragging = true;
      // Remembers where on the thumb it was gripped, so that the thumb does not jump to the
      // pointer when the drag starts.
      l.grabOffset = y - l.thumbTop;
      // Backdated by the whole delay: the difference is now exactly 500, and dragging starts as
      // soon as the clock moves on.
      state_.timers.lastAction = now_ - kRepeatDelayMs;
      return true;
    }
    if (y <= l.thumbTop) {
      // The held flag lets Repeat go on paging after the delay; the call below makes the first
      // step at once.
      h.pageUpHeld = true;
      PageByPointer(y, true);
    } else {
      h.pageDownHeld = true;
      PageByPointer(y, false);
    }
    state_.flags.listDirty = true;
    state_.timers.lastAction = now_;
    return true;
  }
  if (l.scrollUp.Contains(x, y)) {
    h.arrowUpHeld = true;
    if (l.scrollTop > 0) --l.scrollTop;
    state_.flags.listDirty = true;
    state_.timers.lastAction = now_;
    return true;
  }
  if (l.scrollDown.Contains(x, y)) {
    h.arrowDownHeld = true;
    // A list that fits the view has nothing to scroll. Otherwise the step is taken first and
    // ClampScrollTop corrects one that went too far.
    if (count > kListRows) {
      ++l.scrollTop;
      ClampScrollTop();
    }
    state_.flags.listDirty = true;
    state_.timers.lastAction = now_;
    return true;
  }
  if (!doubleClick) {
    if (kListArea.Contains(x, y)) {
      const int row = RowAt(y);
      // Only arms a drag. dragSource keeps the playlist index, so the row stays right even if the
      // list scrolls before Repeat starts the drag.
      if (!l.listDragging && row >= 0 && row < kListRows) {
        l.listDragging = true;
        l.dragSource = l.scrollTop + row;
        state_.flags.listDirty = true;
        // Shortens the wait to a little over 300 ms (500 - 200); a release before that is an
        // ordinary click.
        state_.timers.lastAction = now_ - 200;
      }
      return true;
    }
    // These controls do their work on release. The press is claimed here so that it does not start
    // dragging the window.
    for (const LayoutRect& r :
         {kListWithBar, kStopButton, kPlayButton, kNextButton, kRecordButton, kOpenButton,
          kLyricButton, kEqIndicator, kVolumeBar, kVersionLink, kMinimizeButton, kCloseButton})
      if (r.Contains(x, y)) return true;
  }
  if (kBitrateButton.Contains(x, y)) {
    state_.bitratePressed = true;
    state_.flags.bitrateDirty = true;
    return true;
  }
  if (doubleClick) return false;
  // The window's face: the user drags the window.
  l.thumbDragging = false;
  if (h.arrowUpHeld || h.arrowDownHeld || h.pageUpHeld || h.pageDownHeld)
    state_.flags.listDirty = true;
  h.arrowUpHeld = h.arrowDownHeld = h.pageUpHeld = h.pageDownHeld = false;
  // Also when the button is up again: the window moves by the way the
  // pointer went from the press to the release.
  services_.StartWindowDrag(x, y);
  return false;
}

// Moves by a share of the hidden rows that matches the pointer's distance from the nearer thumb
// edge, at most 5 rows a call. With 40 hidden rows and a travel of 20, a distance of 2 gives 2 *
// 40 / 20 = 4 rows, and a distance of 10 gives 20, cut to 5.
void PlayerFrame::PageByPointer(int y, bool up) {
  ListState& l = state_.list;
  int travel = 36 - l.thumbHeight;
  // Keeps the division below from dividing by zero.
  if (travel == 0) travel = 1;
  const int distance = up ? l.thumbTop - y : y - (l.thumbTop + l.thumbHeight);
  // Once the thumb has reached the pointer, held paging stops by itself.
  if (distance <= 0) return;
  const int step = std::min(5, distance * (Count() - kListRows) / travel);
  l.scrollTop += up ? -step : step;
  ClampScrollTop();
}

// False when the frame must stop (minimise or close).
bool PlayerFrame::LeftRelease(int x, int y, bool ctrl, bool shift) {
  ListState& l = state_.list;
  HeldFlags& h = state_.held;
  // A seek that began on the bar ends here wherever the pointer is now, so the release does not
  // also click the control under it.
  if (state_.seek.pressed) {
    SeekBarRelease(x);
    return true;
  }
  l.thumbDragging = false;
  if (h.arrowUpHeld || h.arrowDownHeld || h.pageUpHeld || h.pageDownHeld)
    state_.flags.listDirty = true;
  h.arrowUpHeld = h.arrowDownHeld = h.pageUpHeld = h.pageDownHeld = false;

  if (l.listDragging) {
    l.listDragging = false;
    // dropRow is set by Repeat only once a drag is under way, so a short click moves nothing.
    // Dropping a row on itself is ignored too.
    if (l.dropRow >= 0 && l.dropRow != l.focusRow) {
      const int f = l.focusRow, t = l.dropRow;
      if (playlist_.EntryAt(f) != nullptr && playlist_.EntryAt(t) != nullptr) {
        MovePlaylistEntry(playlist_, f, t);
        // The focus follows the moved entry: dragging 2 onto 5 gives 5, dragging 5 onto 2 gives 3,
        // in both cases the place right behind the entry dropped on.
        l.focusRow = f < t ? t : t + 1;
        SelectOnly(l.focusRow);
      }
    }
    // Cleared so that the next plain click is not taken for a drop.
    l.dropRow = -1;
    state_.flags.listDirty = true;
  }
  // The release that ends a drag is used up here; otherwise it would also select a row or press a
  // button.
  if (l.dragStarted) {
    l.dragStarted = false;
    return true;
  }

  if (kListArea.Contains(x, y)) {
    const int row = RowAt(y);
    if (row >= 0 && row < kListRows) {
      // Must come before focusRow changes, since the old focus becomes the anchor. With the focus
      // on 3 and no anchor yet, a shift-click on 7 selects 3 to 7.
      ShiftAnchor(shift);
      l.focusRow = l.scrollTop + row;
      if (shift) {
        SelectRange(l.focusRow, l.shiftAnchor);
      } else if (ctrl) {
        // Toggles the row: erase returns 0 when it was not selected, and then it is added.
        if (l.selection.erase(l.focusRow) == 0) l.selection.insert(l.focusRow);
      } else {
        SelectOnly(l.focusRow);
        // The row may lie below the last entry; the tag editor is switched only when there is an
        // entry to show.
        const PlaylistEntry* entry = playlist_.EntryAt(l.focusRow);
        if (services_.TagEditorOpen() && entry != nullptr)
          services_.SwitchTagEditor(entry->path, l.focusRow);
      }
      state_.flags.listDirty = true;
    }
  } else if (kStopButton.Contains(x, y)) {
    StopCommand();
  } else if (kPlayButton.Contains(x, y)) {
    if (engine_.IsOpen())
      PauseCommand();
    else
      PlayCommand();
  } else if (kNextButton.Contains(x, y)) {
    NextCommand();
  } else if (kRecordButton.Contains(x, y)) {
    // The record button only lights up.
  } else if (kOpenButton.Contains(x, y)) {
    OpenFilesCommand();
  } else if (kBitrateButton.Contains(x, y)) {
    CycleBitrate();
  } else if (kLyricButton.Contains(x, y)) {
    state_.lyricMode = !state_.lyricMode;
    services_.ToggleLyricMode(state_.lyricMode);
    state_.flags.indicatorsDirty = true;
  } else if (kEqIndicator.Contains(x, y)) {
    SetEqualizer(engine_.effects().equalizerOn.load() == 0);
  } else if (kVolumeBar.Contains(x, y)) {
    // Maps the 20 pixels that start 10 from the bar's left edge to 0 to 100: an offset of 25 gives
    // 15 * 100 / 20 = 75. Clicks to either side are clamped to the ends.
    settings_.volume = std::clamp(((x - kVolumeBar.left) - 10) * 100 / 20, 0, 100);
    engine_.SetVolume(engine_.effects().masterVolume.load(), settings_.volume);
    state_.flags.indicatorsDirty = true;
  } else if (kVersionLink.Contains(x, y)) {
    // Nothing.
  } else if (kMinimizeButton.Contains(x, y)) {
    state_.minimizeToTray = false;
    state_.frameActive = false;
    services_.MinimizeToTray();
    return false;
  } else if (kCloseButton.Contains(x, y)) {
    state_.frameStage = FrameStage::kClosing;
    return false;
  } else if (state_.lyricMode && kLyricPanel.Contains(x, y)) {
    // Tested last, so a control that overlaps the panel takes the click first.
    SeekToLyricRow(y);
  }
  return true;
}

void PlayerFrame::DoubleClick(int x, int y) {
  ListState& l = state_.list;
  if (!kListArea.Contains(x, y)) {
    LeftPress(x, y, true);
    return;
  }
  // The song started is the focus row, not one worked out from y.
  if (l.focusRow < 0 || Count() == 0) return;
  StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
  if (playlist_.EntryAt(l.focusRow) != nullptr && !EntryConverting(l.focusRow)) {
    // Song numbers count from 1, list rows from 0.
    playlist_.currentSongNo = l.focusRow + 1;
    StartSong();
  }
  state_.flags.hoverDirty = true;
}

void PlayerFrame::Wheel() {
  InputRecords& in = state_.input;
  ListState& l = state_.list;
  if (in.wheelUp) {
    if (l.scrollTop > 0) --l.scrollTop;
    in.wheelUp = false;
    state_.flags.listDirty = true;
  }
  if (in.wheelDown) {
    if (Count() > kListRows) {
      ++l.scrollTop;
      ClampScrollTop();
    }
    in.wheelDown = false;
    state_.flags.listDirty = true;
  }
}

// --- Selection ---

void PlayerFrame::SelectOnly(int index) {
  // A negative index leaves the selection empty, which DeleteSelection relies on when the last
  // entry is gone.
  state_.list.selection.clear();
  if (index >= 0) state_.list.selection.insert(index);
}

// Takes the ends in either order and includes both. A negative end is raised to 0, so 4 and -1
// select 0 to 4.
void PlayerFrame::SelectRange(int a, int b) {
  state_.list.selection.clear();
  if (a > b) std::swap(a, b);
  for (int i = std::max(a, 0); i <= b; ++i) state_.list.selection.insert(i);
}

// A negative anchor means none is set. An existing one is kept, so repeated shift moves stretch or
// shrink the range from the same row.
void PlayerFrame::ShiftAnchor(bool shift) {
  if (shift && state_.list.shiftAnchor < 0) state_.list.shiftAnchor = state_.list.focusRow;
}

void PlayerFrame::FocusUp(bool shift) {
  ListState& l = state_.list;
  ShiftAnchor(shift);
  // On the top visible row the view scrolls and the focus stays at its top: scrollTop 4 and focus
  // 4 both become 3. A focus above the view is brought back into it the same way.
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
  state_.flags.listDirty = true;
}

void PlayerFrame::FocusDown(bool shift) {
  ListState& l = state_.list;
  const int count = Count();
  // While the next row is still visible only the focus moves, stopping at the last entry.
  // Otherwise the view scrolls by one and the focus is put on its bottom row.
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
  state_.flags.listDirty = true;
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
  // Must be found out before the loop below changes currentSongNo.
  const bool currentGoes = l.selection.count(playlist_.currentSongNo - 1) != 0;
  // The current song number as removing one entry after the other from
  // the last would leave it; then all of them go in one pass.
  const int before = Count();
  // Going backwards keeps the indices still to come valid. With song 5 current and rows 1 and 4
  // selected, row 4 makes it 4 and row 1 makes it 3, the song before the removed one. focusRow
  // ends on the lowest removed row.
  for (auto i = l.selection.rbegin(); i != l.selection.rend(); ++i) {
    // A click on an empty row can select an index past the end; such indices must not change the
    // song number.
    if (*i < 0 || *i >= before) continue;
    if (*i < playlist_.currentSongNo) --playlist_.currentSongNo;
    l.focusRow = *i;
  }
  playlist_.RemoveAt(l.selection);
  const int count = Count();
  // When nothing is left this gives a focus of -1 and a scrollTop of 0.
  if (l.focusRow > count - 1) {
    l.focusRow = count - 1;
    l.scrollTop = std::max(0, count - kListRows);
  }
  if (count < l.scrollTop + kListRows) l.scrollTop = std::max(0, count - kListRows);
  SelectOnly(l.focusRow);
  // Called last, when the list, the song number and the focus already have their new values.
  if (currentGoes) CurrentSongRemoved();
  state_.flags.listDirty = true;
}

// The held Delete key: removes the focus entry once per frame.
void PlayerFrame::DeleteFocusRow() {
  ListState& l = state_.list;
  if (l.focusRow < 0) return;
  // Compared before the next line lowers the song number. That line also covers the current song
  // itself: row 4 is below song number 5, which becomes 4.
  const bool currentGoes = l.focusRow == playlist_.currentSongNo - 1;
  if (l.focusRow < playlist_.currentSongNo) --playlist_.currentSongNo;
  playlist_.RemoveAt(l.focusRow);
  if (currentGoes) CurrentSongRemoved();
  const int count = Count();
  // The view is adjusted only if the focus row is in it. One entry went, so one step back is
  // enough for the focus and for the scroll position.
  if (l.scrollTop <= l.focusRow && l.focusRow < l.scrollTop + kListRows) {
    if (l.focusRow >= count) --l.focusRow;
    if (count < l.scrollTop + kListRows && l.scrollTop > 0) --l.scrollTop;
  }
  if (count == 0) l.focusRow = -1;
  state_.flags.listDirty = true;
}

// --- Repetition of held keys and buttons ---

void PlayerFrame::Repeat(int y, bool shift) {
  // Only the first held item in this order acts in a frame, so a held Delete key comes before all
  // others.
  ListState& l = state_.list;
  HeldFlags& h = state_.held;
  const int count = Count();
  if (h.deleteHeld) {
    DeleteFocusRow();
  } else if (h.upHeld) {
    FocusUp(shift);
  } else if (h.downHeld) {
    FocusDown(shift);
  } else if (h.volumeUpHeld) {
    ChangeVolume(1);
  } else if (h.volumeDownHeld) {
    ChangeVolume(-1);
  } else if (h.arrowUpHeld) {
    if (l.scrollTop > 0) --l.scrollTop;
    state_.flags.listDirty = true;
  } else if (h.arrowDownHeld) {
    if (count > kListRows) {
      ++l.scrollTop;
      ClampScrollTop();
    }
    state_.flags.listDirty = true;
  } else if (h.pageUpHeld) {
    // The key and the pointer share pageUpHeld. The key moves a whole page, the pointer only until
    // the thumb reaches it.
    if (h.pageUpKeyHeld)
      l.scrollTop = std::max(0, l.scrollTop - kListRows);
    else
      PageByPointer(y, true);
    state_.flags.listDirty = true;
  } else if (h.pageDownHeld) {
    if (h.pageDownKeyHeld) {
      l.scrollTop += kListRows;
      ClampScrollTop();
    } else {
      PageByPointer(y, false);
    }
    state_.flags.listDirty = true;
  } else if (l.thumbDragging) {
    int travel = 36 - l.thumbHeight;
    if (travel == 0) travel = 1;
    // Where the pointer would be if the thumb were already in place. The difference is turned into
    // rows: 3 pixels lower, with 40 hidden rows and a travel of 20, scrolls down 3 * 40 / 20 = 6.
    const int g = l.thumbTop + l.grabOffset;
    if (y < g) {
      l.scrollTop = std::max(0, l.scrollTop - (count - kListRows) * (g - y) / travel);
    } else if (y > g) {
      l.scrollTop += (count - kListRows) * (y - g) / travel;
      ClampScrollTop();
    }
    state_.flags.listDirty = true;
  } else if (l.listDragging) {
    const int top = kListArea.top, bottom = kListArea.bottom;
    if (y < top) {
      if (l.scrollTop > 0) --l.scrollTop;
      // Within 10 pixels of the edge the clock is backdated so that the next scroll waits a little
      // over 100 ms; farther out the list scrolls on every frame. The bottom edge works alike.
      if (y >= top - 10) state_.timers.lastAction = now_ - 400;
    } else if (y >= bottom) {
      if (l.scrollTop + kListRows < count) ++l.scrollTop;
      if (y < bottom + 10) state_.timers.lastAction = now_ - 400;
    } else {
      // The drag really begins here, once: dragSource is reset to -1, and dragStarted tells
      // LeftRelease not to treat the release as a click.
      if (l.dragSource >= 0) {
        l.focusRow = l.dragSource;
        l.dragStarted = true;
        l.dragSource = -1;
        SelectOnly(l.focusRow);
      }
      // Below the last entry the drop goes to that entry; in an empty list this gives -1, meaning
      // no drop.
      l.dropRow = std::min(RowAt(y) + l.scrollTop, count - 1);
    }
    state_.flags.listDirty = true;
  }
}

void PlayerFrame::ChangeVolume(int step) {
  const int next = settings_.volume + step;
  // A step beyond the range is dropped as a whole, so at 0 or 100 neither the engine nor the
  // display is touched.
  if (next < 0 || next > 100) return;
  settings_.volume = next;
  engine_.SetVolume(engine_.effects().masterVolume.load(), settings_.volume);
  state_.flags.indicatorsDirty = true;
}

}  // namespace lumo
