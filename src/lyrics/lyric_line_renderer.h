#pragma once
// Draws the desktop lyric line: one text, horizontally centred in a
// picture LineHeight() rows tall, in blue with a soft white outline (the text
// drawn grey at twelve offsets around its place, then blue on top), every
// pixel's opacity taken from its blue component. The result is
// premultiplied ARGB (0xAARRGGBB), ready for an overlay window.
//
// Fonts: entry 0 has the character height H; entry i >= 1 the same face
// and height narrowed to an average character width of H / 2 - i, made the
// first time a text needs it and kept. Glyphs are rendered once per font
// and kept, so a redraw only blends coverage.
//
// User-interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/glyph_rasterizer.h"

namespace lumo {

class LyricLineRenderer {
 public:
  // `faceUtf8` at character height `height`.
  LyricLineRenderer(std::string faceUtf8, int height);

  // Chooses the first font entry the text fits `width` with (the narrowest,
  // of width 1, when none does) and draws it at `level` (0..255) into
  // `pixels`, resized to width x height and cleared first. Returns the font
  // entry used.
  int Render(const std::u32string& text, int level, int width, int height,
             std::vector<uint32_t>* pixels);

  // The text's width with font entry `index` (made when missing).
  int Measure(const std::u32string& text, int index);
  // The rows a line takes: the face's cell (ascent and descent) and the
  // outline's reach above and below it. The same for every entry, which
  // differ in width only.
  int LineHeight();
  // Font entries made so far.
  int fontCount() const { return static_cast<int>(fonts_.size()); }
  int characterHeight() const { return height_; }

 private:
  struct Font {
    std::unique_ptr<RasterFont> font;
    std::map<char32_t, RasterGlyph> glyphs;
    int ascent = 0;
  };
  Font* FontAt(int index);
  const RasterGlyph* Glyph(Font* font, char32_t c);
  // Columns [first, end) that a pass wrote into.
  struct Columns {
    int first = 0;
    int end = 0;
  };
  void DrawPass(Font* font, const std::u32string& text, int x, int y, uint32_t rgb, int width,
                int height, std::vector<uint32_t>* pixels, Columns* written);

  std::string face_;
  int height_;
  std::vector<std::unique_ptr<Font>> fonts_;
};

// The code points of UTF-16 text (unpaired surrogates become U+FFFD).
std::u32string CodePointsOf(const std::u16string& text);

}  // namespace lumo
