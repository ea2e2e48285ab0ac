// The Windows build renders no glyphs yet: no face opens, and the texts
// that need one are left out as when no font is installed.
#include "platform/glyph_rasterizer.h"

namespace lumo {

std::unique_ptr<RasterFont> OpenRasterFont(const std::string& familyUtf8, int pixelSize,
                                           int pixelWidth) {
  return nullptr;
}

void UseFontMatchCache(const std::string& path) {}

void SettleFontMatches() {}

FontMatchCounts FontMatchCountsNow() { return {}; }

}  // namespace lumo
