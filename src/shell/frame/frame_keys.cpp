// The keyboard commands: one key event per frame, presses for the keys
// that repeat while held, releases for the rest.
#include <algorithm>

#include "engine/effect_values.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "shell/frame/key_codes.h"
#include "shell/frame/player_frame.h"

namespace lumo {

void PlayerFrame::KeyDown(const KeyEvent& event, bool ctrl, bool shift) {
  ListState& l = state_.list;
  HeldFlags& h = state_.held;
  const uint8_t key = event.scanCode();
  const uint8_t ch = static_cast<uint8_t>(event.code);
  if (key == scan::kDelete) {
    h.deleteHeld = true;
    DeleteSelection();
  } else if (key == scan::kUp) {
    if (ctrl) {
      if (!state_.muted) {
        h.volumeUpHeld = true;
        ChangeVolume(1);
      }
    } else {
      h.upHeld = true;
      FocusUp(shift);
    }
  } else if (key == scan::kDown) {
    if (ctrl) {
      if (!state_.muted) {
        h.volumeDownHeld = true;
        ChangeVolume(-1);
      }
    } else {
      h.downHeld = true;
      FocusDown(shift);
    }
  } else if (key == scan::kPageUp) {
    h.pageUpKeyHeld = h.pageUpHeld = true;
    l.scrollTop = std::max(0, l.scrollTop - kListRows);
    state_.flags.listDirty = true;
  } else if (key == scan::kPageDown) {
    h.pageDownKeyHeld = h.pageDownHeld = true;
    l.scrollTop += kListRows;
    ClampScrollTop();
    state_.flags.listDirty = true;
  } else if (ch == '+') {
    if (!state_.muted) {
      h.volumeUpHeld = true;
      ChangeVolume(1);
    }
  } else if (ch == '-') {
    if (!state_.muted) {
      h.volumeDownHeld = true;
      ChangeVolume(-1);
    }
  } else {
    return;
  }
  state_.timers.lastAction = now_;
}

void PlayerFrame::KeyUp(const KeyEvent& event, bool ctrl, bool shift) {
  ListState& l = state_.list;
  HeldFlags& h = state_.held;
  EffectValues& effects = engine_.effects();
  const uint8_t key = event.scanCode();
  const uint8_t ch = static_cast<uint8_t>(event.code);
  const uint8_t letter = event.upperChar();
  const int count = Count();
  if (event.code == 0x1C0D || event.code == 0x3920) {  // Enter, Space
    state_.lastHighlight = kPlayButton;
    if (!engine_.IsPaused()) {
      if (event.code == 0x1C0D && state_.seek.seekBarTarget >= 0)
        engine_.Seek(state_.seek.seekBarTarget);
      StampBackground(kPlayButton, playButtonCopy_.get(), 0, 0);
    } else {
      StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
    }
    engine_.TogglePause();
    state_.flags.hoverDirty = true;
  } else if (letter == 'E') {
    SetEqualizer(effects.equalizerOn.load() == 0);
  } else if (letter == 'R') {
    services_.RestoreFromTray();
  } else if (key == scan::kHome) {
    ShiftAnchor(shift);
    l.focusRow = 0;
    if (shift)
      SelectRange(0, l.shiftAnchor);
    else
      SelectOnly(0);
    l.scrollTop = 0;
    state_.flags.listDirty = true;
  } else if (key == scan::kEnd) {
    ShiftAnchor(shift);
    l.focusRow = count - 1;
    if (shift)
      SelectRange(l.focusRow, l.shiftAnchor);
    else
      SelectOnly(l.focusRow);
    l.scrollTop = std::max(0, count - kListRows);
    state_.flags.listDirty = true;
  } else if (key == scan::kF1) {
    if (effects.pitchSemitones.load() > -8) --effects.pitchSemitones;
    services_.ShowPitchMessage();
  } else if (key == scan::kF3) {
    if (effects.tempoChange.load() > -100) effects.tempoChange -= 10;
    services_.ShowTempoMessage();
  } else if (letter == 'G') {
    effects.tempoChange = 0;
    effects.pitchSemitones = 0;
    services_.ShowTempoMessage();
    services_.ShowPitchMessage();
  } else if (key == scan::kF2) {
    if (effects.pitchSemitones.load() < 8) ++effects.pitchSemitones;
    services_.ShowPitchMessage();
  } else if (key == scan::kF4) {
    if (effects.tempoChange.load() < 100) effects.tempoChange += 10;
    services_.ShowTempoMessage();
  } else if (key == scan::kF5) {
    state_.hotkeyPending = false;
    PlayCommand();
  } else if (key == scan::kF6) {
    state_.hotkeyPending = false;
    StopCommand();
  } else if (key == scan::kDelete) {
    h.deleteHeld = false;
  } else if (key == scan::kUp) {
    h.volumeUpHeld = h.upHeld = false;
    state_.hotkeyPending = false;
  } else if (key == scan::kDown) {
    h.volumeDownHeld = h.downHeld = false;
    state_.hotkeyPending = false;
  } else if (key == scan::kPageUp) {
    h.pageUpKeyHeld = h.pageUpHeld = false;
  } else if (key == scan::kPageDown) {
    h.pageDownKeyHeld = h.pageDownHeld = false;
  } else if (key == scan::kLeft) {
    if (ctrl) {
      if (count > 0) PreviousCommand();
      state_.hotkeyPending = false;
    } else if (event.alt && !event.fromHotkey) {
      services_.ShiftLyricOffset(500);
    }
  } else if (key == scan::kRight) {
    if (ctrl) {
      state_.hotkeyPending = false;
      NextCommand();
    } else if (event.alt && !event.fromHotkey) {
      services_.ShiftLyricOffset(-500);
    }
  } else if (ch == '+') {
    h.volumeUpHeld = false;
  } else if (ch == '-') {
    h.volumeDownHeld = false;
  } else if (letter == 'A') {
    if (ctrl) {
      l.selection.clear();
      for (int i = 0; i < count; ++i) l.selection.insert(i);
      state_.flags.listDirty = true;
    }
  } else if (letter == 'S') {
    if (ctrl) {
      SetMute(!state_.muted);
      state_.hotkeyPending = false;
    }
  } else if (letter == 'F') {
    if (ctrl) OpenFilesCommand();
  }
}

}  // namespace lumo
