#pragma once
// The font renderer: draws text in the ANSI code page into the font
// surface with a pair of fonts, a Latin face for single-byte characters and
// a Chinese face for double-byte ones (and for UTF-8 multi-byte
// characters), each with its own size. Glyphs come from the platform's
// rasteriser as coverage masks, are kept in the GlyphCache and blended in
// with DrawGlyphMask, so drawing writes through the GameTool's
// `surfaceMemory` and needs the surface locked.
//
// Up to 32 font pairs live in slots; FontSelect makes one current. Texts
// are byte strings; a maximum byte count and a maximum width are compared
// unsigned, so -1 means no limit. Program-wide state, user-interface
// thread only. Every operation does nothing while no surface is set.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "graphics/surface.h"
#include "platform/glyph_rasterizer.h"

namespace lumo {

struct GameTool;

constexpr int kFontSlotCount = 32;
constexpr int kFaceNameBytes = 31;

struct FontSlot {
  std::string eFace;  // Latin face name (at most 31 bytes)
  int eSize = 0;
  std::string cFace;  // Chinese face name
  int cSize = 0;
  std::unique_ptr<RasterFont> latinFont;
  std::unique_ptr<RasterFont> chineseFont;  // none: the slot is free
  // Chinese font: ascent, cell height, the advance of a wide character
  // and the space width (cMaxWidth / 2).
  int cAscent = 0;
  int cHeight = 0;
  int cMaxWidth = 0;
  int spaceWidth = 0;
  // Latin font: ascent, cell height and the vertical offset that centres
  // its characters on the line: (cell height - eSize) / 2 when positive.
  int eAscent = 0;
  int eHeight = 0;
  int eOffset = 0;
  // Advance of each byte value in the Latin font (127, DEL, stays 0), -1
  // until a text first holds it.
  int eWidths[256] = {};
  // Advances of narrow UTF-8 characters drawn with the Chinese face.
  std::unordered_map<char32_t, int> narrowWidths;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

// The rows a text's glyphs cover, relative to the top of its line box:
// from `top` up to (not including) `bottom`; empty (top == bottom) when
// it draws nothing.
struct InkRows {
  int top = 0;
  int bottom = 0;
};

// The surface texts are drawn on and the GameTool (set up for it, kept
// until FontFree) whose DrawGlyphMask blends them in; null for either
// switches every operation off.
void SetFontSurface(Surface* surface, const GameTool* tool);
// Clears all slots and the glyph cache and makes slot 0 the given pair.
// Face names are bytes in the ANSI code page; null means the default face.
void FontInit(const char* latinFace, int latinSize, const char* chineseFace, int chineseSize);
// Makes the pair with these faces (compared without regard to ASCII case)
// and sizes current, creating it in a free slot (slot 0 when all 32 are in
// use) when there is none. A face passed as null stands for the current
// pair's face; with both null the sizes alone decide.
void FontSelect(const char* latinFace, int latinSize, const char* chineseFace, int chineseSize);
// Draws `text` (up to maxBytes bytes) with (x, y) the top-left corner of
// its line box, adding `spacing` pixels after each single-byte character
// and twice that after each wide one; stops before the first character that
// would start at an advanced width of maxWidth or more.
void DrawTextGlyphs(int x, int y, int spacing, std::string_view text, int maxBytes, uint32_t colour,
                    int maxWidth);
// Limits what DrawTextGlyphs draws to the columns from `left` up to (not
// including) `right`; SetTextColumns(INT32_MIN, INT32_MAX) lifts the limit.
void SetTextColumns(int left, int right);
// Like DrawTextGlyphs without spacing, as the system's own text output
// places it; with a background colour other than -1 each character's cell
// is filled with it first.
void DrawTextGdi(int x, int y, std::string_view text, int maxBytes, uint32_t colour,
                 int64_t background, int maxWidth);
// The width DrawTextGlyphs would advance without spacing or width limit,
// and the Chinese font's cell height.
TextSize MeasureText(std::string_view text, int maxBytes);
// The rows DrawTextGlyphs without spacing or width limit would cover.
InkRows MeasureTextInk(std::string_view text, int maxBytes);
// Releases every font and glyph and forgets the surface.
void FontFree();

// For tests and tools: the current slot's number and contents (null
// before FontInit), and how many glyphs the rasteriser has rendered.
int CurrentFontSlotIndex();
const FontSlot* CurrentFontSlot();
uint64_t GlyphsRasterised();

}  // namespace lumo
