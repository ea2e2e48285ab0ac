/*
 * Picks the Chinese face by text mode first, then by size.
 */
#include "graphics/frame_fonts.h"

#include "platform/code_page.h"
#include "platform/shown_text.h"

namespace lumo {

std::string FrameChineseFace(int size) {
  if (AnsiCodePage() == kCodePageBig5 || TraditionalShown()) return Utf8ToAnsi("細明體");
  // Every size except 9 gets "黑体".
  return Utf8ToAnsi(size == 9 ? "宋体" : "黑体");
}

}  // namespace lumo
