/*
 * Holds a pixel buffer whose 16, 24 or 32-bit layout is described by channel masks, and copies,
 * fills and converts its pixels. Create checks size and depth, and the other methods rely on that.
 * Lock gives the address to one holder at a time; Blt and Fill refuse while the flag is set, but
 * PixelAt and SetPixel check neither the lock nor the bounds. Colour conversion goes through
 * AnalyseMask, which supplies the shift and width that Expand and Reduce need.
 */
#include "graphics/surface.h"

#include <cstring>

namespace lumo {

namespace {

// Rows start on 8-byte boundaries, as display drivers like them.
int PitchFor(int width, int bytesPerPixel) { return (width * bytesPerPixel + 7) & ~7; }

uint8_t Expand(uint32_t pixel, const ChannelFormat& c) {
  if (c.bits == 0) return 0;
  uint32_t max = c.bits >= 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1;
  uint32_t v = (pixel & c.mask) >> c.shift;
  // Scales to 0..255 with rounding: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132. The product is
  // 64-bit because a wide channel would overflow 32 bits.
  return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

uint32_t Reduce(uint8_t v, const ChannelFormat& c) {
  if (c.bits == 0) return 0;
  // Narrowing truncates: 132 becomes 132 >> 3 = 16 in five bits.
  uint32_t value = c.bits >= 8 ? static_cast<uint32_t>(v) << (c.bits - 8) : v >> (8 - c.bits);
  return (value << c.shift) & c.mask;
}

}  // namespace

ChannelFormat AnalyseMask(uint32_t mask, int bitCount) {
  // Mask 0x07E0 in 16 bits gives shift 5 and 6 bits. An empty mask gives 0 bits, and Expand and
  // Reduce return before using its shift, which can reach 32.
  ChannelFormat c;
  c.mask = mask;
  while (c.shift < bitCount && c.shift < 32 && !(mask & (1u << c.shift))) ++c.shift;
  while (c.shift + c.bits < bitCount && c.shift + c.bits < 32 &&
         (mask & (1u << (c.shift + c.bits)))) {
    ++c.bits;
  }
  return c;
}

std::unique_ptr<Surface> Surface::Create(int width, int height, const PixelFormat& format) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (format.bitCount != 16 && format.bitCount != 24 && format.bitCount != 32) return nullptr;
  return std::unique_ptr<Surface>(new Surface(width, height, format));
}

// A row of 300 pixels at 3 bytes takes 900 bytes and is padded to 904, so rows must be stepped by
// the pitch, not the width.
Surface::Surface(int width, int height, const PixelFormat& format)
    : width_(width),
      height_(height),
      pitch_(PitchFor(width, (format.bitCount + 7) / 8)),
      format_(format),
      memory_(static_cast<size_t>(pitch_) * height, 0) {}

uint8_t* Surface::Lock() {
  if (locked_) return nullptr;
  locked_ = true;
  return memory_.data();
}

bool Surface::Contains(const Rect& r) const {
  return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ &&
         r.left < r.right && r.top < r.bottom;
}

bool Surface::Blt(const Rect& to, const Surface& source, const Rect& from) {
  if (locked_ || source.locked_ || !Contains(to) || !source.Contains(from)) return false;
  // Pixels are copied raw, without conversion, so both formats have to match.
  if (!(format_ == source.format_)) return false;
  const int bpp = bytesPerPixel();
  const bool sameWidth = to.width() == from.width();
  // When 13 rows shrink to 12, dy 5 reads source row 5 and dy 6 reads row 7, so row 6 is skipped.
  // A single source row is repeated for every dy.
  for (int dy = 0; dy < to.height(); ++dy) {
    // The source row under the centre of the destination row.
    int sy = from.top + static_cast<int>((2LL * dy + 1) * from.height() / (2LL * to.height()));
    const uint8_t* src = source.Row(sy) + from.left * bpp;
    uint8_t* dst = Row(to.top + dy) + to.left * bpp;
    if (sameWidth) {
      // A surface may be its own source, and then the two ranges within a row can overlap, which
      // memmove allows.
      std::memmove(dst, src, static_cast<size_t>(to.width()) * bpp);
      continue;
    }
    for (int dx = 0; dx < to.width(); ++dx) {
      int sx = static_cast<int>((2LL * dx + 1) * from.width() / (2LL * to.width()));
      std::memcpy(dst + dx * bpp, src + sx * bpp, bpp);
    }
  }
  return true;
}

bool Surface::Fill(const Rect& to, uint32_t pixel) {
  if (locked_ || !Contains(to)) return false;
  for (int y = to.top; y < to.bottom; ++y) {
    for (int x = to.left; x < to.right; ++x) SetPixel(x, y, pixel);
  }
  return true;
}

uint32_t Surface::PixelAt(int x, int y) const {
  const uint8_t* p = Row(y) + x * bytesPerPixel();
  switch (format_.bitCount) {
    case 16:
      return p[0] | (p[1] << 8);
    case 24:
      return p[0] | (p[1] << 8) | (p[2] << 16);
    default:
      // The top byte is widened first so that its high bit is not shifted into the sign of an int.
      return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
}

void Surface::SetPixel(int x, int y, uint32_t pixel) {
  uint8_t* p = Row(y) + x * bytesPerPixel();
  for (int i = 0; i < bytesPerPixel(); ++i) p[i] = static_cast<uint8_t>(pixel >> (8 * i));
}

Rgb Surface::ColourOf(uint32_t pixel) const {
  return {Expand(pixel, AnalyseMask(format_.redMask, format_.bitCount)),
          Expand(pixel, AnalyseMask(format_.greenMask, format_.bitCount)),
          Expand(pixel, AnalyseMask(format_.blueMask, format_.bitCount))};
}

uint32_t Surface::PixelOf(Rgb colour) const {
  return Reduce(colour.r, AnalyseMask(format_.redMask, format_.bitCount)) |
         Reduce(colour.g, AnalyseMask(format_.greenMask, format_.bitCount)) |
         Reduce(colour.b, AnalyseMask(format_.blueMask, format_.bitCount));
}

}  // namespace lumo
