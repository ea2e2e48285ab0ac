#pragma once
// The player's global keys: Ctrl + Alt with F5, F6, the four arrows, S,
// Space, E, R, G and F1 to F4, each acting as the same key pressed in the
// window. A key of the desktop (a media key) is one more line in the
// table of hotkey_table.cpp.
#include <functional>
#include <vector>

#include "platform/qt/global_hotkeys.h"

namespace lumo {

struct HotkeyKey {
  uint32_t keysym;
  uint16_t modifiers;
};

// The keys in grab order.
const std::vector<HotkeyKey>& PlayerHotkeyKeys();

// The bindings of PlayerHotkeyKeys, each calling `pressed` with the X key
// code that was pressed.
std::vector<HotkeyBinding> PlayerHotkeys(const std::function<void(int keycode)>& pressed);

}  // namespace lumo
