// The lyric step of a frame with a 300-line lyric file, in normal play and
// after seeks across the whole song, and the desktop lyric line's redraw at
// 1920 pixels, alone and through a new line's fade. Goals: the timeline part
// of the step under 5 us in normal play and under 50 us after a seek; one
// redraw under 3 ms; no redraw while neither the text nor the level changes
// (the "redraws" counter).
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/font_renderer.h"
#include "graphics/frame_fonts.h"
#include "graphics/game_tool.h"
#include "graphics/skin.h"
#include "lyrics/lyric_panel.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "platform/overlay_window_memory.h"
#include "settings/settings.h"

namespace lumo {
namespace {

constexpr int kLines = 300;
constexpr int32_t kLineGap = 400;  // centiseconds: a 20-minute song

const char* const kWords[] = {"月亮代表我的心", "Moon river, wider than a mile", "你问我爱你有多深",
                              "I'm crossing you in style some day"};

std::string ThreeHundredLines() {
  std::string text = "[ti:bench]\r\n[offset:120]\r\n";
  for (int i = 0; i < kLines; ++i) {
    int cs = i * kLineGap;
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", cs / 6000, cs / 100 % 60, cs % 100);
    text += tag + std::string(kWords[i % 4]) + "\r\n";
  }
  return text;
}

// The composition surface, the fonts and a lyric window in memory.
struct Scene {
  Scene() {
    SetAnsiCodePage(kCodePageUtf8);
    const char* failed = nullptr;
    LoadSkinSurfaces(skin, kFormat565, &failed);
    GameToolInit(skin.gameTool, skin.compositionSurface.get());
    SetFontSurface(skin.compositionSurface.get(), &skin.gameTool);
    FontInit(kLatinFace, 9, FrameChineseFace(9).c_str(), 9);
    SetOverlayWindowSystem(&overlays);
    ToggleLyricMode(lyrics);
    lyrics.timeline.LoadText(ThreeHundredLines());
  }
  Skin skin;
  MemoryOverlayWindowSystem overlays{OverlayScreen{0, 1920, 1039}};
  LyricState lyrics;
  Settings settings;
  std::string lyricFile;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Normal play: a frame every 33 ms, so the cursor moves every 12th frame.
void BM_AdvanceNormalPlay(benchmark::State& state) {
  Scene& s = TheScene();
  int32_t position = 0;
  for (auto _ : state) {
    position = position >= kLines * kLineGap ? 0 : position + 3;
    s.lyrics.timeline.Advance(position, s.settings.lyricLead);
    benchmark::DoNotOptimize(s.lyrics.timeline.cursor());
  }
}
BENCHMARK(BM_AdvanceNormalPlay);

// Every step a seek from one end of the song to the other.
void BM_AdvanceAfterSeek(benchmark::State& state) {
  Scene& s = TheScene();
  bool end = false;
  for (auto _ : state) {
    end = !end;
    s.lyrics.timeline.Advance(end ? kLines * kLineGap : 0, s.settings.lyricLead);
    benchmark::DoNotOptimize(s.lyrics.timeline.cursor());
  }
}
BENCHMARK(BM_AdvanceAfterSeek);

// The whole step as the frame runs it: Advance, then the five panel rows
// drawn with the font renderer (every frame while lyrics are loaded) and
// the window update.
void BM_LyricStepNormalPlay(benchmark::State& state) {
  Scene& s = TheScene();
  s.skin.gameTool.surfaceMemory = s.skin.compositionSurface->Lock();
  int32_t position = 0;
  uint64_t redraws = LyricWindowRedraws();
  for (auto _ : state) {
    position = position >= kLines * kLineGap ? 0 : position + 3;
    RunLyricStep(s.lyrics, s.settings, position, "", &s.lyricFile, 33);
  }
  state.counters["redraws/step"] =
      static_cast<double>(LyricWindowRedraws() - redraws) / static_cast<double>(state.iterations());
  s.skin.gameTool.surfaceMemory = nullptr;
  s.skin.compositionSurface->Unlock();
}
BENCHMARK(BM_LyricStepNormalPlay);

void BM_LyricStepAfterSeek(benchmark::State& state) {
  Scene& s = TheScene();
  s.skin.gameTool.surfaceMemory = s.skin.compositionSurface->Lock();
  bool end = false;
  for (auto _ : state) {
    end = !end;
    RunLyricStep(s.lyrics, s.settings, end ? kLines * kLineGap : 0, "", &s.lyricFile, 33);
  }
  s.skin.gameTool.surfaceMemory = nullptr;
  s.skin.compositionSurface->Unlock();
}
BENCHMARK(BM_LyricStepAfterSeek);

// A steady line: after its fade, frames leave the window alone.
void BM_LyricStepSteadyLine(benchmark::State& state) {
  Scene& s = TheScene();
  s.skin.gameTool.surfaceMemory = s.skin.compositionSurface->Lock();
  s.lyrics.timeline.Advance(0, s.settings.lyricLead);
  s.lyrics.timeline.Advance(5000, s.settings.lyricLead);
  for (int i = 0; i < 10; ++i) RunLyricStep(s.lyrics, s.settings, 5000, "", &s.lyricFile, 33);
  uint64_t redraws = LyricWindowRedraws();
  for (auto _ : state) RunLyricStep(s.lyrics, s.settings, 5000, "", &s.lyricFile, 33);
  state.counters["redraws"] = static_cast<double>(LyricWindowRedraws() - redraws);
  s.skin.gameTool.surfaceMemory = nullptr;
  s.skin.compositionSurface->Unlock();
}
BENCHMARK(BM_LyricStepSteadyLine);

// One redraw of the line on a 1920-pixel screen (the level changes every time).
void BM_LyricWindowRedraw1920(benchmark::State& state) {
  LyricState& lyrics = TheScene().lyrics;
  lyrics.windowText = Utf8ToAnsi("月亮代表我的心 Moon river");
  int level = 0;
  for (auto _ : state) {
    lyrics.windowLevel = level = (level + 64) % 256;
    DrawLyricWindow(lyrics);
  }
}
BENCHMARK(BM_LyricWindowRedraw1920)->Unit(benchmark::kMillisecond);

// A new line through its fade as the frames draw it: the text changes at
// level 0, then the four levels up to full.
void BM_LyricLineFade1920(benchmark::State& state) {
  LyricState& lyrics = TheScene().lyrics;
  size_t line = 0;
  for (auto _ : state) {
    lyrics.windowText = Utf8ToAnsi(kWords[line++ % 4]);
    for (int level : {0, 64, 127, 191, 254}) {
      lyrics.windowLevel = level;
      DrawLyricWindow(lyrics);
    }
  }
}
BENCHMARK(BM_LyricLineFade1920)->Unit(benchmark::kMillisecond);

// One step of a karaoke line's fill at full level: a 20-character line
// filled over the frames of its second (the columns the fill moved over).
void BM_LyricWindowFill1920(benchmark::State& state) {
  LyricState& lyrics = TheScene().lyrics;
  lyrics.windowText = Utf8ToAnsi("月亮代表我的心 Moon river");
  lyrics.windowLevel = 254;
  lyrics.windowSung = -1;
  DrawLyricWindow(lyrics);
  int step = 0;
  for (auto _ : state) {
    lyrics.windowSung = (step++ % 34) * 20.0 / 33;
    DrawLyricWindow(lyrics);
  }
}
BENCHMARK(BM_LyricWindowFill1920)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo

BENCHMARK_MAIN();
