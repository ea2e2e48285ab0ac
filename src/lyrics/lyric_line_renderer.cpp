#include "lyrics/lyric_line_renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumo {

namespace {

// The outline: every offset within two steps (Manhattan) but the centre.
// It reaches kOutlineReach pixels beyond the text on each side.
constexpr int kOutlineReach = 2;
constexpr int kOutlineOffsets[12][2] = {{2, 0},  {-2, 0}, {0, 2}, {0, -2}, {1, 1}, {-1, -1},
                                        {-1, 1}, {1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Full coverage: the pass's colour replaces what was there.
constexpr uint8_t kFullCoverage = 64;
// Marks a coverage step of the blue pass (the outline passes are grey).
constexpr uint8_t kTextStep = 0x80;
// The sung part's colour: the lyric highlight colour (red, green, blue).
constexpr int kSungRed = 0xAC, kSungGreen = 0xE2, kSungBlue = 0xF8;

void Include(OverlayRect* rect, const OverlayRect& more) {
  if (more.empty()) return;
  if (rect->empty()) {
    *rect = more;
    return;
  }
  rect->left = std::min(rect->left, more.left);
  rect->top = std::min(rect->top, more.top);
  rect->right = std::max(rect->right, more.right);
  rect->bottom = std::max(rect->bottom, more.bottom);
}

}  // namespace

std::u32string CodePointsOf(const std::u16string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(u);
    }
  }
  return out;
}

LyricLineRenderer::LyricLineRenderer(std::string faceUtf8, int height)
    : face_(std::move(faceUtf8)), height_(height < 1 ? 1 : height) {}

LyricLineRenderer::Font* LyricLineRenderer::FontAt(int index) {
  while (static_cast<int>(fonts_.size()) <= index) {
    int i = static_cast<int>(fonts_.size());
    auto font = std::make_unique<Font>();
    // An average character width w is an em 2w wide for these faces,
    // whose Latin characters take half a Chinese one.
    int width = i == 0 ? 0 : 2 * (height_ / 2 - i);
    font->font = OpenRasterFont(face_, height_, width < 0 ? 1 : width);
    if (font->font) font->ascent = font->font->Metrics().ascent;
    fonts_.push_back(std::move(font));
  }
  return fonts_[index].get();
}

const RasterGlyph* LyricLineRenderer::Glyph(Font* font, char32_t c) {
  auto found = font->glyphs.find(c);
  if (found != font->glyphs.end()) return &found->second;
  RasterGlyph glyph;
  if (!font->font || !font->font->Render(c, &glyph)) glyph = RasterGlyph();
  return &font->glyphs.emplace(c, std::move(glyph)).first->second;
}

int LyricLineRenderer::Measure(const std::u32string& text, int index) {
  Font* font = FontAt(index);
  int width = 0;
  for (char32_t c : text) width += Glyph(font, c)->cellIncX;
  return width;
}

int LyricLineRenderer::LineHeight() {
  Font* font = FontAt(0);
  int cell = font->font ? font->font->Metrics().cellHeight : height_;
  return cell + 2 * kOutlineReach;
}

template <typename Visit>
void LyricLineRenderer::ForEachCoverage(int dx, int dy, const OverlayRect& box, Visit visit) {
  const int boxWidth = box.right - box.left;
  for (const PlacedGlyph& placed : placed_) {
    const RasterGlyph& g = *placed.glyph;
    const int left = placed.left + dx, top = placed.top + dy;
    const int from = std::max(box.left - left, 0);
    const int to = std::min(box.right - left, g.blackBoxWidth);
    for (int row = std::max(box.top - top, 0); row < g.blackBoxHeight && from < to; ++row) {
      const int y = top + row;
      if (y >= box.bottom) break;
      const uint8_t* coverage = g.coverage.data() + static_cast<size_t>(row) * g.pitch;
      visit(static_cast<uint32_t>((y - box.top) * boxWidth + left + from - box.left),
            coverage + from, to - from);
    }
  }
}

int LyricLineRenderer::FitFont(const std::u32string& text, int width, int* textWidth) {
  int narrowest = height_ / 2 - 1 < 0 ? 0 : height_ / 2 - 1;
  int index = 0;
  *textWidth = Measure(text, 0);
  while (*textWidth > width && index < narrowest) {
    ++index;
    *textWidth = Measure(text, index);
  }
  return index;
}

// The twelve grey passes and the blue one, in drawing order: each pixel's
// coverages, kept from its last full one. Only the box the glyphs and
// their outline can reach is looked at.
void LyricLineRenderer::Lay(const std::u32string& text, int width, int height) {
  Layout& l = layout_;
  l.text = text;
  l.width = width;
  l.height = height;
  l.ink = OverlayRect{};
  l.pixels.clear();
  l.ends.clear();
  l.steps.clear();
  int textWidth = 0;
  l.fontIndex = FitFont(text, width, &textWidth);
  Font* font = FontAt(l.fontIndex);
  // The glyphs at the blue pass's place, and the box.
  placed_.clear();
  OverlayRect box{width, height, 0, 0};
  int pen = (width - textWidth) / 2;
  l.pens.clear();
  for (char32_t c : text) {
    const RasterGlyph* g = Glyph(font, c);
    l.pens.push_back(pen);
    PlacedGlyph placed{g, pen + g->originX, kOutlineReach + font->ascent - g->originY};
    pen += g->cellIncX;
    if (g->blackBoxWidth <= 0 || g->blackBoxHeight <= 0) continue;
    placed_.push_back(placed);
    box.left = std::min(box.left, placed.left - kOutlineReach);
    box.top = std::min(box.top, placed.top - kOutlineReach);
    box.right = std::max(box.right, placed.left + g->blackBoxWidth + kOutlineReach);
    box.bottom = std::max(box.bottom, placed.top + g->blackBoxHeight + kOutlineReach);
  }
  l.pens.push_back(pen);
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, width);
  box.bottom = std::min(box.bottom, height);
  if (box.empty()) return;
  if (!GatherSteps(box)) ScatterSteps(box);
  if (l.pixels.empty()) return;
  l.ink = OverlayRect{width, static_cast<int>(l.pixels.front() / static_cast<uint32_t>(width)), 0,
                      static_cast<int>(l.pixels.back() / static_cast<uint32_t>(width)) + 1};
  for (uint32_t pixel : l.pixels) {
    const int col = static_cast<int>(pixel % static_cast<uint32_t>(width));
    l.ink.left = std::min(l.ink.left, col);
    l.ink.right = std::max(l.ink.right, col + 1);
  }
}

void LyricLineRenderer::KeepSteps(int row, int col, const uint8_t* steps, int count) {
  int from = count;
  while (from > 0 && (steps[--from] & ~kTextStep) < kFullCoverage) {
  }
  Layout& l = layout_;
  l.pixels.push_back(static_cast<uint32_t>(row * l.width + col));
  l.steps.insert(l.steps.end(), steps + from, steps + count);
  l.ends.push_back(static_cast<uint32_t>(l.steps.size()));
}

// When no two glyphs ink the same pixel, pass k inks pixel p with the blue
// pass's coverage at p less its offset: one plane of that coverage (the
// box and the outline's reach around it), and each pixel looks up its
// thirteen steps.
bool LyricLineRenderer::GatherSteps(const OverlayRect& box) {
  const int planeLeft = box.left - kOutlineReach, planeTop = box.top - kOutlineReach;
  const int planeWidth = box.right - box.left + 2 * kOutlineReach;
  const int planeHeight = box.bottom - box.top + 2 * kOutlineReach;
  plane_.assign(static_cast<size_t>(planeWidth) * planeHeight, 0);
  for (const PlacedGlyph& placed : placed_) {
    const RasterGlyph& g = *placed.glyph;
    const int from = std::max(planeLeft - placed.left, 0);
    const int to = std::min(planeLeft + planeWidth - placed.left, g.blackBoxWidth);
    for (int row = std::max(planeTop - placed.top, 0); row < g.blackBoxHeight && from < to; ++row) {
      const int y = placed.top + row - planeTop;
      if (y >= planeHeight) break;
      const uint8_t* coverage = g.coverage.data() + static_cast<size_t>(row) * g.pitch;
      uint8_t* line = plane_.data() + static_cast<size_t>(y) * planeWidth + placed.left - planeLeft;
      for (int col = from; col < to; ++col) {
        if (coverage[col] == 0) continue;
        if (line[col] != 0) return false;  // glyphs overlap: their order counts
        line[col] = std::min(coverage[col], kFullCoverage);
      }
    }
  }
  uint8_t steps[13];
  const int boxWidth = box.right - box.left;
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* centre =
        plane_.data() + static_cast<size_t>(y - planeTop) * planeWidth + box.left - planeLeft;
    for (int x = 0; x < boxWidth; ++x) {
      // Eight pixels that no pass inks are passed over at once (the reads
      // stay inside the plane's row: the box has the reach on both sides).
      if (x % 8 == 0 && x + 8 <= boxWidth) {
        uint64_t any = 0;
        for (int dy = -kOutlineReach; dy <= kOutlineReach; ++dy) {
          for (int dx = -kOutlineReach; dx <= kOutlineReach; ++dx) {
            uint64_t eight;
            std::memcpy(&eight, centre + x + dx + dy * planeWidth, sizeof eight);
            any |= eight;
          }
        }
        if (any == 0) {
          x += 7;
          continue;
        }
      }
      int count = 0;
      for (const auto& offset : kOutlineOffsets) {
        const uint8_t c = centre[x - offset[0] - offset[1] * planeWidth];
        if (c != 0) steps[count++] = c;
      }
      if (centre[x] != 0) steps[count++] = centre[x] | kTextStep;
      if (count != 0) KeepSteps(y, box.left + x, steps, count);
    }
  }
  return true;
}

// Any glyphs: each pass's coverages counted per pixel, then gathered in
// the passes' order.
void LyricLineRenderer::ScatterSteps(const OverlayRect& box) {
  // visit(first, coverage, count, mark) for each run of glyph row in the
  // passes' order; mark is kTextStep in the blue pass.
  auto allPasses = [&](auto visit) {
    for (const auto& offset : kOutlineOffsets) {
      ForEachCoverage(offset[0], offset[1], box, [&](uint32_t first, const uint8_t* c, int n) {
        visit(first, c, n, uint8_t{0});
      });
    }
    ForEachCoverage(
        0, 0, box, [&](uint32_t first, const uint8_t* c, int n) { visit(first, c, n, kTextStep); });
  };
  const int boxWidth = box.right - box.left;
  counts_.assign(static_cast<size_t>(boxWidth) * (box.bottom - box.top), 0);
  allPasses([&](uint32_t first, const uint8_t* coverage, int n, uint8_t) {
    uint32_t* count = counts_.data() + first;
    for (int i = 0; i < n; ++i) count[i] += coverage[i] != 0;
  });
  // Each pixel's first step in `steps`; after the gathering, its end.
  uint32_t total = 0;
  for (uint32_t& count : counts_) total += std::exchange(count, total);
  stepScratch_.resize(total);
  uint8_t* steps = stepScratch_.data();
  allPasses([&](uint32_t first, const uint8_t* coverage, int n, uint8_t mark) {
    uint32_t* next = counts_.data() + first;
    for (int i = 0; i < n; ++i) {
      if (coverage[i] != 0) steps[next[i]++] = std::min(coverage[i], kFullCoverage) | mark;
    }
  });
  uint32_t begin = 0;
  for (size_t pixel = 0; pixel < counts_.size(); ++pixel) {
    const uint32_t end = counts_[pixel];
    if (end == begin) continue;
    KeepSteps(box.top + static_cast<int>(pixel / boxWidth),
              box.left + static_cast<int>(pixel % boxWidth), steps + begin,
              static_cast<int>(end - begin));
    begin = end;
  }
}

// Each pixel as the passes leave it at `level`: red and green go to the
// level under a grey pass and to 0 under the blue one, blue to the level
// under both, each step by coverage / 64 of the way, cut toward the old
// value; the opacity is the blue component.
void LyricLineRenderer::Blend(int level, int fill, int fromCol, int toCol) {
  const Layout& l = layout_;
  const auto width = static_cast<uint32_t>(l.width);
  // The text's colour in the sung part: the highlight colour at the
  // level's opacity (blue stays the opacity).
  const int sungRed = level * kSungRed / kSungBlue, sungGreen = level * kSungGreen / kSungBlue;
  uint32_t begin = 0;
  for (size_t i = 0; i < l.pixels.size(); ++i) {
    const uint32_t end = l.ends[i];
    const int col = static_cast<int>(l.pixels[i] % width);
    if (col < fromCol || col >= toCol) {
      begin = end;
      continue;
    }
    const bool sung = col < fill;
    int red = 0, green = 0, blue = 0;
    for (uint32_t k = begin; k < end && level != 0; ++k) {
      const int coverage = l.steps[k] & ~kTextStep;
      const bool text = (l.steps[k] & kTextStep) != 0;
      const int toRed = text ? (sung ? sungRed : 0) : level;
      const int toGreen = text ? (sung ? sungGreen : 0) : level;
      if (coverage >= kFullCoverage) {
        red = toRed;
        green = toGreen;
        blue = level;
      } else {
        red += (toRed - red) * coverage / kFullCoverage;
        green += (toGreen - green) * coverage / kFullCoverage;
        blue += (level - blue) * coverage / kFullCoverage;
      }
    }
    const auto r = static_cast<uint32_t>(red), g = static_cast<uint32_t>(green),
               b = static_cast<uint32_t>(blue);
    picture_[l.pixels[i]] = b << 24 | r << 16 | g << 8 | b;
    begin = end;
  }
}

int LyricLineRenderer::FillColumn(double sung) const {
  const std::vector<int>& pens = layout_.pens;
  if (sung < 0 || pens.empty()) return -1;
  const auto last = static_cast<double>(pens.size() - 1);
  sung = std::min(sung, last);
  const auto whole = static_cast<size_t>(sung);
  if (whole + 1 >= pens.size()) return pens.back();
  return pens[whole] + static_cast<int>((pens[whole + 1] - pens[whole]) * (sung - whole));
}

int LyricLineRenderer::Render(const std::u32string& text, int level, int width, int height,
                              double sung) {
  changed_ = OverlayRect{};
  width = std::max(width, 0);
  height = std::max(height, 0);
  level &= 0xFF;
  if (width != pictureWidth_ || height != pictureHeight_) {
    picture_.assign(static_cast<size_t>(width) * height, 0);
    pictureWidth_ = width;
    pictureHeight_ = height;
    changed_ = OverlayRect{0, 0, width, height};
    drawnLevel_ = 0;
    layout_.width = -1;
  }
  if (text != layout_.text || width != layout_.width || height != layout_.height) {
    if (drawnLevel_ != 0) {
      for (uint32_t pixel : layout_.pixels) picture_[pixel] = 0;
      Include(&changed_, layout_.ink);
    }
    drawnLevel_ = 0;
    Lay(text, width, height);
  }
  const int fill = FillColumn(sung);
  if (level != drawnLevel_) {
    Blend(level, fill, 0, width);
    drawnLevel_ = level;
    drawnFill_ = fill;
    Include(&changed_, layout_.ink);
  } else if (fill != drawnFill_ && level != 0) {
    // Only the columns the fill moved over change.
    const int from = std::max(std::min(fill, drawnFill_), 0);
    const int to = std::max(fill, drawnFill_);
    Blend(level, fill, from, to);
    drawnFill_ = fill;
    OverlayRect moved{std::max(from, layout_.ink.left), layout_.ink.top,
                      std::min(to, layout_.ink.right), layout_.ink.bottom};
    if (moved.left < moved.right) Include(&changed_, moved);
  }
  return layout_.fontIndex;
}

}  // namespace lumo
