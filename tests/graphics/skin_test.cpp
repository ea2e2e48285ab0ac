// The skin: the PCX decoder, the near-black lift, the surfaces made from
// the pictures, the stretched composition surface and the outline.
#include "graphics/skin.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "graphics/pcx.h"
#include "support/test_support.h"

namespace lumo {
namespace {

PcxImage Picture(int w, int h) {
  PcxImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 7 % 251);
  return image;
}

TEST(PcxTest, DecodesWhatItEncodes) {
  PcxImage image = Picture(30, 7);
  // Long runs, and values of 192 and above, which must be coded as runs.
  std::fill(image.rgb.begin(), image.rgb.begin() + 90, 200);
  std::vector<uint8_t> file = EncodePcx(image);
  PcxImage back;
  ASSERT_TRUE(DecodePcx(file, &back));
  EXPECT_EQ(back.width, 30);
  EXPECT_EQ(back.height, 7);
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST(PcxTest, RefusesPicturesThatDoNotFit) {
  const std::vector<uint8_t> good = EncodePcx(Picture(20, 10));
  struct Case {
    const char* what;
    size_t offset;  // header byte to change, or npos to cut the file
    uint8_t value;
    size_t cut;
  } cases[] = {
      {"shorter than the header", std::string::npos, 0, 100},
      {"cut inside the picture", std::string::npos, 0, good.size() - 5},
      {"Xmax below Xmin", 4, 200, 0},
      {"one plane", 65, 1, 0},
      {"4 bits per pixel", 3, 4, 0},
      {"bytes per line not the width", 66, 22, 0},
      {"more than 66000 pixels", 11, 0x10, 0},  // 20 x 4106
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    if (c.offset == std::string::npos)
      file.resize(c.cut);
    else
      file[c.offset] = c.value;
    PcxImage out;
    EXPECT_FALSE(DecodePcx(file, &out)) << c.what;
  }
}

// A run may run over the end of a scan line into the next one; one that
// runs over the end of the picture is cut where the picture ends.
TEST(PcxTest, RunsCrossLinesAndStopAtTheEnd) {
  std::vector<uint8_t> file = EncodePcx(Picture(2, 2));
  file.resize(kPcxHeaderSize);
  // Line 0: 6 bytes wanted, one run of 9 (3 of them go to line 1); line 1
  // then takes a run of 63, cut at the picture's 12 bytes.
  for (uint8_t b : {0xC9, 10, 0xFF, 20}) file.push_back(b);
  PcxImage out;
  ASSERT_TRUE(DecodePcx(file, &out));
  // Planes of line 0: R = 10 10, G = 10 10, B = 10 10; line 1: R = 10 10,
  // G = 10 20, B = 20 20.
  EXPECT_EQ(out.rgb, (std::vector<uint8_t>{10, 10, 10, 10, 10, 10, 10, 10, 20, 10, 20, 20}));
}

TEST(PcxTest, LiftsNearBlackOnly) {
  struct Case {
    Rgb in, out;
  } cases[] = {
      {{1, 2, 3}, {8, 8, 8}},   {{0, 0, 5}, {0, 0, 8}},         {{0, 0, 0}, {0, 0, 0}},
      {{8, 8, 6}, {8, 8, 6}},   {{7, 7, 7}, {8, 8, 8}},         {{0, 0, 21}, {0, 0, 24}},
      {{0, 0, 22}, {0, 0, 22}}, {{255, 0, 255}, {255, 0, 255}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb{c.in.r, c.in.g, c.in.b};
    LiftNearBlack(&rgb);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{c.out.r, c.out.g, c.out.b}))
        << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
  }
}

TEST(SkinTest, LoadsBothPicturesWithTheirSizes) {
  struct Case {
    int id, width, height;
  } cases[] = {{kHighlightResource, 190, 20}, {kPlateResource, 300, 84}};
  Skin skin;
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadPcxResource(skin, c.id)) << PcxResourceName(c.id);
    EXPECT_EQ(skin.imageWidth, c.width);
    EXPECT_EQ(skin.imageHeight, c.height);
    // After the lift no colour but black has all three components below 8.
    for (size_t i = 0; i < skin.colorBuffer.size(); i += 3) {
      int r = skin.colorBuffer[i], g = skin.colorBuffer[i + 1], b = skin.colorBuffer[i + 2];
      ASSERT_TRUE(r + g + b == 0 || r >= 8 || g >= 8 || b >= 8) << "pixel " << i / 3;
    }
  }
  EXPECT_FALSE(LoadPcxResource(skin, 999));
  EXPECT_EQ(CreatePcxSurface(skin, kFormat565, 999), nullptr);
}

// The plate's top-left pixel lies in the cut-away corner: magenta.
TEST(SkinTest, StoresEachPixelInTheDisplayFormat) {
  struct Case {
    PixelFormat format;
    uint32_t magenta;
  } cases[] = {
      {kFormat565, 0xF81F}, {kFormat555, 0x7C1F}, {kFormat24, 0xFF00FF}, {kFormat32, 0xFF00FF}};
  for (const Case& c : cases) {
    Skin skin;
    auto plate = CreatePcxSurface(skin, c.format, kPlateResource);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->PixelAt(0, 0), c.magenta) << c.format.bitCount;
    // Every pixel reads back as the picture's colour within the format's
    // precision.
    for (int y = 0; y < 84; y += 7) {
      for (int x = 0; x < 300; x += 13) {
        const uint8_t* p = skin.colorBuffer.data() + (y * 300 + x) * 3;
        EXPECT_EQ(plate->PixelAt(x, y), plate->PixelOf({p[0], p[1], p[2]}));
      }
    }
  }
}

TEST(SkinTest, CompositionStretchesThePlateBands) {
  // A plate whose row r is filled with the value r + 1.
  auto plate = Surface::Create(300, 84, kFormat565);
  for (int y = 0; y < 84; ++y) plate->Fill({0, y, 300, y + 1}, static_cast<uint32_t>(y + 1));
  Skin skin;
  auto surface = BuildCompositionSurface(skin, &plate, 220, 28, 63, 70, 75);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(plate, nullptr);  // released
  EXPECT_EQ(skin.compactHeight, 120);
  EXPECT_EQ(skin.imageHeight, 220);
  auto plateRowAt = [&](int y) {
    uint32_t v = surface->PixelAt(0, y);
    for (int x = 1; x < 300; ++x) EXPECT_EQ(surface->PixelAt(x, y), v);
    return static_cast<int>(v) - 1;
  };
  for (int y = 0; y < 28; ++y) EXPECT_EQ(plateRowAt(y), y);
  for (int y = 28; y <= 90; ++y) EXPECT_EQ(plateRowAt(y), 28);
  for (int y = 91; y <= 132; ++y) EXPECT_EQ(plateRowAt(y), y - 62);
  for (int y = 133; y <= 207; ++y) EXPECT_EQ(plateRowAt(y), 70);
  std::set<int> bottom;
  for (int y = 208; y < 220; ++y) {
    EXPECT_GT(plateRowAt(y), y == 208 ? 70 : plateRowAt(y - 1));
    bottom.insert(plateRowAt(y));
  }
  EXPECT_EQ(bottom.size(), 12u);
  EXPECT_EQ(*bottom.begin(), 71);
  EXPECT_EQ(*bottom.rbegin(), 83);  // the window's bottom edge is the plate's
}

TEST(SkinTest, CompositionFailureKeepsThePlate) {
  auto plate = Surface::Create(300, 84, kFormat565);
  Skin skin;
  EXPECT_EQ(BuildCompositionSurface(skin, &plate, 0, 28, 63, 70, 75), nullptr);
  EXPECT_NE(plate, nullptr);
}

// Covered pixels of a rectangle list, as a set of (x, y).
std::set<std::pair<int, int>> Covered(const std::vector<Rect>& rects) {
  std::set<std::pair<int, int>> pixels;
  for (const Rect& r : rects) {
    EXPECT_EQ(r.height(), 1);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) EXPECT_TRUE(pixels.insert({x, y}).second);
  }
  return pixels;
}

TEST(RegionTest, KeyColouredPixelsAreCutOut) {
  for (PixelFormat format : {kFormat565, kFormat555, kFormat24, kFormat32}) {
    auto s = Surface::Create(10, 4, format);
    const uint32_t key = s->PixelOf({255, 0, 255});
    s->Fill({0, 1, 10, 2}, key);                       // a whole key-coloured row
    s->Fill({3, 2, 5, 3}, key);                        // a gap in a row
    s->Fill({0, 3, 1, 4}, s->PixelOf({255, 0, 240}));  // near the key is not the key
    auto rects = RegionFromSurface(s.get(), 10, 4, kSkinKeyColour);
    ASSERT_TRUE(rects.has_value());
    EXPECT_EQ(*rects,
              (std::vector<Rect>{{0, 0, 10, 1}, {0, 2, 3, 3}, {5, 2, 10, 3}, {0, 3, 10, 4}}))
        << format.bitCount;
  }
  EXPECT_FALSE(RegionFromSurface(nullptr, 10, 4, kSkinKeyColour).has_value());
}

TEST(RegionTest, ManyRunsGiveTheSameOutline) {
  // Every other pixel is the key: 150 runs a row, 33000 in all.
  auto s = Surface::Create(300, 220, kFormat565);
  std::set<std::pair<int, int>> expected;
  for (int y = 0; y < 220; ++y) {
    for (int x = 0; x < 300; ++x) {
      if ((x + y) % 2 == 0)
        s->SetPixel(x, y, 0xF81F);
      else
        expected.insert({x, y});
    }
  }
  auto rects = RegionFromSurface(s.get(), 300, 220, kSkinKeyColour);
  ASSERT_TRUE(rects.has_value());
  EXPECT_EQ(rects->size(), 33000u);
  EXPECT_EQ(Covered(*rects), expected);
}

TEST(RegionTest, TheSkinsOutlineHasRoundedCornersAndACompactForm) {
  const char* failed = nullptr;
  Skin skin;
  ASSERT_TRUE(LoadSkinSurfaces(skin, kFormat565, &failed)) << failed;
  auto compact =
      RegionFromSurface(skin.compositionSurface.get(), 300, skin.compactHeight, kSkinKeyColour);
  auto tall = RegionFromSurface(skin.compositionSurface.get(), 300, 220, kSkinKeyColour);
  ASSERT_TRUE(compact && tall);
  auto small = Covered(*compact), whole = Covered(*tall);
  auto lastRow = [](const std::set<std::pair<int, int>>& pixels) {
    int last = -1;
    for (const auto& p : pixels) last = std::max(last, p.second);
    return last;
  };
  EXPECT_EQ(lastRow(small), 119);  // rows 0 to 119 only
  EXPECT_EQ(lastRow(whole), 219);
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 119}, {299, 119}}) {
    EXPECT_FALSE(small.count({x, y})) << x << "," << y;  // cut corners
  }
  for (auto [x, y] : {std::pair{0, 219}, {299, 219}}) EXPECT_FALSE(whole.count({x, y}));
  for (auto [x, y] : {std::pair{150, 0}, {0, 60}, {299, 60}, {150, 119}, {150, 60}}) {
    EXPECT_TRUE(small.count({x, y})) << x << "," << y;
  }
  // Every row of the tall form has pixels, and the two agree on the top.
  for (int y = 0; y < 220; ++y) EXPECT_TRUE(whole.count({150, y})) << y;
  for (const auto& p : small) EXPECT_TRUE(whole.count(p));
}

TEST(SkinToolTest, WritesThePictureAndTheOutline) {
  test::TempDir dir;
  auto picture = test::Run({test::ToolPath(), "skin", dir / "s.ppm", "--text", "Hello 你好"});
  ASSERT_EQ(picture.status, 0) << picture.err;
  std::string ppm = test::ReadFile(dir / "s.ppm");
  EXPECT_EQ(ppm.substr(0, 15), "P6\n300 120\n255\n");
  EXPECT_EQ(ppm.size(), 15u + 300 * 120 * 3);
  auto tall = test::Run({test::ToolPath(), "skin", "--region", "--tall"});
  ASSERT_EQ(tall.status, 0) << tall.err;
  std::istringstream lines(tall.out);
  int left, top, right, bottom, rows = 0, last = -1;
  while (lines >> left >> top >> right >> bottom) {
    EXPECT_LT(left, right);
    EXPECT_EQ(bottom, top + 1);
    if (top != last) ++rows;
    last = top;
  }
  EXPECT_EQ(rows, 220);
}

}  // namespace
}  // namespace lumo
