#pragma once
// The keys of Windows' keyboard messages in the frame's terms. The frame
// names a key by its X11 key code (shell/frame/key_codes.h), from which it
// takes the set-1 scan code and the US-layout character of its key codes.
// Windows gives the set-1 scan code itself (bits 16..23 of a key
// message's lParam) and marks the extended keys (bit 24): the plain keys
// are the scan code + 8, the extended ones are looked up among the frame's
// keys (key_codes.h).
#include <cstdint>

namespace lumo {

// The X11 key code of a key message's scan code; 0 for a key the frame
// does not know.
int X11KeycodeOfScan(uint8_t scan, bool extended);
// The same from a WM_KEYDOWN / WM_KEYUP lParam.
int X11KeycodeOfKeyMessage(intptr_t lParam);

}  // namespace lumo
