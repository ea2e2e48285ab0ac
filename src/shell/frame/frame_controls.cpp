// The window's controls: one row each, in the order the pointer's events
// ask them (the first row that contains the pointer and plays a part in
// the event takes it), and what each press and release does.
#include <algorithm>

#include "engine/effect_values.h"
#include "settings/settings.h"
#include "shell/frame/player_frame.h"

namespace lumo {

using F = PlayerFrame;

// Where rows overlap, the order decides: the scroll bar's track before its
// arrows, the list's rows before the list's frame with the scroll bar, the
// song-progress tooltip before the bitrate button's. The seek bar's box
// reaches under the minimise button, which its press leaves alone.
const PlayerFrame::Control PlayerFrame::kControls[] = {
    {.area = &kSeekBox, .press = &F::PressSeekBar},
    {.area = &kScrollTrack, .press = &F::PressScrollTrack, .onDoubleClick = true},
    {.area = &kScrollUp,
     .press = &F::PressScrollUp,
     .onDoubleClick = true,
     .holds = &HeldFlags::arrowUpHeld},
    {.area = &kScrollDown,
     .press = &F::PressScrollDown,
     .onDoubleClick = true,
     .holds = &HeldFlags::arrowDownHeld},
    {.area = &kListArea,
     .press = &F::PressListRow,
     .release = &F::ReleaseListRow,
     .hover = &F::HoverListRow},
    {.area = &kListWithBar, .press = &F::KeepStill},
    {.area = &kStopButton,
     .highlight = &kStopLit,
     .tipId = 1,
     .tip = u"停止",
     .press = &F::KeepStill,
     .release = &F::ReleaseStop},
    {.area = &kPlayButton,
     .highlight = &kPlayLit,
     .tipId = 3,
     .tip = u"播放",
     .press = &F::KeepStill,
     .release = &F::ReleasePlay,
     .hover = &F::HoverPlayButton},
    {.area = &kNextButton,
     .highlight = &kNextLit,
     .tipId = 4,
     .tip = u"下一首",
     .press = &F::KeepStill,
     .release = &F::ReleaseNext},
    // The record button only lights up.
    {.area = &kRecordButton,
     .highlight = &kRecordLit,
     .tipId = 12,
     .tip = u"录音",
     .press = &F::KeepStill},
    {.area = &kOpenButton,
     .highlight = &kOpenLit,
     .tipId = 5,
     .tip = u"打开",
     .press = &F::KeepStill,
     .release = &F::ReleaseOpen},
    {.area = &kProgressTip, .tipId = 8, .tip = u"歌曲进度"},
    {.area = &kInfoTip, .tipId = 9, .tip = u"歌曲资讯"},
    {.area = &kBitrateButton,
     .tipId = 10,
     .tip = u"改变压缩率",
     .press = &F::PressBitrate,
     .release = &F::ReleaseBitrate,
     .onDoubleClick = true},
    {.area = &kLyricButton,
     .tipId = 20,
     .tip = u"歌詞",
     .press = &F::KeepStill,
     .release = &F::ReleaseLyricButton,
     .onSprite = &kLyricOn,
     .isOn = &F::LyricModeOn},
    {.area = &kEqIndicator,
     .tipId = 6,
     .tip = u"均衡器",
     .press = &F::KeepStill,
     .release = &F::ReleaseEqualizer,
     .onSprite = &kEqualizerOn,
     .isOn = &F::EqualizerOn},
    {.area = &kVolumeBar,
     .tipId = 7,
     .tip = u"音量调节",
     .press = &F::KeepStill,
     .release = &F::ReleaseVolume},
    {.area = &kVersionLink,
     .tipId = 21,
     .tip = u"LumoMP4's Homepage",
     .press = &F::KeepStill,
     .hover = &F::HoverVersionLink,
     .cursor = CursorShape::kHand},
    {.area = &kMinimizeButton, .press = &F::KeepStill, .release = &F::ReleaseMinimize},
    {.area = &kCloseButton, .press = &F::KeepStill, .release = &F::ReleaseClose},
    {.area = &kLyricPanel, .release = &F::ReleaseLyricPanel},
};

std::span<const PlayerFrame::Control> PlayerFrame::Controls() { return kControls; }

bool PlayerFrame::EqualizerOn() const { return engine_.effects().equalizerOn.load() == 1; }

// --- Presses ---

bool PlayerFrame::PressSeekBar(const PointerEvent& e) { return SeekBarPress(e.x, e.y); }

// On the thumb: the thumb is dragged; above or below it: the list pages
// towards the pointer, and on while the button is held.
bool PlayerFrame::PressScrollTrack(const PointerEvent& e) {
  ListState& l = state_.list;
  if (!l.scrollTrack.Contains(e.x, e.y)) return false;  // no scroll bar
  if (e.y >= l.thumbTop && e.y <= l.thumbTop + l.thumbHeight) {
    l.thumbDragging = true;
    l.grabOffset = e.y - l.thumbTop;
    state_.timers.lastAction = now_ - kRepeatDelayMs;
    return true;
  }
  const bool up = e.y <= l.thumbTop;
  (up ? state_.held.pageUpHeld : state_.held.pageDownHeld) = true;
  PageByPointer(e.y, up);
  Invalidate(Area::kList);
  state_.timers.lastAction = now_;
  return true;
}

// A scroll arrow: a row at once, and on while it is held.
bool PlayerFrame::PressScrollUp(const PointerEvent&) {
  if (state_.list.scrollUp.IsUnset()) return false;  // no scroll bar
  ScrollLineUp();
  return true;
}

bool PlayerFrame::PressScrollDown(const PointerEvent&) {
  if (state_.list.scrollDown.IsUnset()) return false;
  ScrollLineDown();
  return true;
}

// A row: the start of a drag, which begins to follow the pointer soon.
bool PlayerFrame::PressListRow(const PointerEvent& e) {
  ListState& l = state_.list;
  const int row = ListRowAt(e.y);
  if (!l.listDragging && row >= 0 && row < kListRows) {
    l.listDragging = true;
    l.dragSource = l.scrollTop + row;
    Invalidate(Area::kList);
    state_.timers.lastAction = now_ - kListDragHeadStartMs;
  }
  return true;
}

bool PlayerFrame::PressBitrate(const PointerEvent&) {
  state_.bitratePressed = true;
  Invalidate(Area::kBitrate);
  return true;
}

// --- Releases ---

bool PlayerFrame::ReleaseListRow(const PointerEvent& e) {
  ListState& l = state_.list;
  ShiftAnchor(e.shift);
  l.focusRow = l.scrollTop + ListRowAt(e.y);
  if (e.shift) {
    SelectRange(l.focusRow, l.shiftAnchor);
  } else if (e.ctrl) {
    if (l.selection.erase(l.focusRow) == 0) l.selection.insert(l.focusRow);
  } else {
    SelectOnly(l.focusRow);
    const PlaylistEntry* entry = playlist_.EntryAt(l.focusRow);
    if (songFiles_.TagEditorOpen() && entry != nullptr)
      songFiles_.SwitchTagEditor(entry->path, l.focusRow);
  }
  Invalidate(Area::kList);
  return true;
}

bool PlayerFrame::ReleaseStop(const PointerEvent&) {
  StopCommand();
  return true;
}

bool PlayerFrame::ReleasePlay(const PointerEvent&) {
  if (engine_.IsOpen())
    PauseCommand();
  else
    PlayCommand();
  return true;
}

bool PlayerFrame::ReleaseNext(const PointerEvent&) {
  NextCommand();
  return true;
}

bool PlayerFrame::ReleaseOpen(const PointerEvent&) {
  OpenFilesCommand();
  return true;
}

bool PlayerFrame::ReleaseBitrate(const PointerEvent&) {
  CycleBitrate();
  return true;
}

bool PlayerFrame::ReleaseLyricButton(const PointerEvent&) {
  state_.lyricMode = !state_.lyricMode;
  lyricDisplays_.ToggleLyricMode(state_.lyricMode);
  Invalidate(Area::kIndicators);
  return true;
}

bool PlayerFrame::ReleaseEqualizer(const PointerEvent&) {
  SetEqualizer(engine_.effects().equalizerOn.load() == 0);
  return true;
}

// The volume is where the bar was clicked: 0 % at its left edge.
bool PlayerFrame::ReleaseVolume(const PointerEvent& e) {
  settings_.volume =
      std::clamp((e.x - kVolumeFillArea.left) * 100 / kVolumeFillArea.width(), 0, 100);
  engine_.SetVolume(engine_.effects().masterVolume.load(), settings_.volume);
  Invalidate(Area::kIndicators);
  return true;
}

bool PlayerFrame::ReleaseMinimize(const PointerEvent&) {
  state_.minimizeToTray = false;
  state_.frameActive = false;
  window_.MinimizeToTray();
  return false;
}

bool PlayerFrame::ReleaseClose(const PointerEvent&) {
  state_.frameStage = FrameStage::kClosing;
  return false;
}

bool PlayerFrame::ReleaseLyricPanel(const PointerEvent& e) {
  if (state_.lyricMode) SeekToLyricRow(e.y);
  return true;
}

}  // namespace lumo
