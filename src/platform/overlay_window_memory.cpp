#include "platform/overlay_window_memory.h"

namespace lumo {

void MemoryOverlayWindow::SetImage(const uint32_t* p, int w, int h) {
  if (w != width || h != height) return;
  pixels.assign(p, p + static_cast<size_t>(w) * h);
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
