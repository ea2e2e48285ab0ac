#include "shell/win32/key_map_win32.h"

#include "shell/frame/key_codes.h"

namespace lumo {
namespace {

// Scan code 0x45 is Num Lock with the extended mark and Pause without it in
// Windows' messages: the other way round from the frame's keys, where Pause
// is the extended one.
constexpr uint8_t kNumLockOrPause = 0x45;
constexpr int kNumLockKeycode = 77, kPauseKeycode = 127;

}  // namespace

int X11KeycodeOfScan(uint8_t scan, bool extended) {
  if (scan == 0) return 0;
  if (scan == kNumLockOrPause) return extended ? kNumLockKeycode : kPauseKeycode;
  if (!extended) return scan <= 0x58 ? scan + 8 : 0;
  // The extended keys (E0-prefixed scan codes: the navigation block, the
  // arrows, keypad Enter and /, right Ctrl and Alt, the Windows and menu
  // keys, Print Screen) are the frame's keys whose X11 key code is not
  // their scan code + 8.
  for (int keycode = 0; keycode < 256; ++keycode)
    if (keycode != scan + 8 && ScanCodeOf(keycode) == scan) return keycode;
  return 0;
}

int X11KeycodeOfKeyMessage(intptr_t lParam) {
  const auto bits = static_cast<uint32_t>(lParam);
  return X11KeycodeOfScan(static_cast<uint8_t>(bits >> 16), (bits & (1u << 24)) != 0);
}

}  // namespace lumo
