#pragma once
// GameTool: direct pixel work in the locked memory of the composition
// surface. GameToolInit analyses the surface's pixel format once and fills
// two lookup tables: "24->16" (8-bit components to channel bits) and the
// "Alpha Table" (a 6-bit component scaled by level/255, rounded, already in
// place). PackRgb16 turns a colour into a 16-bit pixel; DrawGlyphMask blends
// an anti-aliased coverage mask into the surface with the variant chosen for
// its format.
//
// The state is a GameTool object: the player's is a member of its Skin,
// beside the composition surface it describes; a tool, a benchmark or a
// test makes its own. User-interface thread only. GameTool never locks the
// surface: the frame code keeps it locked between its copies and stores
// the lock's address in the object's `surfaceMemory` (null while
// unlocked). DrawGlyphMask draws nothing while `surfaceMemory` is null.
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/surface.h"

namespace lumo {

// A coverage mask: `width` bytes per row (glyph rows padded to 4 bytes),
// `height` rows, top row first. Each byte is 0 (not covered), 1..63 (partly
// covered, in 64ths) or 64 and above (fully covered).
struct GlyphMask {
  uint16_t width = 0;
  uint16_t height = 0;
  const uint8_t* coverage = nullptr;
};

// The variant GameToolInit chose for the surface's format.
enum class GlyphBlitter { kNone, k565, k555, k24, k32 };

// Row addresses come from a table of this many rows: rows beyond it are
// clipped.
inline constexpr int kGameToolMaxRows = 1024;

// The lookup tables, defined with the code that fills them.
struct RgbTo16Table;
struct AlphaTable;

struct GameTool {
  GameTool();
  ~GameTool();
  GameTool(const GameTool&) = delete;
  GameTool& operator=(const GameTool&) = delete;

  // Address of the first byte of the composition surface while it is
  // locked; null while it is not. Set by whoever locks the surface.
  uint8_t* surfaceMemory = nullptr;

  // The rest is GameToolInit's description of the surface.
  int width = 0, height = 0, pitch = 0, bitCount = 0;
  int clipLeft = 0, clipTop = 0, clipRight = -1, clipBottom = -1;
  ChannelFormat red, green, blue;
  std::array<int32_t, kGameToolMaxRows> rowOffset{};
  std::unique_ptr<RgbTo16Table> rgbTo16;
  std::unique_ptr<AlphaTable> alphaTable;
  GlyphBlitter blitter = GlyphBlitter::kNone;
};

// 1 on success, 0 when `surface` is null (its pixel format cannot be read).
// A second call rebuilds the description and the tables in place.
int GameToolInit(GameTool& tool, const Surface* surface);
// Frees the tables and forgets `surfaceMemory`.
void GameToolFree(GameTool& tool);

// The 16-bit pixel of a colour 0x00BBGGRR (red in the lowest byte) for the
// surface GameToolInit analysed; 0 before GameToolInit.
uint16_t PackRgb16(const GameTool& tool, uint32_t colour);

// Blends `mask` in `colour` (0x00BBGGRR) with its top-left corner at (x, y),
// clipped to the surface, through the variant chosen for the surface's
// format; nothing for other formats or while `surfaceMemory` is null.
void DrawGlyphMask(const GameTool& tool, int x, int y, uint32_t colour, const GlyphMask& mask);

// The four variants; DrawGlyphMask calls the one GameToolInit chose.
void DrawGlyphMask565(const GameTool& tool, int x, int y, uint32_t colour, const GlyphMask& mask);
void DrawGlyphMask555(const GameTool& tool, int x, int y, uint32_t colour, const GlyphMask& mask);
void DrawGlyphMask24(const GameTool& tool, int x, int y, uint32_t colour, const GlyphMask& mask);
void DrawGlyphMask32(const GameTool& tool, int x, int y, uint32_t colour, const GlyphMask& mask);

// The variant GameToolInit chose, for callers that want to know.
GlyphBlitter ChosenGlyphBlitter(const GameTool& tool);

}  // namespace lumo
