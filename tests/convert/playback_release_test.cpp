// A job never writes a song while the player plays it: the worker stops
// the engine first.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "convert_support.h"
#include "engine/engine_events.h"
#include "engine/sound_output.h"
#include "shell/wiring/wiring.h"
#include "support/manual_sound_sink.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;

class PlaybackReleaseTest : public test::NoChildrenLeft {
 protected:
  void SetUp() override {
    SoundConfig config;
    config.device = &sink_;
    ASSERT_EQ(SoundStartup(config), 0);
  }
  void TearDown() override {
    StopConversionService();
    engine_.Close();
    SoundShutdown();
    NoChildrenLeft::TearDown();
  }
  std::string Copy(const std::string& medium, const std::string& name) {
    std::filesystem::copy_file(test::TestData(medium), dir / name);
    return dir / name;
  }

  test::ManualSoundSink sink_;
  EngineEventQueue queue_;
  EffectValues effects_;
  PlaybackEngine engine_{effects_, &sink_, queue_.Handler()};
  TempDir dir;
};

TEST_F(PlaybackReleaseTest, PlaybackOfTheTargetStopsBeforeTheJobWrites) {
  // song.mp3 is queued for song.m4a; then a song of that name appears and
  // plays (the user copied it in meanwhile).
  std::string target = Copy("conv-stereo.mp3", "song.mp3");
  ASSERT_EQ(QueueConversion(&target, {}), 1);
  ASSERT_EQ(target, dir / "song.m4a");
  Copy("he2-stereo.m4a", "song.m4a");
  engine_.Play(target);
  ASSERT_TRUE(engine_.IsOpen());

  std::mutex lock;
  int playingWhenFinished = -1, result = -1;
  ConversionWiring wiring;
  wiring.engine = &engine_;
  wiring.finished = [&](const ConversionJob&, int ok, const std::string&) {
    std::lock_guard<std::mutex> hold(lock);
    playingWhenFinished = engine_.IsOpen();
    result = ok;
  };
  ASSERT_TRUE(StartConversionService(wiring));
  ASSERT_TRUE(test::Eventually([&] {
    std::lock_guard<std::mutex> hold(lock);
    return result != -1;
  }));
  EXPECT_EQ(playingWhenFinished, 0);
  EXPECT_FALSE(engine_.IsOpen());
  // The song that appeared is never replaced: the job gives up.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(test::ReadFile(target), test::ReadFile(test::TestData("he2-stereo.m4a")));
}

TEST_F(PlaybackReleaseTest, OtherSongsPlayOn) {
  std::string playing = Copy("he2-stereo.m4a", "Song.m4a");
  engine_.Play(playing);
  ASSERT_TRUE(engine_.IsOpen());
  for (const std::string& other : {dir / "song.m4a", dir / "other.m4a", std::string()}) {
    StopPlaybackOf(engine_, other);
    EXPECT_TRUE(engine_.IsOpen()) << other;
  }
  StopPlaybackOf(engine_, playing);
  EXPECT_FALSE(engine_.IsOpen());
}

}  // namespace
}  // namespace lumo
