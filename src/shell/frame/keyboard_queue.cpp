/*
 * Turns key presses and releases into events in a ring. PushKeyDown and PushKeyUp divert Shift,
 * Ctrl and Alt into modifierBits_; other keys go through Push, which fixes character code and
 * modifiers at that moment, so PopKeyEvent doesn't depend on later keyboard state. keyIsDown_
 * links the two: a release is queued only for a key whose press was accepted.
 */
#include "shell/frame/keyboard_queue.h"

#include "shell/frame/key_codes.h"

namespace lumo {
namespace {

uint8_t ModifierBitsOf(int key) {
  switch (key) {
    case xkey::kShiftL:
    case xkey::kShiftR:
      return KeyboardQueue::kShiftBits;
    case xkey::kControlL:
    case xkey::kControlR:
      return KeyboardQueue::kCtrlBit;
    case xkey::kAltL:
    case xkey::kAltR:
      return KeyboardQueue::kAltBit;
    default:
      return 0;
  }
}

}  // namespace

bool KeyboardQueue::Push(KeyKind kind, int key, bool capsLock, bool numLock, bool fromHotkey,
                         uint8_t bits) {
  if (key < 0 || key > 255) return false;
  // One place stays free, since read_ == write_ means empty: with read_ 0, write_ stops at 63.
  if ((write_ + 1) % kPlaces == read_) return false;  // full
  bool shifted = IsLetterKey(key) && capsLock;
  // Shift undoes Caps Lock on letters: with both, key 38 gives 0x1E61 ('a').
  if (bits & kShiftBits) shifted = !shifted;
  keyCodes_[write_] = shifted ? ShiftedKeyCode(key, numLock) : NormalKeyCode(key, numLock);
  keyKinds_[write_] = kind;
  hotkey_[write_] = fromHotkey;
  modifiers_[write_] = bits;
  write_ = (write_ + 1) % kPlaces;
  return true;
}

void KeyboardQueue::PushKeyDown(int key, bool capsLock, bool numLock, bool fromHotkey) {
  if (uint8_t bits = ModifierBitsOf(key)) {
    modifierBits_ |= bits;
    return;
  }
  // The key is marked down only once queued, so a press dropped by a full queue can be tried
  // again.
  if (!IsDown(key) && key >= 0 && key < 256 &&
      Push(KeyKind::kDown, key, capsLock, numLock, fromHotkey, modifierBits_)) {
    keyIsDown_[key] = 1;
    downModifiers_[key] = modifierBits_;
  }
}

void KeyboardQueue::PushKeyUp(int key, bool capsLock, bool numLock, bool fromHotkey) {
  if (uint8_t bits = ModifierBitsOf(key)) {
    modifierBits_ &= static_cast<uint8_t>(~bits);
    return;
  }
  if (!IsDown(key)) return;
  // The key counts as up even when the queue is full, so that it can be
  // pressed again.
  keyIsDown_[key] = 0;
  // Ctrl let go before the letter still counts: 0 | 0x04 gives 0x04.
  Push(KeyKind::kUp, key, capsLock, numLock, fromHotkey, modifierBits_ | downModifiers_[key]);
}

KeyEvent KeyboardQueue::PopKeyEvent() {
  if (Empty()) return {};
  const uint8_t bits = modifiers_[read_];
  KeyEvent event{keyKinds_[read_],      keyCodes_[read_],       hotkey_[read_],
                 (bits & kAltBit) != 0, (bits & kCtrlBit) != 0, (bits & kShiftBits) != 0};
  read_ = (read_ + 1) % kPlaces;
  return event;
}

void KeyboardQueue::ResetKeyboard() {
  keyIsDown_.fill(0);
  read_ = write_ = 0;
  modifierBits_ = 0;
}

void KeyboardQueue::DropPending() {
  keyIsDown_.fill(0);
  // Unlike ResetKeyboard, this keeps modifierBits_, so modifiers still held stay in force.
  read_ = write_;
}

void KeyboardQueue::SyncModifiers(bool ctrl, bool shift) {
  // Alt isn't reported here, so its bit is kept.
  uint8_t bits = modifierBits_ & static_cast<uint8_t>(~(kCtrlBit | kShiftBits));
  if (ctrl) bits |= kCtrlBit;
  if (shift) bits |= kShiftBits;
  modifierBits_ = bits;
}

bool KeyboardQueue::AnyKeyDown() const {
  for (uint8_t down : keyIsDown_)
    if (down) return true;
  return false;
}

}  // namespace lumo
