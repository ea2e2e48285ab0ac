// The PCX decoder over arbitrary bytes: it must refuse or decode, never
// read past its input or write past its buffers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumo::PcxImage image;
  if (!lumo::DecodePcx(std::span<const uint8_t>(data, size), &image)) return 0;
  if (image.width < 1 || image.height < 1 || image.width * image.height > lumo::kMaxPcxPixels ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
    __builtin_trap();
  }
  lumo::LiftNearBlack(&image.rgb);
  return 0;
}
