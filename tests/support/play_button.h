#pragma once

#include "graphics/skin.h"

namespace lumo::test {

// True when the composed window's play button shows the pause symbol of
// the skin's highlight image.
bool PlayButtonShowsPauseSymbol(const Skin& skin);

}  // namespace lumo::test
