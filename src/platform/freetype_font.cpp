// FreeType faces rendered as the font renderer wants them, on both
// systems (the faces are found by fontconfig on Linux, by GDI on Windows).
#include "platform/freetype_font.h"

namespace lumo {

namespace {

// Grey, hinted outlines; the Chinese faces' embedded 1-bit bitmaps are
// skipped so that every glyph is anti-aliased.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;

// Rounds FreeType's 26.6 fixed point (64 units to a pixel) to the nearest pixel: 90 gives 1, 96
// gives 2. The shift rounds down, so negative values work too: -230 gives -4.
int Pixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

class FreeTypeFont : public RasterFont {
 public:
  FreeTypeFont(FT_Face face, std::string family, std::shared_ptr<void> keep)
      : keep_(std::move(keep)), face_(face), family_(std::move(family)) {}
  // The face goes before what holds its bytes.
  ~FreeTypeFont() override { FT_Done_Face(face_); }
  // A copy would pass the same face to FT_Done_Face twice.
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  std::string FamilyName() const override { return family_; }

  RasterFontMetrics Metrics() const override {
    const FT_Size_Metrics& m = face_->size->metrics;
    RasterFontMetrics metrics;
    metrics.ascent = Pixels(m.ascender);
    // The descender is negative below the baseline, so subtracting it adds the descent: 14 - (-4)
    // = 18.
    metrics.cellHeight = Pixels(m.ascender) - Pixels(m.descender);
    metrics.maxCharWidth = Pixels(m.max_advance);
    return metrics;
  }

  bool HasGlyph(char32_t codePoint) override { return FT_Get_Char_Index(face_, codePoint) != 0; }

  int Advance(char32_t codePoint) override {
    FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    // Loaded with the same flags as in Render, so the hinted advance equals the cellIncX found
    // there.
    if (index == 0 || FT_Load_Glyph(face_, index, kLoadFlags) != 0) return 0;
    return Pixels(face_->glyph->advance.x);
  }

  bool Render(char32_t codePoint, RasterGlyph* glyph) override {
    FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    if (index == 0 || FT_Load_Glyph(face_, index, kLoadFlags) != 0) return false;
    // The face has one slot, overwritten by the next load, so the results are copied out below.
    FT_GlyphSlot slot = face_->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // An empty bitmap passes whatever its pixel mode, so a space still succeeds with its advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return false;
    glyph->blackBoxWidth = static_cast<int>(bitmap.width);
    glyph->blackBoxHeight = static_cast<int>(bitmap.rows);
    glyph->originX = slot->bitmap_left;
    glyph->originY = slot->bitmap_top;
    glyph->cellIncX = Pixels(slot->advance.x);
    glyph->cellIncY = Pixels(slot->advance.y);
    // Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8.
    glyph->pitch = (glyph->blackBoxWidth + 3) & ~3;
    // The zero fill also clears the padding at each row's end, which the loop never writes.
    glyph->coverage.assign(static_cast<size_t>(glyph->pitch) * glyph->blackBoxHeight, 0);
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int y = 0; y < glyph->blackBoxHeight; ++y) {
      // Source rows step by FreeType's own signed pitch, which can differ from the glyph's.
      const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      uint8_t* dst = glyph->coverage.data() + static_cast<size_t>(y) * glyph->pitch;
      for (int x = 0; x < glyph->blackBoxWidth; ++x) {
        // Scales to 0..64, rounding to nearest: with grays 255, 128 gives 32 and 255 gives 64.
        dst[x] = static_cast<uint8_t>((src[x] * 64 + grays / 2) / grays);
      }
    }
    return true;
  }

 private:
  // Members are destroyed after the destructor's body, so this outlasts FT_Done_Face.
  std::shared_ptr<void> keep_;
  FT_Face face_;
  std::string family_;
};

}  // namespace

std::unique_ptr<RasterFont> MakeFreeTypeFont(FT_Face face, std::string family,
                                             std::shared_ptr<void> keep) {
  return std::make_unique<FreeTypeFont>(face, std::move(family), std::move(keep));
}

}  // namespace lumo
