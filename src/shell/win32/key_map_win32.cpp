#include "shell/win32/key_map_win32.h"

namespace lumo {
namespace {

struct ExtendedKey {
  uint8_t scan;
  int keycode;
};

// The extended keys (E0-prefixed scan codes): the navigation block, the
// arrows, keypad Enter and /, right Ctrl and Alt, the Windows and menu
// keys, Num Lock (which Windows marks extended) and Print Screen.
constexpr ExtendedKey kExtended[] = {
    {0x1C, 104}, {0x1D, 105}, {0x35, 106}, {0x37, 107}, {0x38, 108}, {0x45, 77},
    {0x47, 110}, {0x48, 111}, {0x49, 112}, {0x4B, 113}, {0x4D, 114}, {0x4F, 115},
    {0x50, 116}, {0x51, 117}, {0x52, 118}, {0x53, 119}, {0x5B, 133}, {0x5C, 134},
    {0x5D, 135},
};

// Plain scan codes the X11 key codes name differently: Pause (0x45
// without the extended mark; Num Lock carries it).
constexpr ExtendedKey kPlainExceptions[] = {{0x45, 127}};

}  // namespace

int X11KeycodeOfScan(uint8_t scan, bool extended) {
  if (scan == 0) return 0;
  if (extended) {
    for (const ExtendedKey& k : kExtended)
      if (k.scan == scan) return k.keycode;
    return 0;
  }
  for (const ExtendedKey& k : kPlainExceptions)
    if (k.scan == scan) return k.keycode;
  return scan <= 0x58 ? scan + 8 : 0;
}

int X11KeycodeOfKeyMessage(intptr_t lParam) {
  const auto bits = static_cast<uint32_t>(lParam);
  return X11KeycodeOfScan(static_cast<uint8_t>(bits >> 16), (bits & (1u << 24)) != 0);
}

}  // namespace lumo
