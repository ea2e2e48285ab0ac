#include "graphics/game_tool.h"

#include <algorithm>
#include <array>
#include <memory>

namespace lumo {

namespace {
constexpr int kLevels = 257;
constexpr int kComponents = 64;
}  // namespace

// "24->16": entry k of a channel is the 8-bit component k reduced to the
// channel's width and moved into place; the upper three arrays hold the
// same values shifted left by 16.
struct RgbTo16Table {
  uint32_t red[256], green[256], blue[256];
  uint32_t redHigh[256], greenHigh[256], blueHigh[256];
};

// "Alpha Table": per channel, level L (0..256) and component v (0..63):
// ((L * v + 127) / 255) in place within the pixel. Only 16-bit pixels blend
// through it, so each entry fits 16 bits (half the pages to write at start).
struct AlphaTable {
  uint16_t red[kLevels][kComponents];
  uint16_t green[kLevels][kComponents];
  uint16_t blue[kLevels][kComponents];
};

GameTool::GameTool() = default;
GameTool::~GameTool() = default;

namespace {

void FillTables(GameTool& state) {
  RgbTo16Table& t = *state.rgbTo16;
  for (uint32_t k = 0; k < 256; ++k) {
    auto reduce = [k](const ChannelFormat& c) -> uint32_t {
      return c.bits >= 8 ? (k << (c.bits - 8)) << c.shift : (k >> (8 - c.bits)) << c.shift;
    };
    t.red[k] = reduce(state.red);
    t.green[k] = reduce(state.green);
    t.blue[k] = reduce(state.blue);
    t.redHigh[k] = t.red[k] << 16;
    t.greenHigh[k] = t.green[k] << 16;
    t.blueHigh[k] = t.blue[k] << 16;
  }
  AlphaTable& a = *state.alphaTable;
  for (uint32_t level = 0; level < kLevels; ++level) {
    for (uint32_t v = 0; v < kComponents; ++v) {
      uint32_t scaled = (level * v + 127) / 255;
      a.red[level][v] = static_cast<uint16_t>((scaled << state.red.shift) & state.red.mask);
      a.green[level][v] = static_cast<uint16_t>((scaled << state.green.shift) & state.green.mask);
      // Blue sits in the lowest bits.
      a.blue[level][v] = static_cast<uint16_t>(scaled & state.blue.mask);
    }
  }
}

// The part of a mask at (x, y) that lies inside the clip rectangle, as
// mask columns [col0, col1) and rows [row0, row1). False when nothing is.
bool ClipMask(const GameTool& state, int x, int y, const GlyphMask& mask, int* col0, int* col1,
              int* row0, int* row1) {
  *col0 = std::max(0, state.clipLeft - x);
  *col1 = std::min<int>(mask.width, state.clipRight - x + 1);
  *row0 = std::max(0, state.clipTop - y);
  *row1 = std::min<int>(mask.height, state.clipBottom - y + 1);
  return *col0 < *col1 && *row0 < *row1 && mask.coverage != nullptr &&
         state.surfaceMemory != nullptr;
}

// The 16-bit variants differ only in their channel formats, which the
// tables already hold.
void DrawGlyphMask16(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask) {
  int col0, col1, row0, row1;
  if (!state.alphaTable || !ClipMask(state, x, y, mask, &col0, &col1, &row0, &row1)) return;
  const AlphaTable& a = *state.alphaTable;
  const uint16_t packed = PackRgb16(state, colour);
  const uint32_t colourR = (packed & state.red.mask) >> state.red.shift;
  const uint32_t colourG = (packed & state.green.mask) >> state.green.shift;
  const uint32_t colourB = (packed & state.blue.mask) >> state.blue.shift;
  int lastCoverage = -1;
  uint32_t addR = 0, addG = 0, addB = 0;
  const uint16_t *keepR = a.red[0], *keepG = a.green[0], *keepB = a.blue[0];
  for (int row = row0; row < row1; ++row) {
    const uint8_t* cover = mask.coverage + static_cast<size_t>(row) * mask.width;
    auto* dst = reinterpret_cast<uint16_t*>(state.surfaceMemory + state.rowOffset[y + row]) + x;
    for (int col = col0; col < col1; ++col) {
      const int c = cover[col];
      if (c == 0) continue;
      if (c >= 64) {
        dst[col] = packed;
        continue;
      }
      if (c != lastCoverage) {
        // Colour weighs 4c/255, the old pixel (255 - 4c)/255.
        lastCoverage = c;
        addR = a.red[4 * c][colourR];
        addG = a.green[4 * c][colourG];
        addB = a.blue[4 * c][colourB];
        keepR = a.red[255 - 4 * c];
        keepG = a.green[255 - 4 * c];
        keepB = a.blue[255 - 4 * c];
      }
      const uint32_t old = dst[col];
      dst[col] =
          static_cast<uint16_t>((addR + keepR[(old & state.red.mask) >> state.red.shift]) |
                                (addG + keepG[(old & state.green.mask) >> state.green.shift]) |
                                (addB + keepB[(old & state.blue.mask) >> state.blue.shift]));
    }
  }
}

// 24- and 32-bit pixels: bytes blue, green, red (and a fourth left alone).
void DrawGlyphMaskBytes(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask,
                        int bytesPerPixel) {
  int col0, col1, row0, row1;
  if (!ClipMask(state, x, y, mask, &col0, &col1, &row0, &row1)) return;
  const int paint[3] = {static_cast<int>((colour >> 16) & 0xFF),
                        static_cast<int>((colour >> 8) & 0xFF), static_cast<int>(colour & 0xFF)};
  for (int row = row0; row < row1; ++row) {
    const uint8_t* cover = mask.coverage + static_cast<size_t>(row) * mask.width;
    uint8_t* line = state.surfaceMemory + state.rowOffset[y + row];
    for (int col = col0; col < col1; ++col) {
      const int c = cover[col];
      if (c == 0) continue;
      uint8_t* p = line + static_cast<ptrdiff_t>(x + col) * bytesPerPixel;
      for (int i = 0; i < 3; ++i) {
        // Floor of (colour - pixel) * c / 64: the shift rounds toward -inf.
        p[i] = c >= 64 ? static_cast<uint8_t>(paint[i])
                       : static_cast<uint8_t>(p[i] + (((paint[i] - p[i]) * c) >> 6));
      }
    }
  }
}

bool Is16BitBlitter(const GameTool& state) {
  return state.blitter == GlyphBlitter::k565 || state.blitter == GlyphBlitter::k555;
}

}  // namespace

int GameToolInit(GameTool& state, const Surface* surface) {
  if (surface == nullptr) return 0;
  state.width = surface->width();
  state.height = surface->height();
  state.pitch = surface->pitch();
  state.clipLeft = 0;
  state.clipTop = 0;
  state.clipRight = state.width - 1;
  // Row addresses come from a 1024-entry table: rows beyond it are clipped.
  state.clipBottom = std::min(state.height, kGameToolMaxRows) - 1;
  for (int k = 0; k < kGameToolMaxRows; ++k) state.rowOffset[k] = k * state.pitch;

  const PixelFormat& f = surface->format();
  state.bitCount = f.bitCount;
  if (!state.rgbTo16) state.rgbTo16 = std::make_unique<RgbTo16Table>();
  if (!state.alphaTable) state.alphaTable = std::make_unique<AlphaTable>();
  state.red = AnalyseMask(f.redMask, f.bitCount);
  state.green = AnalyseMask(f.greenMask, f.bitCount);
  state.blue = AnalyseMask(f.blueMask, f.bitCount);
  FillTables(state);

  if (state.red.bits == 5 && state.green.bits == 6 && state.blue.bits == 5) {
    state.blitter = GlyphBlitter::k565;
  } else if (state.red.bits == 5 && state.green.bits == 5 && state.blue.bits == 5) {
    state.blitter = GlyphBlitter::k555;
  } else if (f.bitCount == 32) {
    state.blitter = GlyphBlitter::k32;
  } else if (f.bitCount == 24) {
    state.blitter = GlyphBlitter::k24;
  } else {
    state.blitter = GlyphBlitter::kNone;
  }
  return 1;
}

void GameToolFree(GameTool& state) {
  state.rgbTo16.reset();
  state.alphaTable.reset();
  state.blitter = GlyphBlitter::kNone;
  state.surfaceMemory = nullptr;
}

uint16_t PackRgb16(const GameTool& state, uint32_t colour) {
  if (!state.rgbTo16) return 0;
  const RgbTo16Table& t = *state.rgbTo16;
  return static_cast<uint16_t>(t.red[colour & 0xFF] | t.green[(colour >> 8) & 0xFF] |
                               t.blue[(colour >> 16) & 0xFF]);
}

GlyphBlitter ChosenGlyphBlitter(const GameTool& state) { return state.blitter; }

// Each variant refuses a surface whose pixels are not its size, so that a
// direct call can never write beyond a row.
void DrawGlyphMask565(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask) {
  if (Is16BitBlitter(state)) DrawGlyphMask16(state, x, y, colour, mask);
}

void DrawGlyphMask555(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask) {
  if (Is16BitBlitter(state)) DrawGlyphMask16(state, x, y, colour, mask);
}

void DrawGlyphMask24(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask) {
  if (state.bitCount == 24) DrawGlyphMaskBytes(state, x, y, colour, mask, 3);
}

void DrawGlyphMask32(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask) {
  if (state.bitCount == 32) DrawGlyphMaskBytes(state, x, y, colour, mask, 4);
}

void DrawGlyphMask(const GameTool& state, int x, int y, uint32_t colour, const GlyphMask& mask) {
  switch (state.blitter) {
    case GlyphBlitter::k565:
      DrawGlyphMask565(state, x, y, colour, mask);
      break;
    case GlyphBlitter::k555:
      DrawGlyphMask555(state, x, y, colour, mask);
      break;
    case GlyphBlitter::k24:
      DrawGlyphMask24(state, x, y, colour, mask);
      break;
    case GlyphBlitter::k32:
      DrawGlyphMask32(state, x, y, colour, mask);
      break;
    case GlyphBlitter::kNone:
      break;
  }
}

}  // namespace lumo
