#pragma once
// The glyph rasteriser: finds a font by face name (Windows face names such
// as "Verdana", "黑体", "宋体", "細明體", "微軟正黑體" are mapped to packaged
// fonts by alias rules the program loads itself) and renders characters as
// anti-aliased coverage masks for the font renderer.
//
// A RasterFont is used from one thread at a time (the user-interface thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumo {

struct RasterFontMetrics {
  int ascent = 0;        // pixels from the top of the cell to the baseline
  int cellHeight = 0;    // ascent + descent
  int maxCharWidth = 0;  // the face's widest advance, in pixels
};

// One rendered glyph. `coverage` holds blackBoxHeight rows of `pitch`
// bytes (blackBoxWidth rounded up to a multiple of 4), values 0 (none) to
// 64 (full). The origin is the top-left corner of the black box relative to
// the pen: originX to the right, originY upward from the baseline.
struct RasterGlyph {
  int blackBoxWidth = 0;
  int blackBoxHeight = 0;
  int originX = 0;
  int originY = 0;
  int cellIncX = 0;  // advance, pixels
  int cellIncY = 0;
  int pitch = 0;
  std::vector<uint8_t> coverage;
};

class RasterFont {
 public:
  virtual ~RasterFont() = default;

  // The family the face name resolved to (e.g. "DejaVu Sans").
  virtual std::string FamilyName() const = 0;
  virtual RasterFontMetrics Metrics() const = 0;
  // True when the face has a glyph of its own for the code point.
  virtual bool HasGlyph(char32_t codePoint) = 0;
  // Advance width in whole pixels (0 when the face has no such glyph).
  virtual int Advance(char32_t codePoint) = 0;
  // Renders the code point; false when the face has no glyph for it or it
  // cannot be rendered. A glyph with nothing to draw (a space) gives true
  // and an empty coverage.
  virtual bool Render(char32_t codePoint, RasterGlyph* glyph) = 0;
};

// Opens the face that best matches `familyUtf8` at a character height
// (em size) of `pixelSize` pixels; null when no font can be loaded at all.
// A `pixelWidth` above 0 narrows (or widens) the em horizontally to that
// many pixels.
std::unique_ptr<RasterFont> OpenRasterFont(const std::string& familyUtf8, int pixelSize,
                                           int pixelWidth = 0);

// Remembered matches (font_match_cache.h). UseFontMatchCache reads the
// record kept at `path` (empty: none), before any face is opened: while it
// holds, OpenRasterFont opens a face name it remembers at once, without
// reading the font configuration. SettleFontMatches then reads the
// configuration (the toolkit's texts rely on its aliases too), makes this
// run's matches afresh and keeps them at the path when anything changed.
// A face opened from a record that no longer holds in a way the record
// could not see is corrected there for the next start.
void UseFontMatchCache(const std::string& path);
void SettleFontMatches();

// How many faces were opened from remembered matches and how many by
// matching.
struct FontMatchCounts {
  int remembered = 0;
  int matched = 0;
};
FontMatchCounts FontMatchCountsNow();

}  // namespace lumo
