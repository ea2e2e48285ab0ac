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
// and kept.
//
// A line fades in through several levels. Its thirteen passes are laid out
// once per text (the coverages each inked pixel gets, in drawing order);
// each level then only blends those, with the same arithmetic a pass-by-pass
// drawing at that level does, so every level's picture is the same to the
// bit. The picture is kept between drawings and only what changed is
// rewritten.
//
// User-interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/glyph_rasterizer.h"
#include "platform/overlay_window.h"

namespace lumo {

class LyricLineRenderer {
 public:
  // `faceUtf8` at character height `height`.
  LyricLineRenderer(std::string faceUtf8, int height);

  // Chooses the first font entry the text fits `width` with (the narrowest,
  // of width 1, when none does) and draws it at `level` (0..255) into the
  // picture, width x height (all clear when its size changes). With `sung`
  // (0 or more) the text's first `sung` characters (a fraction counts part
  // of the next one) are drawn in the highlight colour instead of blue; a
  // change of it alone redraws the columns the fill moved over. Returns the
  // font entry used; changed() tells what this drawing changed.
  int Render(const std::u32string& text, int level, int width, int height, double sung = -1);
  // The picture: width x height values, rows top to bottom.
  const std::vector<uint32_t>& picture() const { return picture_; }
  // The part of the picture the last Render changed (empty: none).
  OverlayRect changed() const { return changed_; }
  // The picture's height as last drawn.
  int LineHeightDrawn() const { return pictureHeight_; }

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
  // A text laid out for a picture size: for every pixel that any pass
  // inks, the coverages it gets in drawing order (from the last full one
  // on, which covers whatever was before it).
  struct Layout {
    std::u32string text;
    int width = -1;
    int height = -1;
    int fontIndex = 0;
    OverlayRect ink;               // the inked pixels' bounds
    std::vector<uint32_t> pixels;  // picture offsets, ascending
    std::vector<uint32_t> ends;    // the end of each pixel's coverages in `steps`
    std::vector<uint8_t> steps;    // coverage 1..64; kTextStep set for the blue pass
    std::vector<int> pens;         // the pen's column before each character and after the last
  };
  Font* FontAt(int index);
  const RasterGlyph* Glyph(Font* font, char32_t c);
  int FitFont(const std::u32string& text, int width, int* textWidth);
  void Lay(const std::u32string& text, int width, int height);
  // Lay's two ways to the steps of the pixels in `box`; the first gives
  // up (false) when glyphs overlap.
  bool GatherSteps(const OverlayRect& box);
  void ScatterSteps(const OverlayRect& box);
  // Keeps a pixel's steps from its last full one on.
  void KeepSteps(int row, int col, const uint8_t* steps, int count);
  // A glyph of the laid-out text and the top left of its black box in the
  // blue pass.
  struct PlacedGlyph {
    const RasterGlyph* glyph;
    int left;
    int top;
  };
  // Calls visit(first, coverage, count) for each glyph row of the placed
  // glyphs moved by (dx, dy), cut to `box`: `count` coverages (0..64) for
  // the pixels from `first` on (pixels count rows of the box from its top
  // left).
  template <typename Visit>
  void ForEachCoverage(int dx, int dy, const OverlayRect& box, Visit visit);
  // Blends the pixels of the columns from `fromCol` up to `toCol`; those
  // left of `fill` in the sung colour.
  void Blend(int level, int fill, int fromCol, int toCol);
  // The column the fill reaches after `sung` characters (-1: no fill).
  int FillColumn(double sung) const;

  std::string face_;
  int height_;
  std::vector<std::unique_ptr<Font>> fonts_;
  Layout layout_;
  // Lay's scratch: the glyphs, a count per pixel of the box, the steps,
  // the blue pass's coverage.
  std::vector<PlacedGlyph> placed_;
  std::vector<uint32_t> counts_;
  std::vector<uint8_t> stepScratch_;
  std::vector<uint8_t> plane_;
  std::vector<uint32_t> picture_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int drawnLevel_ = 0;  // the level layout_'s pixels show (0: none drawn)
  int drawnFill_ = -1;  // the fill column they show
  OverlayRect changed_;
};

// The code points of UTF-16 text (unpaired surrogates become U+FFFD).
std::u32string CodePointsOf(const std::u16string& text);

}  // namespace lumo
