#pragma once
// An off-screen drawing surface in system memory: the player's stand-in for
// a DirectDraw surface. It has a width, a height, a pitch (bytes from one row
// to the next, at least the row's bytes), a pixel format (bit count and the
// three channel masks) and pixel memory that stays at one address for the
// surface's life.
//
// Like a DirectDraw surface it is locked to get at its memory and unlocked
// again; the copies (Blt) and fills refuse to run while either surface
// involved is locked, so code that writes pixels directly and code that
// copies rectangles keep out of each other's way. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

struct PixelFormat {
  int bitCount = 0;  // 15/16, 24 or 32
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  bool operator==(const PixelFormat&) const = default;
};

constexpr PixelFormat kFormat565{16, 0xF800, 0x07E0, 0x001F};
constexpr PixelFormat kFormat555{16, 0x7C00, 0x03E0, 0x001F};
constexpr PixelFormat kFormat24{24, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr PixelFormat kFormat32{32, 0xFF0000, 0x00FF00, 0x0000FF};

// A half-open rectangle: columns [left, right), rows [top, bottom).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A colour as 8-bit components.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

class Surface {
 public:
  // Largest side accepted, in pixels.
  static constexpr int kMaxSide = 4096;

  // A new surface cleared to zero; null when a side is not 1..kMaxSide or
  // the bit count is not 16, 24 or 32.
  static std::unique_ptr<Surface> Create(int width, int height, const PixelFormat& format);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  int bytesPerPixel() const { return (format_.bitCount + 7) / 8; }
  const PixelFormat& format() const { return format_; }

  // The address of the top-left pixel; null when the surface is locked
  // already (a second lock fails, as DirectDraw's does).
  uint8_t* Lock();
  void Unlock() { locked_ = false; }
  bool locked() const { return locked_; }

  // Copies `from` of `source` onto `to` of this surface. Each destination
  // row and column takes the source row and column at its centre, so
  // unequal sizes stretch or shrink (nearest neighbour). False, and
  // nothing copied, when either surface is locked, a rectangle is empty or
  // outside its surface, or the two formats differ. `source` may be this
  // surface when the rectangles do not overlap.
  bool Blt(const Rect& to, const Surface& source, const Rect& from);
  // Fills `to` with the raw pixel value; false as for Blt.
  bool Fill(const Rect& to, uint32_t pixel);

  // Raw pixel value at (x, y), and its colour with each channel expanded
  // to 8 bits (a channel's maximum becomes 255). No lock needed; (x, y)
  // must lie inside the surface.
  uint32_t PixelAt(int x, int y) const;
  Rgb ColourAt(int x, int y) const { return ColourOf(PixelAt(x, y)); }
  Rgb ColourOf(uint32_t pixel) const;
  // Stores the raw pixel value at (x, y), for building test pictures.
  void SetPixel(int x, int y, uint32_t pixel);
  // The raw pixel value of a colour in this surface's format.
  uint32_t PixelOf(Rgb colour) const;

  const uint8_t* Row(int y) const { return memory_.data() + static_cast<size_t>(y) * pitch_; }
  uint8_t* Row(int y) { return memory_.data() + static_cast<size_t>(y) * pitch_; }

 private:
  Surface(int width, int height, const PixelFormat& format);
  bool Contains(const Rect& r) const;

  int width_;
  int height_;
  int pitch_;
  PixelFormat format_;
  bool locked_ = false;
  std::vector<uint8_t> memory_;
};

// Position of the lowest set bit of `mask` and the number of consecutive
// set bits from there (0, 0 for an empty mask), limited to `bitCount`.
struct ChannelFormat {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};
ChannelFormat AnalyseMask(uint32_t mask, int bitCount);

}  // namespace lumo
