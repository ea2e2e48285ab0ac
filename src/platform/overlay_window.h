#pragma once
// Overlay windows: borderless, always-on-top windows that let every mouse
// click through to what lies below, showing a premultiplied ARGB picture
// with per-pixel opacity (the desktop lyric line). The window system's
// implementation is installed by the shell at start-up; until then (tools,
// tests without a display) there is none and callers draw nothing.
//
// User-interface thread only.
#include <cstdint>
#include <memory>

namespace lumo {

// The primary screen: its full width and the bottom of its available area
// (the last row above a bottom panel or task bar, inclusive).
struct OverlayScreen {
  int left = 0;
  int width = 0;
  int availableBottom = 0;
};

// A part of a window's picture: columns [left, right), rows [top, bottom).
struct OverlayRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
};

class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;
  // Shows `pixels` (width x height values 0xAARRGGBB with the colour
  // premultiplied by alpha, rows top to bottom, no padding) as the window's
  // whole content. The picture is copied; the window keeps its size.
  virtual void SetImage(const uint32_t* pixels, int width, int height) = 0;
  // The same when only `changed` differs from the picture shown: only that
  // part is copied and sent.
  virtual void UpdateImage(const uint32_t* pixels, int width, int height,
                           const OverlayRect& changed) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool visible() const = 0;
};

class OverlayWindowSystem {
 public:
  virtual ~OverlayWindowSystem() = default;
  // False when there is no screen.
  virtual bool PrimaryScreen(OverlayScreen* screen) = 0;
  // A new hidden overlay window at (x, y), width x height pixels; null on
  // failure.
  virtual std::unique_ptr<OverlayWindow> Create(int x, int y, int width, int height) = 0;
};

// The installed window system, or null. The shell keeps the object alive
// until it installs another one (or null) at shutdown.
OverlayWindowSystem* TheOverlayWindowSystem();
void SetOverlayWindowSystem(OverlayWindowSystem* system);

}  // namespace lumo
