#pragma once
// The face names the window's texts are drawn with, as byte strings in the
// ANSI code page: "Verdana" for Latin characters, and for Chinese ones
// "細明體" in the traditional mode (code page 950), otherwise "黑体" for sizes
// 10, 12 and 14 and "宋体" for the small size 9.
#include <string>

namespace lumo {

constexpr const char kLatinFace[] = "Verdana";

// The Chinese face for a size, in the current ANSI code page.
std::string FrameChineseFace(int size);

}  // namespace lumo
