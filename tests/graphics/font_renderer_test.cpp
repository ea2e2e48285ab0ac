// The font renderer over the real rasteriser and the packaged fonts: what
// is drawn, where the pen goes, the limits, the cache and the slots.
#include "graphics/font_renderer.h"

#include <gtest/gtest.h>

#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "platform/code_page.h"
#include "platform/glyph_rasterizer.h"

namespace lumo {
namespace {

const std::string kZhong = "\xD6\xD0";  // 中 in GBK
const std::string kGuo = "\xB9\xFA";    // 国
const std::string kLong = "\xC1\xFA";   // 龙

class FontRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAnsiCodePage(kCodePageGbk);
    surface_ = Surface::Create(300, 40, kFormat565);
    GameToolInit(surface_.get());
    SetFontSurface(surface_.get());
    FontInit(kLatinFace, 10, FrameChineseFace(10).c_str(), 10);
    surfaceMemory = surface_->Lock();
  }
  void TearDown() override {
    surfaceMemory = nullptr;
    surface_->Unlock();
    FontFree();
    GameToolFree();
    SetAnsiCodePage(0);
  }
  // The whole surface's pixels, and clearing them.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> p;
    for (int y = 0; y < surface_->height(); ++y)
      for (int x = 0; x < surface_->width(); ++x) p.push_back(surface_->PixelAt(x, y));
    return p;
  }
  void Clear() {
    for (int y = 0; y < surface_->height(); ++y)
      for (int x = 0; x < surface_->width(); ++x) surface_->SetPixel(x, y, 0);
  }
  // What drawing `text` with the arguments paints, from a clear surface.
  std::vector<uint32_t> Drawn(int x, int spacing, const std::string& text, int maxBytes = -1,
                              int maxWidth = -1) {
    Clear();
    DrawTextGlyphs(x, 4, spacing, text, maxBytes, 0xFFFFFF, maxWidth);
    return Pixels();
  }
  bool Blank(const std::vector<uint32_t>& pixels) const {
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; });
  }
  const FontSlot& Slot() const { return *CurrentFontSlot(); }

  std::unique_ptr<Surface> surface_;
};

TEST_F(FontRendererTest, SpacesDrawNothingAndAdvanceBySpaceWidthPlusSpacing) {
  EXPECT_TRUE(Blank(Drawn(10, 3, "     ")));
  EXPECT_EQ(Slot().spaceWidth, Slot().cMaxWidth / 2);
  EXPECT_EQ(MeasureText("   ", -1).width, 3 * Slot().spaceWidth);
  // "   a" with spacing 3 puts the a where three spaces and their spacing end.
  EXPECT_EQ(Drawn(10, 3, "   a"), Drawn(10 + 3 * (Slot().spaceWidth + 3), 0, "a"));
  EXPECT_FALSE(Blank(Drawn(10, 0, "a")));
}

TEST_F(FontRendererTest, StopsBeforeTheFirstCharacterStartingAtTheMaximumWidth) {
  const std::string text(40, 'W');
  const int w = MeasureText("W", -1).width;
  ASSERT_GT(w, 0);
  const size_t started = static_cast<size_t>((100 + w - 1) / w);  // starts below 100
  auto limited = Drawn(0, 0, text, -1, 100);
  EXPECT_EQ(limited, Drawn(0, 0, text.substr(0, started)));
  EXPECT_NE(limited, Drawn(0, 0, text.substr(0, started - 1)));
  // The last character drawn is whole even where it ends beyond 100.
  EXPECT_GT(static_cast<int>(started) * w, 100 - 1);
}

TEST_F(FontRendererTest, AByteLimitInsideADoubleByteCharacterStillDrawsIt) {
  const std::string text = "a" + kZhong + "b";
  EXPECT_EQ(Drawn(5, 0, text, 2), Drawn(5, 0, "a" + kZhong));
  EXPECT_NE(Drawn(5, 0, text, 1), Drawn(5, 0, "a" + kZhong));
  EXPECT_EQ(MeasureText(text, 2).width, MeasureText("a", -1).width + Slot().cMaxWidth);
}

TEST_F(FontRendererTest, RendersACharacterThroughTheRasteriserOnce) {
  const uint64_t before = GlyphsRasterised();
  auto first = Drawn(0, 0, kLong);
  EXPECT_EQ(GlyphsRasterised(), before + 1);
  auto second = Drawn(0, 0, kLong + kLong);
  EXPECT_EQ(GlyphsRasterised(), before + 1);
  EXPECT_FALSE(Blank(first));
  EXPECT_NE(first, second);
}

TEST_F(FontRendererTest, FaceNamesDifferingInAsciiCaseFindTheSameSlot) {
  const std::string hei = FrameChineseFace(12);
  FontSelect("VERDANA", 12, hei.c_str(), 12);
  const int slot = CurrentFontSlotIndex();
  EXPECT_NE(slot, 0);
  FontSelect(kLatinFace, 10, FrameChineseFace(10).c_str(), 10);
  EXPECT_EQ(CurrentFontSlotIndex(), 0);
  FontSelect("verdana", 12, hei.c_str(), 12);
  EXPECT_EQ(CurrentFontSlotIndex(), slot);
  FontSelect("Verdana", 14, hei.c_str(), 12);  // another size: another slot
  EXPECT_NE(CurrentFontSlotIndex(), slot);
  FontSelect(nullptr, 12, nullptr, 12);  // sizes alone
  EXPECT_EQ(CurrentFontSlotIndex(), slot);
}

TEST_F(FontRendererTest, MeasuresLatinByWidthsAndDoubleByteByMaxWidth) {
  const TextSize size = MeasureText("ab" + kZhong, -1);
  EXPECT_EQ(size.width, MeasureText("a", -1).width + MeasureText("b", -1).width + Slot().cMaxWidth);
  EXPECT_EQ(size.height, Slot().cHeight);
  // The wide width is the ideographs' own advance, one em at these sizes.
  EXPECT_EQ(Slot().cMaxWidth, 10);
}

TEST_F(FontRendererTest, SpacingCountsTwiceAfterADoubleByteCharacter) {
  auto spaced = Drawn(0, 2, "a" + kZhong + "b");
  Clear();
  const int zhongX = MeasureText("a", -1).width + 2;
  const int bX = zhongX + Slot().cMaxWidth + 2 * 2;
  DrawTextGlyphs(0, 4, 0, "a", -1, 0xFFFFFF, -1);
  DrawTextGlyphs(zhongX, 4, 0, kZhong, -1, 0xFFFFFF, -1);
  DrawTextGlyphs(bX, 4, 0, "b", -1, 0xFFFFFF, -1);
  EXPECT_EQ(spaced, Pixels());
}

TEST_F(FontRendererTest, ChineseAndLatinGlyphsComeFromTheirOwnFaces) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {{"Verdana", "DejaVu Sans"},
               {"黑体", "WenQuanYi Zen Hei"},
               {"微軟正黑體", "WenQuanYi Zen Hei"},
               {"宋体", "AR PL UMing CN"},
               {"細明體", "AR PL UMing TW"}};
  for (const Case& c : cases) {
    auto font = OpenRasterFont(c.face, 12);
    ASSERT_NE(font, nullptr) << c.face;
    EXPECT_EQ(font->FamilyName(), c.family) << c.face;
  }
  // Two different characters give two different masks (a missing glyph
  // would give the same box twice).
  auto zhong = Drawn(0, 0, kZhong), guo = Drawn(0, 0, kGuo);
  EXPECT_FALSE(Blank(zhong));
  EXPECT_NE(zhong, guo);
  auto latin = OpenRasterFont("Verdana", 12);
  EXPECT_TRUE(latin->HasGlyph(U'a'));
  EXPECT_FALSE(latin->HasGlyph(U'中'));
  auto hei = OpenRasterFont("黑体", 12);
  RasterGlyph glyph;
  ASSERT_TRUE(hei->Render(U'中', &glyph));
  // 中: the vertical stroke runs through the middle of the black box.
  const int middleRow = glyph.blackBoxHeight / 2;
  int covered = 0;
  for (int x = 0; x < glyph.blackBoxWidth; ++x)
    covered += glyph.coverage[middleRow * glyph.pitch + x] > 32;
  EXPECT_GT(covered, 0);
  EXPECT_EQ(glyph.pitch % 4, 0);
  for (uint8_t c : glyph.coverage) ASSERT_LE(c, 64);
}

TEST_F(FontRendererTest, ACharacterTheCodePageLacksShowsTheWhiteSquare) {
  // AA A1 is a user-defined GBK code with no Unicode character here; A1 F5
  // is the white square itself.
  EXPECT_EQ(Drawn(0, 0, "\xAA\xA1"), Drawn(0, 0, "\xA1\xF5"));
}

TEST_F(FontRendererTest, OpaqueSystemTextFillsTheCell) {
  Clear();
  DrawTextGdi(20, 10, "a", -1, 0xFFFFFF, 0x0000FF, -1);
  EXPECT_EQ(surface_->PixelAt(20, 10 - Slot().eOffset), 0xF800u);  // red background
  // Without a background it places glyphs as DrawTextGlyphs does.
  Clear();
  DrawTextGdi(20, 4, "a" + kZhong + "b", -1, 0xFFFFFF, -1, -1);
  EXPECT_EQ(Pixels(), Drawn(20, 0, "a" + kZhong + "b"));
}

// The ink rows are exactly the rows drawing paints, for Latin, Chinese and
// mixed texts; a text of spaces has none.
TEST_F(FontRendererTest, InkRowsAreTheRowsDrawingPaints) {
  for (const std::string& text :
       {std::string("ax"), std::string("gJ"), kZhong + kGuo, "Ag" + kLong, std::string("   ")}) {
    const std::vector<uint32_t> pixels = Drawn(10, 0, text);
    int top = -1, bottom = -1;
    for (int y = 0; y < surface_->height(); ++y) {
      for (int x = 0; x < surface_->width(); ++x) {
        if (pixels[y * surface_->width() + x] == 0) continue;
        if (top < 0) top = y;
        bottom = y + 1;
      }
    }
    const InkRows ink = MeasureTextInk(text, -1);
    if (top < 0) {
      EXPECT_EQ(ink.top, ink.bottom) << text;
      continue;
    }
    EXPECT_EQ(4 + ink.top, top) << text;  // Drawn draws at y 4
    EXPECT_EQ(4 + ink.bottom, bottom) << text;
  }
}

TEST_F(FontRendererTest, Utf8CharactersUseTheChineseFace) {
  SetAnsiCodePage(kCodePageUtf8);
  FontSelect(kLatinFace, 12, "黑体", 12);
  EXPECT_EQ(MeasureText("中", -1).width, Slot().cMaxWidth);
  const int narrow = MeasureText("é", -1).width;
  EXPECT_GT(narrow, 0);
  EXPECT_LT(narrow, Slot().cMaxWidth);
  EXPECT_FALSE(Blank(Drawn(0, 0, "中")));
}

TEST(FontRendererNoSurfaceTest, DoesNothingWithoutASurface) {
  SetFontSurface(nullptr);
  FontInit(kLatinFace, 10, "黑体", 10);
  EXPECT_EQ(MeasureText("abc", -1).width, 0);
  EXPECT_EQ(CurrentFontSlot(), nullptr);
}

}  // namespace
}  // namespace lumo
