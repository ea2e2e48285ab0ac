/*
 * Keeps the fixed list of global key combinations and turns it into bindings that share one
 * callback, which tells the keys apart by the code it receives.
 */
#include "shell/hotkey_table.h"

namespace lumo {

namespace {

// X key symbols.
constexpr uint32_t kF1 = 0xFFBE, kF2 = 0xFFBF, kF3 = 0xFFC0, kF4 = 0xFFC1, kF5 = 0xFFC2,
                   kF6 = 0xFFC3;
constexpr uint32_t kLeft = 0xFF51, kUp = 0xFF52, kRight = 0xFF53, kDown = 0xFF54;
// X key symbols of Latin-1 characters equal their character codes, so 'e' is 0x65, the symbol of
// the unshifted key.
constexpr uint32_t kSpace = 0x20, kE = 'e', kG = 'g', kR = 'r', kS = 's';

}  // namespace

const std::vector<HotkeyKey>& PlayerHotkeyKeys() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid.
  static const std::vector<HotkeyKey> keys = {
      {kF5, kHotkeyCtrlAlt},    {kF6, kHotkeyCtrlAlt},    {kLeft, kHotkeyCtrlAlt},
      {kRight, kHotkeyCtrlAlt}, {kUp, kHotkeyCtrlAlt},    {kDown, kHotkeyCtrlAlt},
      {kS, kHotkeyCtrlAlt},     {kSpace, kHotkeyCtrlAlt}, {kE, kHotkeyCtrlAlt},
      {kR, kHotkeyCtrlAlt},     {kG, kHotkeyCtrlAlt},     {kF1, kHotkeyCtrlAlt},
      {kF2, kHotkeyCtrlAlt},    {kF3, kHotkeyCtrlAlt},    {kF4, kHotkeyCtrlAlt},
  };
  return keys;
}

std::vector<HotkeyBinding> PlayerHotkeys(const std::function<void(int)>& pressed) {
  std::vector<HotkeyBinding> bindings;
  for (const HotkeyKey& k : PlayerHotkeyKeys())
    bindings.push_back({k.keysym, k.modifiers, pressed});
  return bindings;
}

}  // namespace lumo
