#pragma once
// The player window's program-wide state as plain records, all owned by
// one ShellState that the composition root (or a test) creates. The window
// side writes the input records; the frame reads and clears them.
//
// User-interface thread only.
#include <cstdint>
#include <set>
#include <string>

#include "shell/frame/frame_layout.h"
#include "shell/frame/keyboard_queue.h"

namespace lumo {

// What the mouse did since the frame last looked.
struct InputRecords {
  int mouseX = 0, mouseY = 0;  // client pixels; (0, 0) after the pointer left
  bool pointerInside = false;  // the pointer is over the window
  bool leftPressed = false;
  int pressX = 0, pressY = 0;  // where the pointer was at the last left press
  bool leftReleased = false;
  bool leftDoubleClicked = false;  // replaces the second press
  bool leftDown = false;           // the left button is down now
  bool rightReleased = false;
  bool rightDown = false;
  bool wheelUp = false, wheelDown = false;
  // Ctrl and Shift as the keyboard holds them now; the window keeps them
  // current (key events, or the window system's modifier state).
  bool ctrlHeld = false;
  bool shiftHeld = false;
};

// Which areas the next drawing pass redraws.
struct ChangeFlags {
  bool listDirty = true;
  bool bitrateDirty = true;
  bool indicatorsDirty = true;
  bool hoverDirty = true;
  bool presentPending = false;
};

enum class FrameStage { kFirst = 0, kRunning = 1, kClosing = 999, kClosed = 1000 };

struct FrameTimers {
  int64_t lastRedraw = -1000000;    // ms of the last drawing pass
  int64_t lastSongLine = -1000000;  // ms of the last song-line text
  int64_t lastAction = 0;           // ms of the last command that starts a repetition
};

// The playlist view.
struct ListState {
  int scrollTop = 0;  // index of the first visible entry
  int focusRow = -1;  // index of the focus entry, -1 for none
  std::set<int> selection;
  int shiftAnchor = -1;  // where a Shift range starts, -1 for none
  int dragSource = -1;   // row index pressed at the start of a drag
  int dropRow = -1;      // index the dragged entry will follow
  bool listDragging = false;
  bool dragStarted = false;
  bool thumbDragging = false;
  int grabOffset = 0;  // pointer y - thumbTop when the thumb was grabbed
  // The scroll bar's click targets; unset while the list has 5 entries or fewer.
  LayoutRect scrollTrack = kUnsetRect;
  LayoutRect scrollUp = kUnsetRect;
  LayoutRect scrollDown = kUnsetRect;
  int thumbTop = 0;
  int thumbHeight = 0;
  int shownConversionStamp = -1;  // PlayerFrame::ConversionStamp() when last drawn
};

// Keys and buttons held down that repeat after 500 ms.
struct HeldFlags {
  bool deleteHeld = false, upHeld = false, downHeld = false;
  bool volumeUpHeld = false, volumeDownHeld = false;
  bool arrowUpHeld = false, arrowDownHeld = false;
  bool pageUpHeld = false, pageDownHeld = false;
  bool pageUpKeyHeld = false, pageDownKeyHeld = false;
};

// The seek bar drawn into the frame.
struct SeekBarState {
  int position = 0;        // 0..1000
  int drawnPosition = -1;  // the position last drawn; -1: draw it
  bool pressed = false;    // the left button went down on the seek bar
  bool onThumb = false;    // ... on the thumb (it is dragged)
  int grabOffset = 0;      // pointer x - thumb left when the thumb was grabbed
  int pressX = 0;          // the pointer x the thumb last followed; it moves when the pointer does
  double seekBarTarget = -1;  // seconds: the last seek target chosen in this song; -1 none
};

struct ShellState {
  InputRecords input;
  KeyboardQueue keys;
  ChangeFlags flags;
  FrameStage frameStage = FrameStage::kFirst;
  FrameTimers timers;
  ListState list;
  HeldFlags held;
  SeekBarState seek;

  bool frameActive = true;     // false while the window sits in the tray
  bool hotkeyPending = false;  // a hotkey arrived: frames run even in the tray
  bool minimizeToTray = false;
  bool bitratePressed = false;
  bool muted = false;
  bool lyricMode = false;    // the frame's view of lyric mode (lyric button)
  int menuX = 0, menuY = 0;  // client position of the last right release
  LayoutRect lastHighlight{0, 0, 0, 0};
  int tooltipId = -1;  // the id last handed to the window's tooltip
  // A text the song line shows instead of the song's (ANSI), until a song
  // plays; the one shown last.
  std::string songLineNotice, shownNotice;

  // True when any of the held flags, a list drag or a thumb drag is on.
  bool AnyHeld() const;
  // Drops pending key events and button events (after a restore).
  void ResetInput();
};

}  // namespace lumo
