// GameTool's pixel work: packing colours, the glyph blitters of each pixel
// format, and clipping.
#include "graphics/game_tool.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumo {
namespace {

// A surface of one format with GameTool set up on it and locked.
class Target {
 public:
  // The tool is set up on the surface first, and then gets the locked memory by hand: the blitters
  // write through surfaceMemory and draw nothing while it is null.
  Target(int w, int h, const PixelFormat& format) : surface_(Surface::Create(w, h, format)) {
    GameToolInit(tool_, surface_.get());
    tool_.surfaceMemory = surface_->Lock();
  }
  // Undoes the constructor in reverse. The pointer is cleared before Unlock, so the tool never
  // holds memory of a surface that is no longer locked.
  ~Target() {
    tool_.surfaceMemory = nullptr;
    surface_->Unlock();
    GameToolFree(tool_);
  }
  Surface& surface() { return *surface_; }
  GameTool& tool() { return tool_; }

 private:
  std::unique_ptr<Surface> surface_;
  GameTool tool_;
};

// Draws a 1 x 1 mask whose single cell is the coverage argument itself. The mask points at that
// local, so it must not outlive the call.
void DrawOne(Target& t, int x, int y, uint32_t colour, uint8_t coverage) {
  GlyphMask mask{1, 1, &coverage};
  DrawGlyphMask(t.tool(), x, y, colour, mask);
}

// Colours hold red in the low byte and blue in the third. 0x6D5C42 has red 0x42, green 0x5C and
// blue 0x6D, which 565 cuts to 8, 23 and 13, packed as 0x42ED.
TEST(GameToolTest, PackRgb16PutsEachChannelInPlace) {
  struct Case {
    PixelFormat format;
    uint32_t colour;
    uint16_t pixel;
  } cases[] = {
      {kFormat565, 0x0000FF, 0xF800},
      {kFormat555, 0x0000FF, 0x7C00},
      {kFormat565, 0x00FF00, 0x07E0},
      {kFormat555, 0x00FF00, 0x03E0},
      {kFormat565, 0xFF0000, 0x001F},
      {kFormat565, 0xFFFFFF, 0xFFFF},
      {kFormat565, 0x6D5C42, (0x42 >> 3) << 11 | (0x5C >> 2) << 5 | (0x6D >> 3)},
  };
  for (const Case& c : cases) {
    Target t(4, 4, c.format);
    EXPECT_EQ(PackRgb16(t.tool(), c.colour), c.pixel) << std::hex << c.colour;
  }
}

// The choice follows the channel masks as well as the bit count: the last case is 16 bits deep but
// has 4-bit channels, so neither 16-bit blitter fits.
TEST(GameToolTest, ChoosesTheBlitterOfTheFormat) {
  struct Case {
    PixelFormat format;
    GlyphBlitter blitter;
  } cases[] = {
      {kFormat565, GlyphBlitter::k565},
      {kFormat555, GlyphBlitter::k555},
      {kFormat24, GlyphBlitter::k24},
      {kFormat32, GlyphBlitter::k32},
      {{16, 0xF00, 0xF0, 0xF}, GlyphBlitter::kNone},
  };
  for (const Case& c : cases) {
    Target t(4, 4, c.format);
    EXPECT_EQ(ChosenGlyphBlitter(t.tool()), c.blitter);
  }
  GameTool tool;
  EXPECT_EQ(GameToolInit(tool, nullptr), 0);
}

// Coverage runs from 0 to 64, and the half-covered results are rounded to nearest. White over
// black at 32 gives 31 * 128 / 255 = 15.6, so 16, and 63 * 128 / 255 = 31.6, so 32. Black over
// white leaves 15.4 and 31.4, so 15 and 31.
TEST(GameToolTest, SixteenBitCoverageMixesThroughTheAlphaTable) {
  struct Case {
    PixelFormat format;
    uint32_t colour;
    uint16_t before;
    uint8_t coverage;
    uint16_t after;
  } cases[] = {
      {kFormat565, 0xFFFFFF, 0x1234, 0, 0x1234},                    // nothing covered
      {kFormat565, 0x00FFFF, 0x0000, 64, 0xFFE0},                   // full: the packed colour
      {kFormat565, 0x00FFFF, 0x0000, 200, 0xFFE0},                  // above 64 is full too
      {kFormat565, 0xFFFFFF, 0x0000, 32, 16 << 11 | 32 << 5 | 16},  // 128/255 of each maximum
      {kFormat555, 0xFFFFFF, 0x0000, 32, 16 << 10 | 16 << 5 | 16},
      {kFormat565, 0x000000, 0xFFFF, 32, 15 << 11 | 31 << 5 | 15},  // black over white
  };
  for (const Case& c : cases) {
    Target t(4, 4, c.format);
    // Target keeps the surface locked, and Fill refuses a locked surface, so the background is set
    // by SetPixel.
    t.surface().SetPixel(1, 1, c.before);
    DrawOne(t, 1, 1, c.colour, c.coverage);
    EXPECT_EQ(t.surface().PixelAt(1, 1), c.after) << "coverage " << int(c.coverage);
    EXPECT_EQ(t.surface().PixelAt(0, 0), 0u);
  }
}

TEST(GameToolTest, ByteFormatsMixByFloorAndKeepTheFourthByte) {
  {
    Target t(4, 4, kFormat32);
    t.surface().SetPixel(2, 1, 0xAB000000);
    DrawOne(t, 2, 1, 0x0000FF, 32);  // red at half coverage over black
    const uint8_t* p = t.surface().Row(1) + 2 * 4;
    // Bytes lie as blue, green, red, fourth. Red is 255 * 32 / 64 = 127.5, floored to 127, and
    // 0xAB must survive.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 0, 127, 0xAB}));
  }
  {
    Target t(4, 4, kFormat24);
    t.surface().SetPixel(0, 0, 0xFFFFFF);
    DrawOne(t, 0, 0, 0x000000, 32);  // black over white: 255 + floor(-127.5)
    const uint8_t* p = t.surface().Row(0);
    // The change of -127.5 floors to -128, leaving 127. The fourth byte read is the next pixel's
    // blue, still 0, so the write ended after three bytes.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{127, 127, 127, 0}));
  }
}

// A 4 x 4 checker mask drawn at every kind of position on a 7 x 6 surface:
// exactly the covered cells that fall inside are painted, and nothing is
// written outside the surface's rows.
TEST(GameToolTest, ClipsAtEveryEdge) {
  std::vector<uint8_t> cells(16);
  for (int i = 0; i < 16; ++i) cells[i] = (i / 4 + i % 4) % 2 == 0 ? 64 : 0;
  GlyphMask mask{4, 4, cells.data()};
  // One position wholly inside, then one over each edge, two over corners, four that just miss (x
  // -4 is the mask's width, x 7 the surface's) and one far away.
  const int positions[][2] = {{2, 1}, {-2, 1}, {5, 1}, {2, -2}, {2, 4}, {-2, -2},
                              {5, 4}, {-4, 0}, {7, 0}, {0, -4}, {0, 6}, {-100, -100}};
  for (auto [x, y] : positions) {
    Target t(7, 6, kFormat565);
    // Seven 16-bit pixels take 14 bytes and the row is padded to 16. Row 0's two spare bytes,
    // taken before drawing, are compared with those of each row afterwards.
    const std::vector<uint8_t> padding(t.surface().Row(0) + 14, t.surface().Row(0) + 16);
    DrawGlyphMask(t.tool(), x, y, 0xFFFFFF, mask);
    for (int py = 0; py < 6; ++py) {
      for (int px = 0; px < 7; ++px) {
        // The surface pixel in the mask's own coordinates; outside 0 to 3 it lies beyond the mask
        // and must stay black.
        int mx = px - x, my = py - y;
        bool covered = mx >= 0 && mx < 4 && my >= 0 && my < 4 && cells[my * 4 + mx] != 0;
        EXPECT_EQ(t.surface().PixelAt(px, py), covered ? 0xFFFFu : 0u)
            << "mask at " << x << "," << y << " pixel " << px << "," << py;
      }
      const uint8_t* row = t.surface().Row(py);
      EXPECT_EQ(std::vector<uint8_t>(row + 14, row + 16), padding);
    }
  }
}

TEST(GameToolTest, DrawsNothingWithoutLockedMemoryOrAMatchingVariant) {
  Target t(4, 4, kFormat565);
  uint8_t* memory = t.tool().surfaceMemory;
  t.tool().surfaceMemory = nullptr;
  DrawOne(t, 1, 1, 0xFFFFFF, 64);
  EXPECT_EQ(t.surface().PixelAt(1, 1), 0u);
  t.tool().surfaceMemory = memory;
  uint8_t full = 64;
  DrawGlyphMask32(t.tool(), 1, 1, 0xFFFFFF, {1, 1, &full});  // a 16-bit surface: refused
  DrawGlyphMask24(t.tool(), 1, 1, 0xFFFFFF, {1, 1, &full});
  EXPECT_EQ(t.surface().PixelAt(1, 1), 0u);
  // The matching variant paints with the same arguments, so the refusals above came from the
  // format and not from the restored pointer.
  DrawGlyphMask565(t.tool(), 1, 1, 0xFFFFFF, {1, 1, &full});
  EXPECT_EQ(t.surface().PixelAt(1, 1), 0xFFFFu);
}

TEST(SurfaceTest, CopiesRefuseLockedSurfacesAndReadBackExpandsToFullRange) {
  auto a = Surface::Create(4, 4, kFormat565);
  auto b = Surface::Create(4, 4, kFormat565);
  b->Fill({0, 0, 4, 4}, 0xF81F);
  // The 5-bit maximum 31 must read back as 255; a plain shift by 3 would give 248.
  EXPECT_EQ(b->ColourAt(3, 3), (Rgb{255, 0, 255}));
  ASSERT_NE(a->Lock(), nullptr);
  EXPECT_EQ(a->Lock(), nullptr);  // a second lock fails
  EXPECT_FALSE(a->Blt({0, 0, 4, 4}, *b, {0, 0, 4, 4}));
  EXPECT_FALSE(a->Fill({0, 0, 1, 1}, 1));
  a->Unlock();
  EXPECT_FALSE(a->Blt({0, 0, 5, 4}, *b, {0, 0, 4, 4}));  // outside the surface
  // The same copy that failed under the lock now succeeds, so the lock was what stopped it.
  EXPECT_TRUE(a->Blt({0, 0, 4, 4}, *b, {0, 0, 4, 4}));
  EXPECT_EQ(a->PixelAt(2, 2), 0xF81Fu);
  auto wide = Surface::Create(4, 4, kFormat32);
  EXPECT_FALSE(wide->Blt({0, 0, 4, 4}, *b, {0, 0, 4, 4}));  // formats differ
  EXPECT_EQ(Surface::Create(0, 4, kFormat565), nullptr);
}

}  // namespace
}  // namespace lumo
