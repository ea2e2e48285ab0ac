#pragma once
// Overlay windows on Win32: layered (WS_EX_LAYERED), click-through
// (WS_EX_TRANSPARENT), topmost, never activated popup windows of the class
// "LYRICCLASS", titled "LyricClass" and owned by the player's window. Each
// keeps a 32-bit top-down DIB section of its size holding the picture as
// premultiplied BGRA, which UpdateLayeredWindow shows with per-pixel alpha.
// The primary screen is the full screen's width with the work area's
// bottom (SystemParametersInfo(SPI_GETWORKAREA)), so the window rests on
// the taskbar.
//
// User-interface thread only.
#include <windows.h>

#include "platform/overlay_window.h"

namespace lumo {

// The overlay windows' class and title.
constexpr wchar_t kOverlayWindowClass[] = L"LYRICCLASS";
constexpr wchar_t kOverlayWindowTitle[] = L"LyricClass";

class Win32OverlayWindowSystem : public OverlayWindowSystem {
 public:
  // `owner`: the window the overlays belong to (may be null).
  explicit Win32OverlayWindowSystem(HWND owner = nullptr) : owner_(owner) {}
  bool PrimaryScreen(OverlayScreen* screen) override;
  std::unique_ptr<OverlayWindow> Create(int x, int y, int width, int height) override;

 private:
  HWND owner_;
};

}  // namespace lumo
