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

  bool Empty() const { return read_ == write_; }
  int Size() const { return (write_ - read_ + kPlaces) % kPlaces; }
  // True while some key other than a modifier is down.
  bool AnyKeyDown() const;
  bool IsDown(int key) const { return key >= 0 && key < 256 && keyIsDown_[key] != 0; }
  uint8_t modifierBits() const { return modifierBits_; }

 private:
  bool Push(KeyKind kind, int key, bool capsLock, bool numLock, bool fromHotkey);

  std::array<uint16_t, kPlaces> keyCodes_{};
  std::array<KeyKind, kPlaces> keyKinds_{};
  std::array<bool, kPlaces> hotkey_{};
  int write_ = 0;
  int read_ = 0;
  std::array<uint8_t, 256> keyIsDown_{};
  uint8_t modifierBits_ = 0;
};

}  // namespace lumo
