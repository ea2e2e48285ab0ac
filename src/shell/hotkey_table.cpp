/*
 * Builds the global key bindings: each code in kHotkeyKeys is looked up in a table of X key
 * symbols and paired with Ctrl + Alt, and that list is then joined with the caller's callback.
 */
#include "shell/hotkey_table.h"

#include "shell/frame/key_codes.h"

namespace lumo {

namespace {

// The X key symbol of each key of the frame's hotkeys (kHotkeyKeys).
struct KeySymbol {
  int keycode;
  uint32_t keysym;
};

constexpr KeySymbol kKeySymbols[] = {
    {xkey::kF1, 0xFFBE},    {xkey::kF2, 0xFFBF},   {xkey::kF3, 0xFFC0},   {xkey::kF4, 0xFFC1},
    {xkey::kF5, 0xFFC2},    {xkey::kF6, 0xFFC3},   {xkey::kLeft, 0xFF51}, {xkey::kUp, 0xFF52},
    {xkey::kRight, 0xFF53}, {xkey::kDown, 0xFF54}, {xkey::kSpace, 0x20},  {xkey::kE, 'e'},
    {xkey::kG, 'g'},        {xkey::kR, 'r'},       {xkey::kS, 's'},
};

uint32_t KeySymbolOf(int keycode) {
  for (const KeySymbol& k : kKeySymbols)
    if (k.keycode == keycode) return k.keysym;
  // A key in kHotkeyKeys needs a row in kKeySymbols too, or its symbol is 0.
  return 0;
}

}  // namespace

const std::vector<HotkeyKey>& PlayerHotkeyKeys() {
  // Built on the first call only; later calls return the same list.
  static const std::vector<HotkeyKey> keys = [] {
    std::vector<HotkeyKey> list;
    for (int keycode : kHotkeyKeys) list.push_back({KeySymbolOf(keycode), kHotkeyCtrlAlt});
    return list;
  }();
  return keys;
}

std::vector<HotkeyBinding> PlayerHotkeys(const std::function<void(int)>& pressed) {
  std::vector<HotkeyBinding> bindings;
  for (const HotkeyKey& k : PlayerHotkeyKeys())
    bindings.push_back({k.keysym, k.modifiers, pressed});
  return bindings;
}

}  // namespace lumo
