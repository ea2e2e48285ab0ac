#pragma once
// The player's global keys on X11: Ctrl + Alt with each key of the frame's
// kHotkeyKeys (shell/frame/key_codes.h), acting as the same key pressed in
// the window; hotkey_table.cpp names each key's X key symbol.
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
