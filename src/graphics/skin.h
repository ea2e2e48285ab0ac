#pragma once
// The skin: two PCX pictures compiled into the program, the surface every
// frame is composed in (the plate stretched to the window's height), and
// the window's outline cut out of it by the transparent key colour, and
// the GameTool that draws glyphs into that surface.
//
//   106 "HighL.pcx" 190 x 20  sprites for buttons and controls -> highlightSurface
//   107 "Plate.pcx" 300 x 84  the window's skin -> compositionSurface, 300 x 220
//
// The composition root (or a tool, a benchmark, a test) owns one Skin and
// hands it to whoever draws. User-interface thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/game_tool.h"
#include "graphics/surface.h"

namespace lumo {

constexpr int kHighlightResource = 106;
constexpr int kPlateResource = 107;

// The window: 300 pixels wide, 220 rows tall with lyrics, `compactHeight`
// rows without.
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 220;
// The band values start-up passes to BuildCompositionSurface.
constexpr int kBandA = 28, kBandB = 63, kBandC = 70, kBandD = 75;
// The transparent colour, 0x00RRGGBB.
constexpr uint32_t kSkinKeyColour = 0xFF00FF;

struct Skin {
  // The staging buffer (MYCOLORBUF): the picture LoadPcxResource decoded,
  // as red, green, blue triples, rows packed; its size.
  std::vector<uint8_t> colorBuffer;
  int imageWidth = 0;
  int imageHeight = 0;
  // The small form's height; BuildCompositionSurface sets it to 120.
  int compactHeight = 0;

  // The surfaces start-up makes from the skin.
  std::unique_ptr<Surface> highlightSurface;
  std::unique_ptr<Surface> compositionSurface;
  // GameTool's description of compositionSurface and its lock address:
  // whoever locks or unlocks the surface sets its `surfaceMemory`.
  GameTool gameTool;
};

// "HighL.pcx" or "Plate.pcx" for the two ids, for messages; "" otherwise.
const char* PcxResourceName(int resourceId);

// Decodes the resource into colorBuffer (with the near-black lift) and
// sets imageWidth and imageHeight; false when the resource is missing or
// not a picture the decoder accepts.
bool LoadPcxResource(Skin& skin, int resourceId);

// A surface of the picture's size in `display` format holding the picture;
// null when the load or the surface fails.
std::unique_ptr<Surface> CreatePcxSurface(Skin& skin, const PixelFormat& display, int resourceId);

// The composition surface: as wide as the plate and `newHeight` tall,
// filled from the plate by five full-width copies (rows half-open):
//   [0, a)             <- [0, a)
//   [a, a + b)         <- [a, a + 1)          (one row repeated)
//   [a + b, b + c)     <- [a + 1, c + 1)
//   [b + c, b + c + d) <- [c, c + 1)          (one row repeated)
//   [b + c + d, newH)  <- [c + 1, plate height)
// On success sets compactHeight to 120 and imageHeight to newHeight and
// releases the plate; on failure returns null and keeps the plate.
std::unique_ptr<Surface> BuildCompositionSurface(Skin& skin, std::unique_ptr<Surface>* plate,
                                                 int newHeight, int a, int b, int c, int d);

// Start-up's skin steps: highlightSurface from 106, the plate from 107 and
// compositionSurface from the plate (220 rows, bands 28, 63, 70, 75). On
// failure returns false and names the picture ("HighL.pcx", "Plate.pcx")
// or "" when the composition surface could not be made.
bool LoadSkinSurfaces(Skin& skin, const PixelFormat& display, const char** failedImage);

// The outline: for each row of the top-left width x height pixels of
// `surface`, one rectangle (x1, y, x2, y + 1) per maximal run of pixels
// that are not `keyColour` (0x00RRGGBB, compared after expanding each
// channel to 8 bits). Rows are visited top to bottom; an empty list means
// an empty outline. Nothing (nullopt) for an absent surface.
std::optional<std::vector<Rect>> RegionFromSurface(const Surface* surface, int width, int height,
                                                   uint32_t keyColour);

}  // namespace lumo
