#include "lyrics/lyric_line_renderer.h"

#include <algorithm>

namespace lumo {

namespace {

// The outline: every offset within two steps (Manhattan) but the centre.
// It reaches kOutlineReach pixels beyond the text on each side.
constexpr int kOutlineReach = 2;
constexpr int kOutlineOffsets[12][2] = {{2, 0},  {-2, 0}, {0, 2}, {0, -2}, {1, 1}, {-1, -1},
                                        {-1, 1}, {1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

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

void LyricLineRenderer::DrawPass(Font* font, const std::u32string& text, int x, int y, uint32_t rgb,
                                 int width, int height, std::vector<uint32_t>* pixels,
                                 Columns* written) {
  int pen = x;
  int baseline = y + font->ascent;
  for (char32_t c : text) {
    const RasterGlyph* g = Glyph(font, c);
    int left = pen + g->originX, top = baseline - g->originY;
    for (int row = 0; row < g->blackBoxHeight; ++row) {
      int py = top + row;
      if (py < 0 || py >= height) continue;
      const uint8_t* coverage = g->coverage.data() + static_cast<size_t>(row) * g->pitch;
      uint32_t* line = pixels->data() + static_cast<size_t>(py) * width;
      int from = left < 0 ? -left : 0;
      int to = left + g->blackBoxWidth > width ? width - left : g->blackBoxWidth;
      if (from < to) {
        written->first = std::min(written->first, left + from);
        written->end = std::max(written->end, left + to);
      }
      for (int col = from; col < to; ++col) {
        if (coverage[col] != 0) line[left + col] = Mix(line[left + col], rgb, coverage[col]);
      }
    }
    pen += g->cellIncX;
  }
}

int LyricLineRenderer::Render(const std::u32string& text, int level, int width, int height,
                              std::vector<uint32_t>* pixels) {
  pixels->assign(static_cast<size_t>(width) * height, 0);
  int narrowest = height_ / 2 - 1 < 0 ? 0 : height_ / 2 - 1;
  int index = 0;
  int textWidth = Measure(text, 0);
  while (textWidth > width && index < narrowest) {
    ++index;
    textWidth = Measure(text, index);
  }
  Font* font = FontAt(index);
  int x = (width - textWidth) / 2;
  auto l = static_cast<uint32_t>(level & 0xFF);
  uint32_t grey = l << 16 | l << 8 | l;
  Columns written{width, 0};
  for (const auto& offset : kOutlineOffsets) {
    DrawPass(font, text, x + offset[0], kOutlineReach + offset[1], grey, width, height, pixels,
             &written);
  }
  DrawPass(font, text, x, kOutlineReach, l, width, height, pixels, &written);
  // Opacity from the blue component, in the columns the text touched (the
  // others stay 0).
  for (int row = 0; row < height; ++row) {
    uint32_t* line = pixels->data() + static_cast<size_t>(row) * width;
    for (int col = written.first; col < written.end; ++col) {
      line[col] = (line[col] & 0xFFFFFF) | (line[col] & 0xFF) << 24;
    }
  }
  return index;
}

}  // namespace lumo
