/*
 * Turns PCX bytes into packed red, green, blue triples and back. Decoding takes two passes: the
 * runs are expanded into a buffer that keeps each scan line's three planes one after another, then
 * the planes are interleaved into the output. Encoding walks the same line and plane order and
 * ends its runs at plane boundaries. The 16-bit header fields go through two little-endian
 * helpers, which leave bounds to their callers.
 */
#include "graphics/pcx.h"

#include <algorithm>

namespace lumo {

namespace {

uint16_t Read16(std::span<const uint8_t> file, size_t offset) {
  return static_cast<uint16_t>(file[offset] | (file[offset + 1] << 8));
}

void Write16(std::vector<uint8_t>* out, size_t offset, uint16_t value) {
  (*out)[offset] = static_cast<uint8_t>(value & 0xFF);
  (*out)[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool DecodePcx(std::span<const uint8_t> file, PcxImage* out) {
  if (file.size() < kPcxHeaderSize) return false;
  // The header stores inclusive corners, hence the + 1: edges 0 and 299 give a width of 300.
  const int width = Read16(file, 8) - Read16(file, 4) + 1;
  const int height = Read16(file, 10) - Read16(file, 6) + 1;
  const int bitsPerPixel = file[3], planes = file[65], bytesPerLine = Read16(file, 66);
  if (width < 1 || height < 1 || width * height > kMaxPcxPixels) return false;
  if (bitsPerPixel != 8 || planes != 3 || bytesPerLine != width) return false;

  // Run-length decoding into the planar buffer. Each scan line takes bytes
  // until it has at least width x 3; the write position runs on from line
  // to line, and whatever would land past the buffer is dropped.
  const size_t lineBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> planar(lineBytes * height, 0);
  size_t in = kPcxHeaderSize, pos = 0;
  for (int line = 0; line < height; ++line) {
    size_t written = 0;
    while (written < lineBytes) {
      if (in >= file.size()) return false;  // the picture is cut off
      uint8_t code = file[in++];
      size_t count = 1;
      uint8_t value = code;
      // A byte with both top bits set starts a run: 0xC5 0x10 stands for five bytes of 0x10. Lower
      // bytes are literal.
      if (code >= 192) {
        if (in >= file.size()) return false;
        count = code & 0x3F;
        value = file[in++];
      }
      if (pos < planar.size()) {
        size_t n = std::min(count, planar.size() - pos);
        std::fill_n(planar.begin() + static_cast<ptrdiff_t>(pos), n, value);
      }
      // Both counters advance by the full count even when the fill was cut: `written` decides when
      // this line ends, `pos` where the next one starts.
      pos += count;
      written += count;
    }
  }

  out->width = width;
  out->height = height;
  out->rgb.assign(lineBytes * height, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = planar.data() + lineBytes * y;
    uint8_t* dst = out->rgb.data() + lineBytes * y;
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = src[x];
      dst[3 * x + 1] = src[width + x];
      dst[3 * x + 2] = src[2 * width + x];
    }
  }
  return true;
}

void LiftNearBlack(std::vector<uint8_t>* rgb) {
  for (size_t i = 0; i + 2 < rgb->size(); i += 3) {
    uint8_t* p = rgb->data() + i;
    int sum = p[0] + p[1] + p[2];
    // A sum above 21 needs a component of at least 8, which survives the cut to 5 bits. Here 1 to
    // 7 become 8 and zero stays zero, so (3, 0, 0) turns into (8, 0, 0).
    if (sum >= 1 && sum <= 21) {
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] + 7) & 0xF8);
    }
  }
}

std::vector<uint8_t> EncodePcx(const PcxImage& image) {
  std::vector<uint8_t> out(kPcxHeaderSize, 0);
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length coded
  out[3] = 8;   // bits per pixel and plane
  Write16(&out, 8, static_cast<uint16_t>(image.width - 1));
  Write16(&out, 10, static_cast<uint16_t>(image.height - 1));
  Write16(&out, 12, 72);
  Write16(&out, 14, 72);
  out[65] = 3;
  Write16(&out, 66, static_cast<uint16_t>(image.width));
  Write16(&out, 68, 1);  // colour
  for (int y = 0; y < image.height; ++y) {
    for (int plane = 0; plane < 3; ++plane) {
      auto at = [&](int x) {
        return image.rgb[(static_cast<size_t>(y) * image.width + x) * 3 + plane];
      };
      for (int x = 0; x < image.width;) {
        uint8_t value = at(x);
        int run = 1;
        while (x + run < image.width && run < 63 && at(x + run) == value) ++run;
        // A lone value from 192 up also needs a count byte, or the decoder would take it for one:
        // 200 is written as 0xC1 0xC8.
        if (run > 1 || value >= 192) {
          out.push_back(static_cast<uint8_t>(0xC0 | run));
        }
        out.push_back(value);
        x += run;
      }
    }
  }
  return out;
}

}  // namespace lumo
