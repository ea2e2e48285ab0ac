#pragma once
// Overlay windows that live in memory: each keeps its place, its last
// picture and how often it was given one. For tools, tests and benchmarks
// that run without a window system.
#include <vector>

#include "platform/overlay_window.h"

namespace lumo {

class MemoryOverlayWindow : public OverlayWindow {
 public:
  MemoryOverlayWindow(int x, int y, int width, int height)
      : x(x), y(y), width(width), height(height) {}
  void SetImage(const uint32_t* pixels, int w, int h) override;
  void UpdateImage(const uint32_t* pixels, int w, int h, const OverlayRect& changed) override;
  void SetVisible(bool v) override { shown = v; }
  bool visible() const override { return shown; }

  int x, y, width, height;
  bool shown = false;
  int images = 0;
  std::vector<uint32_t> pixels;  // the last picture, width x height
  OverlayRect lastChanged;       // what the last picture changed
};

class MemoryOverlayWindowSystem : public OverlayWindowSystem {
 public:
  explicit MemoryOverlayWindowSystem(OverlayScreen screen) : screen_(screen) {}
  bool PrimaryScreen(OverlayScreen* screen) override;
  std::unique_ptr<OverlayWindow> Create(int x, int y, int width, int height) override;
  // The windows made so far (owned by their callers; valid while they live).
  std::vector<MemoryOverlayWindow*> windows;

 private:
  OverlayScreen screen_;
};

}  // namespace lumo
