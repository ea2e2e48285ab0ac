#pragma once
// Shared by the frame tests: a fake window side that records what the
// frame asks of it, and a fixture that sets up the skin, the fonts, a
// sound device moved by the test, the engine and the frame, with helpers
// that play recorded input into it frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_events.h"
#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/player_frame.h"
#include "shell/frame/shell_services.h"
#include "support/manual_sound_sink.h"

namespace lumo::test {

// The path a conversion job is writing, as the playlist and the frame see
// it ("": none), at the percent the fixture's conversionProgress_ holds.
void SetConversionTarget(const std::string& path);

// One object for the three services, as in the shells.
class FakeServices : public ShellWindow, public LyricDisplays, public SongFileTools {
 public:
  void PresentFrame() override { ++presents; }
  void SetTopmost(bool on) override { Log("Topmost " + std::to_string(on)); }
  void SetMenuCheck(int id, bool checked) override {
    Log("Check " + std::to_string(id) + " " + std::to_string(checked));
  }
  void SetMenuText(int id, const std::u16string& text) override;
  std::string ChooseFolder() override {
    Log("ChooseFolder");
    return folder;
  }
  std::vector<std::string> ChooseFilesToOpen() override {
    Log("ChooseFiles");
    return files;
  }
  void MinimizeToTray() override { Log("MinimizeToTray"); }
  void RestoreFromTray() override { Log("RestoreFromTray"); }
  void StartWindowDrag(int x, int y) override {
    Log("Drag " + std::to_string(x) + " " + std::to_string(y));
  }
  void SetCursor(CursorShape shape) override { cursor = shape; }
  void SetTooltip(const std::u16string& text, const LayoutRect&) override { tooltip = text; }
  void Quit() override { Log("Quit"); }
  void ToggleLyricMode(bool on) override { Log("LyricMode " + std::to_string(on)); }
  void LoadLyrics(const std::string& songPath, std::string*) override {
    Log("LoadLyrics " + songPath);
  }
  void LyricStep(int64_t) override { ++lyricSteps; }
  bool LyricsAnimating() const override { return animating; }
  int64_t NextLyricMomentCs() const override { return nextLyricMoment; }
  void ClearLyricLine() override { ++lyricLineClears; }
  bool LyricLineTime(int row, int32_t* timeCs) const override {
    if (row < 0 || row >= static_cast<int>(lyricRowTimes.size()) || lyricRowTimes[row] < 0)
      return false;
    *timeCs = lyricRowTimes[row];
    return true;
  }
  void ImportLyricFile(const std::string& lrc, const std::string& song) override {
    Log("ImportLyric " + lrc + " " + song);
  }
  void RemoveLyricFile(const std::string& song) override { Log("RemoveLyric " + song); }
  void ShowPitchMessage() override { Log("Pitch"); }
  void ShowTempoMessage() override { Log("Tempo"); }
  void ShiftLyricOffset(int deltaMs) override { Log("LyricOffset " + std::to_string(deltaMs)); }
  void OpenTagEditor(const std::string& song, int index) override {
    Log("OpenTagEditor " + song + " " + std::to_string(index));
  }
  bool TagEditorOpen() const override { return tagEditorOpen; }
  void SwitchTagEditor(const std::string& song, int index) override {
    Log("SwitchTagEditor " + song + " " + std::to_string(index));
  }
  void SaveToWav(const std::string& song) override { Log("SaveToWav " + song); }

  void Log(const std::string& call) { calls.push_back(call); }
  // The calls recorded since the last Take, and forgets them.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  // The Yes/No questions asked (UTF-8, with their caption) and the answer.
  std::vector<std::string> questions;
  bool answerYes = true;
  int presents = 0;
  int lyricSteps = 0;
  CursorShape cursor = CursorShape::kArrow;
  std::u16string tooltip;
  std::string folder;
  std::vector<std::string> files;
  bool tagEditorOpen = false;
  bool animating = false;
  std::vector<int32_t> lyricRowTimes;  // per panel row; -1: no line there
  int64_t nextLyricMoment = INT64_MAX;
  int lyricLineClears = 0;
};

class FrameTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A playlist of `count` entries "/m/s0.m4a" ... titled s0 ...
  void FillPlaylist(int count);
  // Real songs from the shared media folder.
  std::string Song(const std::string& name) const;

  // One frame, 40 ms after the last.
  void Frame();
  // Frames for `ms` milliseconds.
  void Frames(int ms);
  void MoveTo(int x, int y);
  void Press(int x, int y);
  void Release();
  void Click(int x, int y);
  void DoubleClick(int x, int y);
  void KeyDown(int x11Keycode);
  void KeyUp(int x11Keycode);
  void Key(int x11Keycode);
  void Wheel(int delta);
  // The y of the middle of list row k.
  static int RowY(int k) { return 30 + 12 * k + 5; }

  ListState& list() { return frame_->state().list; }
  std::string Order() const;
  std::vector<int> Selection();

  ManualSoundSink sink_;
  EngineEventQueue queue_;
  FakeServices services_;
  EffectValues effects_;  // the engine's switches; settings keep their own copy
  std::atomic<float> conversionProgress_{0.0f};
  Skin skin;  // the frame's surfaces (skin_ holds the composed skin's pixels)
  Playlist playlist_;  // the frame's songs; a new one for each SetUp
  Settings settings;   // the frame's settings, as start-up leaves them without a file
  std::unique_ptr<PlaybackEngine> engine_;
  std::unique_ptr<PlayerFrame> frame_;
  std::vector<uint32_t> skin_;  // the composed skin before the first frame
  int64_t now_ = 100000;
};

}  // namespace lumo::test
