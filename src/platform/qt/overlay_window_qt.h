#pragma once
// Overlay windows on Qt: frameless, always-on-top, transparent for input,
// translucent top-level widgets that show a premultiplied ARGB picture.
// Needs a QApplication; user-interface thread only.
#include "platform/overlay_window.h"

namespace lumo {

class QtOverlayWindowSystem : public OverlayWindowSystem {
 public:
  bool PrimaryScreen(OverlayScreen* screen) override;
  std::unique_ptr<OverlayWindow> Create(int x, int y, int width, int height) override;
};

}  // namespace lumo
