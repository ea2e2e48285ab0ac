#pragma once
// The keyboard queue: the window records key presses and releases here as
// they arrive; the frame takes at most one event each time it runs.
//
// A ring of 64 places holding at most 63 events; a full queue drops new
// events. A key that is down already is not queued again, so the window
// system's auto-repeat never reaches the queue (the frame repeats held
// keys itself). Shift, Ctrl and Alt only set modifier bits. The letter
// keys are shifted when exactly one of Caps Lock and Shift is on.
//
// User-interface thread only.
#include <array>
#include <cstdint>

namespace lumo {

enum class KeyKind : uint8_t { kNone = 0, kDown = 1, kUp = 2, kCharacter = 3 };

struct KeyEvent {
  KeyKind kind = KeyKind::kNone;
  uint16_t code = 0;
  // Pushed for a global hotkey (always Ctrl + Alt): Ctrl counts as held
  // when the frame handles it, whatever the keyboard says by then.
  bool fromHotkey = false;
  // Alt, Ctrl and Shift as held when the key event arrived (for a release,
  // also those held when the key went down): a quick chord is read as
  // typed even when its keys are up before the frame runs, or Ctrl is let
  // go a moment before the letter.
  bool alt = false;
  bool ctrl = false;
  bool shift = false;

  uint8_t scanCode() const { return static_cast<uint8_t>(code >> 8); }
  // The ASCII character with the letter case bit cleared ('a' -> 'A').
  uint8_t upperChar() const {
    uint8_t c = static_cast<uint8_t>(code);
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c & ~0x20) : c;
  }
};

class KeyboardQueue {
 public:
  static constexpr int kPlaces = 64;
  static constexpr uint8_t kShiftBits = 0x03, kCtrlBit = 0x04, kAltBit = 0x08;

  // `key` is the X11 key code (0..255); `capsLock` and `numLock` the lock
  // states at the time of the event (X11 modifier bits LockMask, Mod2Mask).
  void PushKeyDown(int key, bool capsLock = false, bool numLock = true, bool fromHotkey = false);
  void PushKeyUp(int key, bool capsLock = false, bool numLock = true, bool fromHotkey = false);
  // The oldest event (kind kNone when empty), removing it.
  KeyEvent PopKeyEvent();
  // Forgets which keys are down and empties the queue.
  void ResetKeyboard();
  // Forgets which keys are down and drops the pending events.
  void DropPending();
  // Ctrl and Shift as the window system reports them with an event: the
  // modifier bits follow them (a modifier may have gone down while
  // another window had the keyboard).
  void SyncModifiers(bool ctrl, bool shift);

  bool Empty() const { return read_ == write_; }
  int Size() const { return (write_ - read_ + kPlaces) % kPlaces; }
  // True while some key other than a modifier is down.
  bool AnyKeyDown() const;
  bool IsDown(int key) const { return key >= 0 && key < 256 && keyIsDown_[key] != 0; }
  uint8_t modifierBits() const { return modifierBits_; }

 private:
  bool Push(KeyKind kind, int key, bool capsLock, bool numLock, bool fromHotkey, uint8_t bits);

  std::array<uint16_t, kPlaces> keyCodes_{};
  std::array<KeyKind, kPlaces> keyKinds_{};
  std::array<bool, kPlaces> hotkey_{};
  std::array<uint8_t, kPlaces> modifiers_{};  // modifierBits_ when the event was queued
  int write_ = 0;
  int read_ = 0;
  std::array<uint8_t, 256> keyIsDown_{};
  std::array<uint8_t, 256> downModifiers_{};  // modifierBits_ when each key went down
  uint8_t modifierBits_ = 0;
};

}  // namespace lumo
