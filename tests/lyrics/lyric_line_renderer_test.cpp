// The desktop lyric line's picture at every fade level is the picture that
// drawing its thirteen passes at that level gives, to the bit, whatever was
// drawn before it; only the part that changed is reported and sent to the
// window.
#include "lyrics/lyric_line_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "platform/glyph_rasterizer.h"
#include "platform/overlay_window_memory.h"

namespace lumo {
namespace {

const char kFace[] = "黑体";

uint32_t Mix(uint32_t dst, uint32_t src, int coverage) {
  if (coverage >= 64) return src;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = static_cast<int>((dst >> shift) & 0xFF);
    int s = static_cast<int>((src >> shift) & 0xFF);
    out |= static_cast<uint32_t>(d + (s - d) * coverage / 64) << shift;
  }
  return out;
}

// The line drawn the plain way, into a clear picture at `level`: the text
// grey at twelve offsets within two steps around its place, blue on top,
// each pass blended by coverage; then the opacity from the blue component.
std::vector<uint32_t> DrawnPassByPass(RasterFont& font, const std::u32string& text, int level,
                                      int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  std::vector<RasterGlyph> glyphs;
  int textWidth = 0;
  for (char32_t c : text) {
    RasterGlyph g;
    if (!font.Render(c, &g)) g = RasterGlyph();
    textWidth += g.cellIncX;
    glyphs.push_back(std::move(g));
  }
  const int x = (width - textWidth) / 2, ascent = font.Metrics().ascent;
  auto pass = [&](int penX, int top, uint32_t rgb) {
    for (const RasterGlyph& g : glyphs) {
      for (int row = 0; row < g.blackBoxHeight; ++row) {
        for (int col = 0; col < g.blackBoxWidth; ++col) {
          const int px = penX + g.originX + col, py = top + ascent - g.originY + row;
          const int coverage = g.coverage[static_cast<size_t>(row) * g.pitch + col];
          if (px < 0 || px >= width || py < 0 || py >= height || coverage == 0) continue;
          uint32_t& p = pixels[static_cast<size_t>(py) * width + px];
          p = Mix(p, rgb, coverage);
        }
      }
      penX += g.cellIncX;
    }
  };
  const auto l = static_cast<uint32_t>(level);
  const int offsets[12][2] = {{2, 0},  {-2, 0}, {0, 2}, {0, -2}, {1, 1}, {-1, -1},
                              {-1, 1}, {1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& o : offsets) pass(x + o[0], 2 + o[1], l << 16 | l << 8 | l);
  pass(x, 2, l);
  for (uint32_t& p : pixels) p |= (p & 0xFF) << 24;
  return pixels;
}

// Font entry `index` of a renderer at character height `height`.
std::unique_ptr<RasterFont> FontEntry(int height, int index) {
  return OpenRasterFont(kFace, height, index == 0 ? 0 : 2 * (height / 2 - index));
}

struct Drawing {
  std::u32string text;
  int level;
};

// The first pixel (row, column) where two pictures differ, for messages.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                            int width) {
  auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (m.first == a.end()) return "none";
  const auto i = static_cast<int>(m.first - a.begin());
  return "row " + std::to_string(i / width) + " column " + std::to_string(i % width);
}

// Screen widths 1280 and 1920 (character heights 80 and 120); texts with
// descenders, Chinese, glyphs that overlap (combining marks), one too long
// for entry 0, and no text, one after the other so that each is drawn over
// the last one.
TEST(LyricLineRenderer, EveryLevelIsThePassByPassPicture) {
  const std::u32string longText(70, U'月');
  const Drawing drawings[] = {
      {U"Moon gjy 月亮", 0},
      {U"Moon gjy 月亮", 64},
      {U"Moon gjy 月亮", 127},
      {U"Moon gjy 月亮", 191},
      {U"Moon gjy 月亮", 254},
      {U"ff fi Ty", 0},
      {U"ff fi Ty", 1},
      {U"ff fi Ty", 200},
      {U"ff fi Ty", 255},
      {longText, 64},
      {longText, 254},
      {U"第 1 行", 33},
      {U"", 0},
      {U"第 1 行", 254},
      {U"第 1 行", 0},
      {U"x", 128},
      {U"Cafe\u0301 na\u0308ive", 127},
  };
  for (int screenWidth : {1280, 1920}) {
    const int height = screenWidth * 120 / 1920;
    LyricLineRenderer renderer(kFace, height);
    const int width = screenWidth, rows = renderer.LineHeight();
    std::vector<uint32_t> before;
    for (const Drawing& d : drawings) {
      const int index = renderer.Render(d.text, d.level, width, rows);
      if (d.text == longText) {
        EXPECT_GT(index, 0);
      }
      std::unique_ptr<RasterFont> font = FontEntry(height, index);
      ASSERT_NE(font, nullptr);
      const std::vector<uint32_t> want = DrawnPassByPass(*font, d.text, d.level, width, rows);
      const std::vector<uint32_t>& got = renderer.picture();
      ASSERT_EQ(got.size(), want.size());
      const std::string what = "screen " + std::to_string(screenWidth) + ", " +
                               std::to_string(d.text.size()) + " characters at level " +
                               std::to_string(d.level);
      EXPECT_TRUE(got == want) << what << ": first difference at "
                               << FirstDifference(got, want, width);
      // Nothing outside the reported part changed.
      if (!before.empty()) {
        const OverlayRect c = renderer.changed();
        for (int y = 0; y < rows; ++y) {
          for (int x = 0; x < width; ++x) {
            if (!c.empty() && x >= c.left && x < c.right && y >= c.top && y < c.bottom) continue;
            const size_t i = static_cast<size_t>(y) * width + x;
            ASSERT_EQ(got[i], before[i]) << what << ": row " << y << " column " << x;
          }
        }
      }
      before = got;
    }
  }
}

// Every level of one line, each drawn over the one before.
TEST(LyricLineRenderer, AllLevelsOfALine) {
  LyricLineRenderer renderer(kFace, 80);
  const int rows = renderer.LineHeight();
  const std::u32string text = U"Jumpy quilt 頭髮";
  std::unique_ptr<RasterFont> font = FontEntry(80, 0);
  for (int level = 0; level < 256; ++level) {
    renderer.Render(text, level, 700, rows);
    ASSERT_TRUE(renderer.picture() == DrawnPassByPass(*font, text, level, 700, rows))
        << "level " << level;
  }
}

// A drawing that changes nothing sends nothing; a line's fade sends only
// the text's part of the window, and the window ends with the whole
// picture.
// A fill that moves redraws only the columns it moved over, and the
// picture is the one a fresh drawing with that fill gives.
TEST(LyricLineRenderer, AMovingFillRedrawsItsColumnsOnly) {
  const std::u32string text = CodePointsOf(u"月亮代表 Moon river");
  LyricLineRenderer moving(kFace, 60);
  const int width = 900, height = moving.LineHeight();
  moving.Render(text, 254, width, height, 0);
  for (double sung : {0.5, 2.0, 6.25, 6.25, 3.0, 14.0}) {
    moving.Render(text, 254, width, height, sung);
    LyricLineRenderer fresh(kFace, 60);
    fresh.Render(text, 254, width, height, sung);
    EXPECT_TRUE(moving.picture() == fresh.picture()) << sung;
    const OverlayRect changed = moving.changed();
    if (!changed.empty()) {
      EXPECT_LT(changed.right - changed.left, width / 2) << sung;
    }
  }
  // A line without a fill is the blue line of old.
  LyricLineRenderer plain(kFace, 60), none(kFace, 60);
  plain.Render(text, 254, width, height);
  none.Render(text, 254, width, height, 0);
  EXPECT_TRUE(plain.picture() == none.picture());
}

TEST(LyricLineRenderer, TheWindowGetsOnlyWhatChanged) {
  SetAnsiCodePage(kCodePageUtf8);
  MemoryOverlayWindowSystem overlays{OverlayScreen{0, 1920, 1039}};
  SetOverlayWindowSystem(&overlays);
  LyricState lyrics;
  ToggleLyricMode(lyrics);
  ASSERT_EQ(overlays.windows.size(), 1u);
  MemoryOverlayWindow& w = *overlays.windows[0];
  LyricLineRenderer renderer(kFace, 120);
  const int images = w.images;
  for (const char* text : {"月亮代表我的心 Moon river", "第 2 行"}) {
    for (int level : {0, 64, 127, 191, 254, 254}) {
      const int before = w.images;
      lyrics.windowText = text;
      lyrics.windowLevel = level;
      DrawLyricWindow(lyrics);
      renderer.Render(CodePointsOf(Utf8ToUtf16(text)), level, w.width, w.height);
      EXPECT_TRUE(w.pixels == renderer.picture()) << text << " at level " << level;
      if (level == 254 && w.images == before + 1) {
        EXPECT_GT(w.lastChanged.left, 0);
        EXPECT_LT(w.lastChanged.right, w.width);
      }
    }
  }
  // Levels 0 to 254 of the second line, and the first line's ink cleared
  // at its level 0; the first line's level 0 and the repeated 254s send
  // nothing.
  EXPECT_EQ(w.images - images, 4 + 5);
  DestroyLyricWindow(lyrics);
  SetOverlayWindowSystem(nullptr);
  SetAnsiCodePage(0);
}

}  // namespace
}  // namespace lumo
