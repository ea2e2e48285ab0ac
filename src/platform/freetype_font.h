#pragma once
// A FreeType face as a RasterFont: hinted grey outlines (a face's embedded
// bitmaps skipped), coverage 0..64. The font takes the face over and
// releases `keep` (what holds the face's bytes and the library) after it.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "platform/glyph_rasterizer.h"

namespace lumo {

std::unique_ptr<RasterFont> MakeFreeTypeFont(FT_Face face, std::string family,
                                             std::shared_ptr<void> keep);

}  // namespace lumo
