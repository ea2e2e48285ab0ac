/*
 * Copies pictures into plain vectors and counts them, so that a caller can look afterwards at what
 * was shown.
 */
#include "platform/overlay_window_memory.h"

#include <algorithm>

namespace lumo {

void MemoryOverlayWindow::SetImage(const uint32_t* p, int w, int h) {
  // A picture of another size is dropped uncounted, leaving the old one.
  if (w != width || h != height) return;
  pixels.assign(p, p + static_cast<size_t>(w) * h);
  lastChanged = OverlayRect{0, 0, w, h};
  ++images;
}

void MemoryOverlayWindow::UpdateImage(const uint32_t* p, int w, int h, const OverlayRect& changed) {
  if (w != width || h != height) return;
  // A new window's picture is clear.
  pixels.resize(static_cast<size_t>(w) * h, 0);
  // Clipped to the picture: with w 100, columns [-5, 120) become [0, 100), and an empty span
  // copies nothing.
  const int left = std::max(changed.left, 0), right = std::min(changed.right, w);
  for (int y = std::max(changed.top, 0); y < std::min(changed.bottom, h) && left < right; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    std::copy(p + row + left, p + row + right, pixels.begin() + static_cast<ptrdiff_t>(row) + left);
  }
  // Recorded as passed, unclipped, and counted even when nothing was copied.
  lastChanged = changed;
  ++images;
}

bool MemoryOverlayWindowSystem::PrimaryScreen(OverlayScreen* screen) {
  *screen = screen_;
  return screen_.width > 0;
}

std::unique_ptr<OverlayWindow> MemoryOverlayWindowSystem::Create(int x, int y, int width,
                                                                 int height) {
  auto window = std::make_unique<MemoryOverlayWindow>(x, y, width, height);
  windows.push_back(window.get());
  return window;
}

}  // namespace lumo
