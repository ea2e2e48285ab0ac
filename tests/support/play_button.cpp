/*
 * Compares a block 17 pixels wide and 20 high in the two surfaces, stopping at the first
 * difference.
 */
#include "support/play_button.h"

#include "graphics/skin.h"

namespace lumo::test {

bool PlayButtonShowsPauseSymbol(const Skin& skin) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 17; ++x)
      if (skin.compositionSurface->PixelAt(120 + x, 100 + y) !=
          skin.highlightSurface->PixelAt(85 + x, y))
        return false;
  return true;
}

}  // namespace lumo::test
