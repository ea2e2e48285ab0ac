#pragma once

namespace lumo::test {

// True when the composed window's play button shows the pause symbol of
// the skin's highlight image.
bool PlayButtonShowsPauseSymbol();

}  // namespace lumo::test
