#include "lyrics/lyric_line_renderer.h"

#include <algorithm>
#include <utility>

namespace lumo {

namespace {

// The outline: every offset within two steps (Manhattan) but the centre.
// It reaches kOutlineReach pixels beyond the text on each side.
constexpr int kOutlineReach = 2;
constexpr int kOutlineOffsets[12][2] = {{2, 0},  {-2, 0}, {0, 2}, {0, -2}, {1, 1}, {-1, -1},
                                        {-1, 1}, {1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Full coverage: the pass's colour replaces what was there.
constexpr int kFullCoverage = 64;
// Marks a coverage step of the blue pass (the outline passes are grey).
constexpr uint8_t kTextStep = 0x80;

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
      const auto line = static_cast<uint32_t>((y - box.top) * boxWidth + left - box.left);
      for (int col = from; col < to; ++col) {
        if (coverage[col] != 0) visit(line + static_cast<uint32_t>(col), coverage[col]);
      }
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

// The twelve grey passes and the blue one, in drawing order; each pixel's
// coverages are counted, then gathered, then kept from its last full one.
// Only the box the glyphs and their outline can reach is looked at.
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
  for (char32_t c : text) {
    const RasterGlyph* g = Glyph(font, c);
    PlacedGlyph placed{g, pen + g->originX, kOutlineReach + font->ascent - g->originY};
    pen += g->cellIncX;
    if (g->blackBoxWidth <= 0 || g->blackBoxHeight <= 0) continue;
    placed_.push_back(placed);
    box.left = std::min(box.left, placed.left - kOutlineReach);
    box.top = std::min(box.top, placed.top - kOutlineReach);
    box.right = std::max(box.right, placed.left + g->blackBoxWidth + kOutlineReach);
    box.bottom = std::max(box.bottom, placed.top + g->blackBoxHeight + kOutlineReach);
  }
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, width);
  box.bottom = std::min(box.bottom, height);
  if (box.empty()) return;
  // visit(pixel, step): the pixel in the box, the step the coverage
  // (1..64), kTextStep added in the blue pass.
  auto allPasses = [&](auto visit) {
    auto pass = [&](int dx, int dy, uint8_t mark) {
      ForEachCoverage(dx, dy, box, [&](uint32_t pixel, uint8_t coverage) {
        visit(pixel, std::min<uint8_t>(coverage, kFullCoverage) | mark);
      });
    };
    for (const auto& offset : kOutlineOffsets) pass(offset[0], offset[1], 0);
    pass(0, 0, kTextStep);
  };
  const int boxWidth = box.right - box.left;
  counts_.assign(static_cast<size_t>(boxWidth) * (box.bottom - box.top), 0);
  allPasses([&](uint32_t pixel, uint8_t) { ++counts_[pixel]; });
  // Each pixel's first step in `steps`; after the gathering, its end.
  uint32_t total = 0;
  for (uint32_t& count : counts_) total += std::exchange(count, total);
  stepScratch_.resize(total);
  uint8_t* steps = stepScratch_.data();
  allPasses([&](uint32_t pixel, uint8_t step) { steps[counts_[pixel]++] = step; });
  int left = width, top = height, right = 0, bottom = 0;
  uint32_t begin = 0;
  for (size_t pixel = 0; pixel < counts_.size(); ++pixel) {
    const uint32_t end = counts_[pixel];
    if (end == begin) continue;
    uint32_t from = end;
    while (from > begin && (steps[--from] & ~kTextStep) < kFullCoverage) {
    }
    const int row = box.top + static_cast<int>(pixel / boxWidth);
    const int col = box.left + static_cast<int>(pixel % boxWidth);
    l.pixels.push_back(static_cast<uint32_t>(row * width + col));
    l.steps.insert(l.steps.end(), steps + from, steps + end);
    l.ends.push_back(static_cast<uint32_t>(l.steps.size()));
    left = std::min(left, col);
    right = std::max(right, col + 1);
    top = std::min(top, row);
    bottom = std::max(bottom, row + 1);
    begin = end;
  }
  if (!l.pixels.empty()) l.ink = OverlayRect{left, top, right, bottom};
}

// Each pixel as the passes leave it at `level`: red and green go to the
// level under a grey pass and to 0 under the blue one, blue to the level
// under both, each step by coverage / 64 of the way, cut toward the old
// value; the opacity is the blue component.
void LyricLineRenderer::Blend(int level) {
  const Layout& l = layout_;
  uint32_t begin = 0;
  for (size_t i = 0; i < l.pixels.size(); ++i) {
    const uint32_t end = l.ends[i];
    int grey = 0, blue = 0;
    for (uint32_t k = begin; k < end && level != 0; ++k) {
      const int coverage = l.steps[k] & ~kTextStep;
      const int target = (l.steps[k] & kTextStep) != 0 ? 0 : level;
      if (coverage >= kFullCoverage) {
        grey = target;
        blue = level;
      } else {
        grey += (target - grey) * coverage / kFullCoverage;
        blue += (level - blue) * coverage / kFullCoverage;
      }
    }
    const auto g = static_cast<uint32_t>(grey), b = static_cast<uint32_t>(blue);
    picture_[l.pixels[i]] = b << 24 | g << 16 | g << 8 | b;
    begin = end;
  }
}

int LyricLineRenderer::Render(const std::u32string& text, int level, int width, int height) {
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
  if (level != drawnLevel_) {
    Blend(level);
    drawnLevel_ = level;
    Include(&changed_, layout_.ink);
  }
  return layout_.fontIndex;
}

}  // namespace lumo
