// The player window's frame on the off-screen composition surface.
// Goals: a frame with every area dirty under 1 ms; a playing frame, where
// the time text (and the seek bar with it) changes, under 100 us; each
// step on the playlist (scroll, select all, move an entry, delete half)
// with its frame under 16 ms with 10,000 songs, beside the same with 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/key_codes.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"
#include "shell/frame/shell_services.h"
#include "text/chinese_conversion.h"
#include "text/text_mode.h"

namespace lumo {
namespace {

class NullServices : public ShellWindow, public LyricDisplays, public SongFileTools {
 public:
  void PresentFrame() override {}
  void SetTopmost(bool) override {}
  void SetMenuCheck(int, bool) override {}
  void SetMenuText(int, const std::u16string&) override {}
  std::string ChooseFolder() override { return {}; }
  std::vector<std::string> ChooseFilesToOpen() override { return {}; }
  void MinimizeToTray() override {}
  void RestoreFromTray() override {}
  void StartWindowDrag(int, int) override {}
  void SetCursor(CursorShape) override {}
  void SetTooltip(const std::u16string&, const LayoutRect&) override {}
  void Quit() override {}
  void ToggleLyricMode(bool) override {}
  void LoadLyrics(const std::string&, std::string*) override {}
  void LyricStep(int64_t) override {}
  bool LyricsAnimating() const override { return false; }
  void ImportLyricFile(const std::string&, const std::string&) override {}
  void RemoveLyricFile(const std::string&) override {}
  void ShowPitchMessage() override {}
  void ShowTempoMessage() override {}
  void OpenTagEditor(const std::string&, int) override {}
  bool TagEditorOpen() const override { return false; }
  void SwitchTagEditor(const std::string&, int) override {}
  void SaveToWav(const std::string&) override {}
};

// A device that never plays: the song stays at its start and nothing
// streams while the frames are measured.
class StillSink : public SoundSink {
  class Buffer : public SoundBuffer {
   public:
    explicit Buffer(uint32_t bytes) : ring_(bytes) {}
    bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override {
      region->piece1 = ring_.data() + offset;
      region->bytes1 = std::min<uint32_t>(bytes, ring_.size() - offset);
      region->piece2 = ring_.data();
      region->bytes2 = bytes - region->bytes1;
      return true;
    }
    void Unlock(const SoundRegion&) override {}
    bool Play() override { return true; }
    void Stop() override {}
    uint32_t PlayCursor() const override { return 0; }
    bool SetVolume(int) override { return true; }

   private:
    std::vector<uint8_t> ring_;
  };

 public:
  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc,
                                                 PeriodPlayed) override {
    return std::make_unique<Buffer>(desc.bytes);
  }
};

// The skin, the fonts, a playlist of 20 songs with Chinese titles and an
// engine that plays a 3-minute stereo song (on a device that never moves), in GBK as a Chinese
// system has it.
struct Scene {
  Scene() {
    SetAnsiCodePage(kCodePageGbk);
    const char* failed = nullptr;
    SetUpFrameGraphics(skin, kFormat565, &failed);
    const char* titles[] = {"Morning Light", "月亮代表我的心 - 邓丽君", "Blue Harbour (live)",
                            "後來 - 刘若英", "Paper Lanterns"};
    for (int i = 0; i < 20; ++i) {
      const std::string name = Utf8ToAnsi(titles[i % 5]) + ".m4a";
      playlist.AddEntry("/music/" + name, name, "");
    }
    playlist.currentSongNo = 5;
    engine.Play(bench::MakeSong(180, 5, 48000));
    frame = std::make_unique<PlayerFrame>(FrameServices{services, services, services}, engine, skin,
                                          playlist, settings);
    frame->RunFrame(now);
    frame->OnMouseMove(128, 110);  // over the play button
    ListState& list = frame->state().list;
    list.scrollTop = 3;
    list.focusRow = 4;
    list.selection = {4, 6};
  }
  Skin skin;
  Playlist playlist;
  Settings settings;
  NullServices services;
  StillSink sink;
  EffectValues effects;
  PlaybackEngine engine{effects, &sink, nullptr};
  std::unique_ptr<PlayerFrame> frame;
  int64_t now = 1000000;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_FrameEveryAreaDirty(benchmark::State& state) {
  Scene& s = TheScene();
  ShellState& st = s.frame->state();
  for (auto _ : state) {
    st.flags.listDirty = st.flags.bitrateDirty = st.flags.indicatorsDirty = true;
    st.flags.hoverDirty = true;
    st.seek.drawnPosition = -1;
    st.timers.lastSongLine = s.now - 1000;
    s.now += 40;
    s.frame->RunFrame(s.now);
  }
}
BENCHMARK(BM_FrameEveryAreaDirty)->Unit(benchmark::kMicrosecond);

// The same in traditional mode: every text drawn is shown converted (the
// shown forms are kept, so a frame converts only what is new).
void BM_FrameEveryAreaDirtyTraditional(benchmark::State& state) {
  lumo::LoadConversionTables();
  lumo::SetTraditionalConverter(lumo::ToTraditional);
  lumo::SetTraditionalShown(true);
  BM_FrameEveryAreaDirty(state);
  lumo::SetTraditionalShown(false);
}
BENCHMARK(BM_FrameEveryAreaDirtyTraditional)->Unit(benchmark::kMicrosecond);

void BM_PlayingFrameTimeText(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.now += 1000;
    s.frame->RunFrame(s.now);
  }
}
BENCHMARK(BM_PlayingFrameTimeText)->Unit(benchmark::kMicrosecond);

// A frame between the passes: input handling only.
void BM_FrameWithoutChange(benchmark::State& state) {
  Scene& s = TheScene();
  s.now += 1000;
  s.frame->RunFrame(s.now);
  for (auto _ : state) s.frame->RunFrame(s.now);
}
BENCHMARK(BM_FrameWithoutChange)->Unit(benchmark::kMicrosecond);

// The playlist's steps as a user takes them, each with the frame that
// draws the list after it.
enum ListStep { kScroll, kSelectAll, kMoveEntry, kDeleteHalf };

void FillList(Scene& s, int count) {
  s.playlist.Clear();
  for (int i = 0; i < count; ++i) {
    const std::string name = "Artist " + std::to_string(i % 97) + " - Song " +
                             std::to_string(i) + ".m4a";
    s.playlist.AddEntry("/music/" + name, name, "");
  }
  s.playlist.currentSongNo = count / 2;
  ListState& list = s.frame->state().list;
  list.scrollTop = 0;
  list.focusRow = 0;
  list.selection = {0};
}

void BM_ListStep(benchmark::State& state) {
  Scene& s = TheScene();
  const int count = static_cast<int>(state.range(0));
  const auto step = static_cast<ListStep>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    FillList(s, count);
    if (step == kDeleteHalf) {
      for (int i = 0; i < count; i += 2) s.frame->state().list.selection.insert(i);
    }
    state.ResumeTiming();
    switch (step) {
      case kScroll:
        s.frame->OnWheel(-120);
        break;
      case kSelectAll:
        s.frame->OnModifiers(true, false);
        s.frame->OnKeyDown(xkey::kA, false, false);
        s.frame->OnKeyUp(xkey::kA, false, false);
        break;
      case kMoveEntry:
        MovePlaylistEntry(s.playlist, 0, count - 1);
        break;
      case kDeleteHalf:
        s.frame->state().menuX = 150;  // over the list
        s.frame->state().menuY = 50;
        s.frame->ExecuteMenuCommand(menu::kDelete);
        break;
    }
    s.now += 40;
    s.frame->state().flags.listDirty = true;
    s.frame->RunFrame(s.now);
    s.frame->OnModifiers(false, false);
  }
}
BENCHMARK(BM_ListStep)
    ->ArgNames({"songs", "step"})
    ->ArgsProduct({{20, 10000}, {kScroll, kSelectAll, kMoveEntry, kDeleteHalf}})
    ->Iterations(30)  // each one fills the list anew, outside the timing
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo

BENCHMARK_MAIN();
