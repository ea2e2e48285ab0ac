// A frame's text on a warm glyph cache, and composing the 300 x 220
// surface from the plate, against a plain copy of the surface (the floor).
// Goal: a frame's text costs under 50 us, so the 33 ms frame never waits
// on it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "platform/code_page.h"

namespace lumo {
namespace {

// The skin and the fonts, made once, in GBK as a Chinese system has them.
struct Scene {
  Scene() {
    SetAnsiCodePage(kCodePageGbk);
    const char* failed = nullptr;
    LoadSkinSurfaces(skin, kFormat565, &failed);
    GameToolInit(skin.gameTool, skin.compositionSurface.get());
    SetFontSurface(skin.compositionSurface.get(), &skin.gameTool);
    FontInit(kLatinFace, 10, FrameChineseFace(10).c_str(), 10);
    const char* titles[] = {"Morning Light", "月亮代表我的心 - 邓丽君", "Blue Harbour (live)",
                            "後來 - 刘若英", "Paper Lanterns"};
    for (int k = 0; k < 5; ++k)
      rows.push_back(std::to_string(k + 1) + ". " + Utf8ToAnsi(titles[k]));
  }
  Skin skin;
  std::vector<std::string> rows;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void DrawFrameText() {
  Scene& s = TheScene();
  const std::string list = FrameChineseFace(10), small = FrameChineseFace(9);
  FontSelect(kLatinFace, 10, list.c_str(), 10);
  for (int k = 0; k < 5; ++k) {
    DrawTextGlyphs(32, 30 + 12 * k, 0, s.rows[k], -1, k == 0 ? 0x00FFFF : 0xFFFFFF,
                   274 - 7 - 25 - 8);
  }
  FontSelect(kLatinFace, 9, small.c_str(), 9);
  DrawTextGlyphs(72, 14, 0, "0:01:05/0:03:05 44100Hz stereo 48kb", -1, 0x9D9D9D, -1);
  DrawTextGlyphs(25, 14, 0, "48kb", -1, 0xFFFFFF, -1);
}

void BM_FrameTextWarm(benchmark::State& state) {
  Skin& skin = TheScene().skin;
  skin.gameTool.surfaceMemory = skin.compositionSurface->Lock();
  DrawFrameText();  // fills the glyph cache
  for (auto _ : state) {
    DrawFrameText();
    benchmark::ClobberMemory();
  }
  skin.gameTool.surfaceMemory = nullptr;
  skin.compositionSurface->Unlock();
}
BENCHMARK(BM_FrameTextWarm)->Unit(benchmark::kMicrosecond);

void BM_ComposeSurface(benchmark::State& state) {
  Skin& skin = TheScene().skin;
  auto master = CreatePcxSurface(skin, kFormat565, kPlateResource);
  for (auto _ : state) {
    auto plate = Surface::Create(300, 84, kFormat565);
    plate->Blt({0, 0, 300, 84}, *master, {0, 0, 300, 84});
    auto surface = BuildCompositionSurface(skin, &plate, 220, kBandA, kBandB, kBandC, kBandD);
    benchmark::DoNotOptimize(surface.get());
  }
}
BENCHMARK(BM_ComposeSurface)->Unit(benchmark::kMicrosecond);

void BM_RegionTall(benchmark::State& state) {
  Skin& skin = TheScene().skin;
  for (auto _ : state) {
    auto rects = RegionFromSurface(skin.compositionSurface.get(), 300, 220, kSkinKeyColour);
    benchmark::DoNotOptimize(rects);
  }
}
BENCHMARK(BM_RegionTall)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFloor(benchmark::State& state) {
  std::vector<uint8_t> from(300 * 220 * 2, 1), to(300 * 220 * 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumo

BENCHMARK_MAIN();
