/*
 * Builds the drawing surfaces from the embedded pictures and cuts out the window's outline. A
 * picture is decoded into the staging buffer, converted to the display's pixel layout and, for the
 * plate, stretched in bands to the window's height. The staging buffer and its size fields are
 * shared, so a successful load overwrites the one before. RegionFromSurface stands apart from
 * these steps and only reads the surface it is given.
 */
#include "graphics/skin.h"

#include <algorithm>

#include "graphics/pcx.h"
#include "resources/embedded.h"

namespace lumo {

namespace {

// Rectangles handed over at once, and the step the list grows by.
constexpr size_t kRegionBatch = 2000;
constexpr size_t kRegionGrowth = 100;

}  // namespace

const char* PcxResourceName(int resourceId) {
  switch (resourceId) {
    case kHighlightResource:
      return "HighL.pcx";
    case kPlateResource:
      return "Plate.pcx";
    default:
      return "";
  }
}

bool LoadPcxResource(Skin& skin, int resourceId) {
  std::span<const unsigned char> bytes = FindResource(PcxResourceName(resourceId));
  PcxImage image;
  // The skin changes only after a successful decode, so a failed load keeps the previous picture
  // and its size.
  if (bytes.empty() || !DecodePcx(bytes, &image)) return false;
  LiftNearBlack(&image.rgb);
  skin.colorBuffer = std::move(image.rgb);
  skin.imageWidth = image.width;
  skin.imageHeight = image.height;
  return true;
}

std::unique_ptr<Surface> CreatePcxSurface(Skin& skin, const PixelFormat& display, int resourceId) {
  if (!LoadPcxResource(skin, resourceId)) return nullptr;
  const int imageWidth = skin.imageWidth, imageHeight = skin.imageHeight;
  auto surface = Surface::Create(imageWidth, imageHeight, display);
  if (!surface) return nullptr;
  uint8_t* memory = surface->Lock();
  if (memory == nullptr) return nullptr;
  // Green tells the two 16-bit layouts apart: mask 0x3E0 is five bits wide. Pure red becomes
  // 0x7C00 there and 0xF800 in the other layout.
  const bool is555 = display.bitCount == 16 && display.greenMask == 0x3E0;
  for (int y = 0; y < imageHeight; ++y) {
    const uint8_t* src = skin.colorBuffer.data() + static_cast<size_t>(y) * imageWidth * 3;
    uint8_t* dst = memory + static_cast<size_t>(y) * surface->pitch();
    for (int x = 0; x < imageWidth; ++x, src += 3) {
      const uint32_t r = src[0], g = src[1], b = src[2];
      switch (display.bitCount) {
        case 16: {
          uint32_t p = is555 ? (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
                             : (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
          // Bytes are stored lowest first, the order in which Surface::PixelAt reads them back.
          dst[2 * x] = static_cast<uint8_t>(p);
          dst[2 * x + 1] = static_cast<uint8_t>(p >> 8);
          break;
        }
        case 24:
          dst[3 * x] = static_cast<uint8_t>(b);
          dst[3 * x + 1] = static_cast<uint8_t>(g);
          dst[3 * x + 2] = static_cast<uint8_t>(r);
          break;
        case 32: {
          uint32_t p = r << 16 | g << 8 | b;
          for (int k = 0; k < 4; ++k) dst[4 * x + k] = static_cast<uint8_t>(p >> (8 * k));
          break;
        }
        default:
          break;
      }
    }
  }
  // Blt refuses a locked source, so the plate has to be unlocked before its bands are copied.
  surface->Unlock();
  return surface;
}

std::unique_ptr<Surface> BuildCompositionSurface(Skin& skin, std::unique_ptr<Surface>* plate,
                                                 int newHeight, int a, int b, int c, int d) {
  if (plate == nullptr || !*plate) return nullptr;
  Surface& source = **plate;
  auto surface = Surface::Create(source.width(), newHeight, source.format());
  if (!surface) return nullptr;
  const int w = source.width();
  // With bands 28, 63, 70, 75, an 84-row plate and 220 rows, plate rows 0-27 are copied, row 28
  // fills 28-90, rows 29-70 go to 91-132, row 70 fills 133-207, and the last 13 rows shrink into
  // 12. Blt rejects empty rectangles, so a band without rows fails the whole build.
  struct Copy {
    int toTop, toBottom, fromTop, fromBottom;
  } copies[] = {
      {0, a, 0, a},
      {a, a + b, a, a + 1},
      {a + b, b + c, a + 1, c + 1},
      {b + c, b + c + d, c, c + 1},
      {b + c + d, newHeight, c + 1, source.height()},
  };
  for (const Copy& copy : copies) {
    if (!surface->Blt({0, copy.toTop, w, copy.toBottom}, source,
                      {0, copy.fromTop, w, copy.fromBottom})) {
      return nullptr;
    }
  }
  skin.compactHeight = 120;
  // From here imageHeight is the composed height, while colorBuffer still holds the plate's own
  // rows.
  skin.imageHeight = newHeight;
  plate->reset();
  return surface;
}

bool LoadSkinSurfaces(Skin& skin, const PixelFormat& display, const char** failedImage) {
  *failedImage = "";
  skin.highlightSurface = CreatePcxSurface(skin, display, kHighlightResource);
  if (!skin.highlightSurface) {
    *failedImage = PcxResourceName(kHighlightResource);
    return false;
  }
  std::unique_ptr<Surface> plate = CreatePcxSurface(skin, display, kPlateResource);
  if (!plate) {
    *failedImage = PcxResourceName(kPlateResource);
    return false;
  }
  skin.compositionSurface =
      BuildCompositionSurface(skin, &plate, kWindowHeight, kBandA, kBandB, kBandC, kBandD);
  return skin.compositionSurface != nullptr;
}

std::optional<std::vector<Rect>> RegionFromSurface(const Surface* surface, int width, int height,
                                                   uint32_t keyColour) {
  if (surface == nullptr) return std::nullopt;
  width = std::min(width, surface->width());
  height = std::min(height, surface->height());
  // A pixel is the key colour when it reads back as exactly the key: find
  // the one raw value that does (if any) and compare raw values.
  const Rgb key{static_cast<uint8_t>(keyColour >> 16), static_cast<uint8_t>(keyColour >> 8),
                static_cast<uint8_t>(keyColour)};
  const PixelFormat& f = surface->format();
  const uint32_t channels = f.redMask | f.greenMask | f.blueMask;
  const uint32_t keyPixel = surface->PixelOf(key);
  // Reduction loses bits, so the key is expanded again to see whether the format can hold it. In
  // 565, 0xFF00FF survives as 0xF81F, but 0x010101 would come back as black, and then no pixel
  // counts as transparent.
  const bool keyExists = surface->ColourOf(keyPixel) == key;
  auto isKey = [&](int x, int y) {
    // Bits outside the channels, such as the top byte of a 32-bit pixel, must not affect the
    // match.
    return keyExists && (surface->PixelAt(x, y) & channels) == keyPixel;
  };

  std::vector<Rect> region;
  std::vector<Rect> batch;
  batch.reserve(kRegionGrowth);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      if (isKey(x, y)) {
        ++x;
        continue;
      }
      int x1 = x;
      while (x < width && !isKey(x, y)) ++x;
      if (batch.size() == batch.capacity()) batch.reserve(batch.capacity() + kRegionGrowth);
      batch.push_back({x1, y, x, y + 1});
      if (batch.size() == kRegionBatch) {
        region.insert(region.end(), batch.begin(), batch.end());
        // Clearing keeps the capacity, so later batches fill without growing again.
        batch.clear();
      }
    }
  }
  // The last batch is usually short of the limit and has not been handed over yet.
  region.insert(region.end(), batch.begin(), batch.end());
  return region;
}

}  // namespace lumo
