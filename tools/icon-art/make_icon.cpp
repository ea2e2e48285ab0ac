// Draws Lumo's application icon (a note on a rounded square) and writes it
// as PNG files at the desktop's usual sizes: OUT/<n>x<n>/apps/lumo.png.
// Usage: make-icon OUT_FOLDER
//
// The PNG files are written uncompressed (stored deflate blocks), so the
// generator needs nothing beyond the C++ library.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// --- PNG ---

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static uint32_t table[256];
  // Entry 1 tells whether the table is built: it is nonzero afterwards, whereas entry 0 stays 0
  // and could not serve as the mark.
  if (table[1] == 0) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  // Inverting on entry and again on return lets a caller pass an earlier result as `crc` to
  // continue over more data; the default 0 starts from all ones.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(v >> shift));
}

// The length counts the data alone, but the checksum covers the type as well: the 13-byte IHDR
// data gives length 13 and a CRC over 17 bytes.
void Chunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png->insert(png->end(), body.begin(), body.end());
  PutBig32(png, Crc32(body.data(), body.size()));
}

// RGBA rows -> PNG bytes.
std::vector<uint8_t> EncodePng(int size, const std::vector<uint8_t>& rgba) {
  // Each row gains a leading filter byte, so a 16-pixel icon gives 16 * (1 + 64) = 1040 bytes.
  std::vector<uint8_t> raw;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgba.begin() + y * size * 4, rgba.begin() + (y + 1) * size * 4);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // The two Adler-32 sums run over the raw rows, not over the block headers added below.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block has a 16-bit length, so longer data is split: 256 pixels give 262400 bytes,
  // four blocks of 65535 and a last one of 260. The `pos == 0` test lets even empty data produce
  // its one final block.
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t len = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(len));
    z.push_back(uint8_t(len >> 8));
    // The length is followed by its complement, both low byte first, unlike the big-endian numbers
    // elsewhere in the PNG.
    z.push_back(uint8_t(~len));
    z.push_back(uint8_t(~len >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + len);
    pos += len;
    if (last) break;
  }
  PutBig32(&z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(&header, size);
  PutBig32(&header, size);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Chunk(&png, "IHDR", header);
  Chunk(&png, "IDAT", z);
  Chunk(&png, "IEND", {});
  return png;
}

// --- The picture, in a unit square ---

bool InRoundedSquare(double x, double y) {
  // Margin and corner radius. Clamping finds the nearest point of the inner square 0.24 to 0.76,
  // and the distance to it rounds the corners: (0.05, 0.05) is about 0.27 from (0.24, 0.24), so it
  // falls outside.
  const double m = 0.04, r = 0.2;
  double cx = std::clamp(x, m + r, 1 - m - r), cy = std::clamp(y, m + r, 1 - m - r);
  return x >= m && x <= 1 - m && y >= m && y <= 1 - m && std::hypot(x - cx, y - cy) <= r;
}

// Turns the offset into the ellipse's own axes before testing it. As y grows downwards, a negative
// tilt raises the right end.
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry, double tilt) {
  double dx = x - cx, dy = y - cy;
  double u = dx * std::cos(tilt) + dy * std::sin(tilt),
         v = -dx * std::sin(tilt) + dy * std::cos(tilt);
  return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
}

// A pair of beamed eighth notes.
bool InNote(double x, double y) {
  if (InEllipse(x, y, 0.33, 0.70, 0.115, 0.08, -0.35)) return true;
  if (InEllipse(x, y, 0.69, 0.62, 0.115, 0.08, -0.35)) return true;
  if (x >= 0.405 && x <= 0.45 && y >= 0.27 && y <= 0.70) return true;  // left stem
  if (x >= 0.765 && x <= 0.81 && y >= 0.19 && y <= 0.62) return true;  // right stem
  // The beam from the top of one stem to the other.
  double top = 0.27 + (x - 0.405) * (0.19 - 0.27) / (0.81 - 0.405);
  // The beam is 0.1 high at every x and slopes with the stem tops: halfway, at x = 0.6075, it
  // spans y 0.23 to 0.33.
  return x >= 0.405 && x <= 0.81 && y >= top && y <= top + 0.1;
}

std::vector<uint8_t> Draw(int size) {
  const int n = 4;  // samples per pixel side
  std::vector<uint8_t> rgba(size * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double cover = 0, note = 0;
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid within the pixel, scaled to the unit square
          // so that one picture serves every size.
          double x = (px + (sx + 0.5) / n) / size, y = (py + (sy + 0.5) / n) / size;
          if (!InRoundedSquare(x, y)) continue;
          cover += 1;
          note += InNote(x, y);
        }
      }
      // Reaches exactly 1 on the last row; the max avoids dividing by zero for a one-pixel icon.
      double t = double(py) / std::max(1, size - 1);
      // Background: teal at the top to deep blue at the bottom.
      double r = 0x1F + (0x24 - 0x1F) * t, g = 0xB5 + (0x4A - 0xB5) * t,
             b = 0xC9 + (0xA8 - 0xC9) * t;
      // Divides by the covered samples, not all 16, because PNG colour is not premultiplied by
      // alpha. With 8 samples covered and 4 of them in the note, the colour is half white and
      // alpha is 128; dividing by 16 would tint the edges wrongly.
      double white = cover > 0 ? note / cover : 0;
      uint8_t* p = &rgba[(py * size + px) * 4];
      p[0] = uint8_t(std::lround(r + (255 - r) * white));
      p[1] = uint8_t(std::lround(g + (255 - g) * white));
      p[2] = uint8_t(std::lround(b + (255 - b) * white));
      p[3] = uint8_t(std::lround(255 * cover / (n * n)));
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon OUT_FOLDER\n");
    return 2;
  }
  for (int size : kSizes) {
    std::string folder =
        std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> png = EncodePng(size, Draw(size));
    std::ofstream out(folder + "/lumo.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A failed open shows up here too, since writing to an unopened stream leaves it in a failed
    // state.
    if (!out) {
      std::fprintf(stderr, "make-icon: cannot write %s/lumo.png\n", folder.c_str());
      return 1;
    }
  }
  return 0;
}
