// The keyboard commands: one key event per frame, presses for the keys
// that repeat while held, releases for the rest. Each key is a row of
// kKeyBindings naming a command of the command table (frame_commands.cpp);
// the keys that repeat say in kHeldKeys which held flags their release
// clears.
#include <algorithm>

#include "engine/effect_values.h"
#include "playlist/playlist.h"
#include "shell/frame/key_codes.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// How a row names its key: the whole code, the scan code (any character,
// so the keypad's digit keys count as the navigation keys they double
// as), or the character (letters in either case).
enum class KeyMatch : uint8_t { kCode, kScan, kChar };
// What a row needs besides its key; the first row that fits acts.
enum class KeyNeeds : uint8_t {
  kAny,
  kCtrl,      // Ctrl held (a hotkey counts as Ctrl)
  kShift,     // Shift held
  kAltAlone,  // Alt held, in the window (not a hotkey)
};

struct KeyBinding {
  KeyKind on;  // kDown: acts at the press (the keys that repeat); kUp: at the release
  KeyMatch match;
  uint16_t key;
  KeyNeeds needs;
  int command;
};

using KK = KeyKind;
using KM = KeyMatch;
using KN = KeyNeeds;
namespace c = command;

constexpr KeyBinding kKeyBindings[] = {
    {KK::kDown, KM::kScan, scan::kDelete, KN::kAny, c::kDeleteSelection},
    {KK::kDown, KM::kScan, scan::kUp, KN::kCtrl, c::kVolumeUp},
    {KK::kDown, KM::kScan, scan::kUp, KN::kShift, c::kFocusUpExtend},
    {KK::kDown, KM::kScan, scan::kUp, KN::kAny, c::kFocusUp},
    {KK::kDown, KM::kScan, scan::kDown, KN::kCtrl, c::kVolumeDown},
    {KK::kDown, KM::kScan, scan::kDown, KN::kShift, c::kFocusDownExtend},
    {KK::kDown, KM::kScan, scan::kDown, KN::kAny, c::kFocusDown},
    {KK::kDown, KM::kScan, scan::kPageUp, KN::kAny, c::kPageUp},
    {KK::kDown, KM::kScan, scan::kPageDown, KN::kAny, c::kPageDown},
    {KK::kDown, KM::kChar, '+', KN::kAny, c::kVolumeUp},
    {KK::kDown, KM::kChar, '-', KN::kAny, c::kVolumeDown},
    {KK::kUp, KM::kCode, keycode::kEnter, KN::kAny, c::kPauseAtTarget},
    {KK::kUp, KM::kCode, keycode::kSpace, KN::kAny, c::kPause},
    {KK::kUp, KM::kChar, 'E', KN::kAny, c::kToggleEqualizer},
    {KK::kUp, KM::kChar, 'R', KN::kAny, c::kRestoreWindow},
    {KK::kUp, KM::kScan, scan::kHome, KN::kShift, c::kListFirstExtend},
    {KK::kUp, KM::kScan, scan::kHome, KN::kAny, c::kListFirst},
    {KK::kUp, KM::kScan, scan::kEnd, KN::kShift, c::kListLastExtend},
    {KK::kUp, KM::kScan, scan::kEnd, KN::kAny, c::kListLast},
    {KK::kUp, KM::kScan, scan::kF1, KN::kAny, c::kPitchDown},
    {KK::kUp, KM::kScan, scan::kF2, KN::kAny, c::kPitchUp},
    {KK::kUp, KM::kScan, scan::kF3, KN::kAny, c::kTempoDown},
    {KK::kUp, KM::kScan, scan::kF4, KN::kAny, c::kTempoUp},
    {KK::kUp, KM::kChar, 'G', KN::kAny, c::kPitchTempoReset},
    {KK::kUp, KM::kScan, scan::kF5, KN::kAny, c::kPlaySong},
    {KK::kUp, KM::kScan, scan::kF6, KN::kAny, c::kStopSong},
    {KK::kUp, KM::kScan, scan::kLeft, KN::kCtrl, c::kPreviousSong},
    {KK::kUp, KM::kScan, scan::kLeft, KN::kAltAlone, c::kLyricsEarlier},
    {KK::kUp, KM::kScan, scan::kRight, KN::kCtrl, c::kNextSong},
    {KK::kUp, KM::kScan, scan::kRight, KN::kAltAlone, c::kLyricsLater},
    {KK::kUp, KM::kChar, 'A', KN::kCtrl, c::kSelectAll},
    {KK::kUp, KM::kChar, 'S', KN::kCtrl, c::kToggleMute},
    {KK::kUp, KM::kChar, 'F', KN::kCtrl, c::kOpenFiles},
};

// The keys that repeat while held: the flags their press sets, which
// their release clears.
struct HeldKey {
  KeyMatch match;
  uint16_t key;
  bool HeldFlags::*flags[2];
};

constexpr HeldKey kHeldKeys[] = {
    {KM::kScan, scan::kDelete, {&HeldFlags::deleteHeld, nullptr}},
    {KM::kScan, scan::kUp, {&HeldFlags::volumeUpHeld, &HeldFlags::upHeld}},
    {KM::kScan, scan::kDown, {&HeldFlags::volumeDownHeld, &HeldFlags::downHeld}},
    {KM::kScan, scan::kPageUp, {&HeldFlags::pageUpKeyHeld, &HeldFlags::pageUpHeld}},
    {KM::kScan, scan::kPageDown, {&HeldFlags::pageDownKeyHeld, &HeldFlags::pageDownHeld}},
    {KM::kChar, '+', {&HeldFlags::volumeUpHeld, nullptr}},
    {KM::kChar, '-', {&HeldFlags::volumeDownHeld, nullptr}},
};

bool KeyIs(KeyMatch match, uint16_t key, const KeyEvent& event) {
  switch (match) {
    case KeyMatch::kCode:
      return event.code == key;
    case KeyMatch::kScan:
      return event.scanCode() == key;
    case KeyMatch::kChar:
      return event.upperChar() == key;
  }
  return false;
}

bool NeedsMet(KeyNeeds needs, const KeyEvent& event, bool ctrl, bool shift) {
  switch (needs) {
    case KeyNeeds::kAny:
      return true;
    case KeyNeeds::kCtrl:
      return ctrl;
    case KeyNeeds::kShift:
      return shift;
    case KeyNeeds::kAltAlone:
      return event.alt && !event.fromHotkey;
  }
  return false;
}

// The row acting for the event, or nullptr.
const KeyBinding* BindingOf(const KeyEvent& event, bool ctrl, bool shift) {
  for (const KeyBinding& b : kKeyBindings)
    if (b.on == event.kind && KeyIs(b.match, b.key, event) && NeedsMet(b.needs, event, ctrl, shift))
      return &b;
  return nullptr;
}

}  // namespace

void PlayerFrame::KeyDown(const KeyEvent& event, bool ctrl, bool shift) {
  const KeyBinding* binding = BindingOf(event, ctrl, shift);
  if (binding == nullptr) return;
  ExecuteMenuCommand(binding->command);
  state_.timers.lastAction = now_;
}

void PlayerFrame::KeyUp(const KeyEvent& event, bool ctrl, bool shift) {
  // A hotkey's frames end with its release, the last of its two events.
  if (event.fromHotkey) state_.hotkeyPending = false;
  for (const HeldKey& held : kHeldKeys) {
    if (!KeyIs(held.match, held.key, event)) continue;
    for (bool HeldFlags::*flag : held.flags)
      if (flag != nullptr) state_.held.*flag = false;
    return;
  }
  const KeyBinding* binding = BindingOf(event, ctrl, shift);
  if (binding != nullptr) ExecuteMenuCommand(binding->command);
}

// --- The keys' own commands ---

void PlayerFrame::VolumeKeyCommand(int id) {
  if (state_.muted) return;
  const bool up = id == command::kVolumeUp;
  (up ? state_.held.volumeUpHeld : state_.held.volumeDownHeld) = true;
  ChangeVolume(up ? 1 : -1);
}

void PlayerFrame::ListKeyCommand(int id) {
  HeldFlags& h = state_.held;
  ListState& l = state_.list;
  const bool extend = id == command::kFocusUpExtend || id == command::kFocusDownExtend;
  if (id == command::kFocusUp || id == command::kFocusUpExtend) {
    h.upHeld = true;
    FocusUp(extend);
  } else if (id == command::kFocusDown || id == command::kFocusDownExtend) {
    h.downHeld = true;
    FocusDown(extend);
  } else if (id == command::kPageUp) {
    h.pageUpKeyHeld = h.pageUpHeld = true;
    l.scrollTop = std::max(0, l.scrollTop - kListRows);
    Invalidate(Area::kList);
  } else if (id == command::kPageDown) {
    h.pageDownKeyHeld = h.pageDownHeld = true;
    l.scrollTop += kListRows;
    ClampScrollTop();
    Invalidate(Area::kList);
  } else if (id == command::kDeleteSelection) {
    h.deleteHeld = true;
    DeleteSelection();
  }
}

void PlayerFrame::ListEndCommand(int id) {
  ListState& l = state_.list;
  const bool extend = id == command::kListFirstExtend || id == command::kListLastExtend;
  const bool first = id == command::kListFirst || id == command::kListFirstExtend;
  const int count = Count();
  ShiftAnchor(extend);
  l.focusRow = first ? 0 : count - 1;
  if (extend)
    SelectRange(l.focusRow, l.shiftAnchor);
  else
    SelectOnly(l.focusRow);
  l.scrollTop = first ? 0 : std::max(0, count - kListRows);
  Invalidate(Area::kList);
}

void PlayerFrame::PitchTempoCommand(int id) {
  EffectValues& effects = engine_.effects();
  const bool pitch = id != command::kTempoDown && id != command::kTempoUp;
  const bool tempo = id != command::kPitchDown && id != command::kPitchUp;
  if (id == command::kPitchDown && effects.pitchSemitones.load() > -8) --effects.pitchSemitones;
  if (id == command::kPitchUp && effects.pitchSemitones.load() < 8) ++effects.pitchSemitones;
  if (id == command::kTempoDown && effects.tempoChange.load() > -100) effects.tempoChange -= 10;
  if (id == command::kTempoUp && effects.tempoChange.load() < 100) effects.tempoChange += 10;
  if (id == command::kPitchTempoReset) {
    effects.tempoChange = 0;
    effects.pitchSemitones = 0;
  }
  if (tempo) lyricDisplays_.ShowTempoMessage();
  if (pitch) lyricDisplays_.ShowPitchMessage();
}

void PlayerFrame::PauseKeyCommand(int id) {
  if (id == command::kPauseAtTarget && !engine_.IsPaused() && state_.seek.seekBarTarget >= 0)
    engine_.Seek(state_.seek.seekBarTarget);
  PauseCommand();
}

void PlayerFrame::SelectAllCommand(int) {
  ListState& l = state_.list;
  l.selection.clear();
  for (int i = 0; i < Count(); ++i) l.selection.insert(i);
  Invalidate(Area::kList);
}

}  // namespace lumo
