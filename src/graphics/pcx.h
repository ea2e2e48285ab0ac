#pragma once
// PCX pictures as the skin stores them: version 5, run-length coded, 8 bits
// per pixel, 3 colour planes (each scan line holds the red, then the green,
// then the blue plane), no palette.
#include <cstdint>
#include <span>
#include <vector>

namespace lumo {

// The most pixels a skin picture may have (the staging buffer holds
// 300 x 220 pixels).
constexpr int kMaxPcxPixels = 66000;
constexpr int kPcxHeaderSize = 128;

struct PcxImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue triples, rows packed, top row first
};

// Decodes a whole PCX file into `out`. Refuses (false, `out` untouched) a
// file shorter than its header, a picture that is not 8 bits x 3 planes
// with one plane's bytes per line equal to its width, an empty picture or
// one of more than kMaxPcxPixels, and coded data that runs out before the
// last scan line is complete. A run that overshoots the end of a scan line
// continues into the next one; one that overshoots the last line is cut.
bool DecodePcx(std::span<const uint8_t> file, PcxImage* out);

// The near-black lift: every pixel whose red + green + blue is 1 to 21 has
// each component c replaced by (c + 7) & 0xF8, so that no colour but pure
// black turns black when reduced to 5 or 6 bits per channel.
void LiftNearBlack(std::vector<uint8_t>* rgb);

// Encodes `image` as a version-5 PCX file with runs (the inverse of
// DecodePcx); used by the skin's art generator and by tests.
std::vector<uint8_t> EncodePcx(const PcxImage& image);

}  // namespace lumo
