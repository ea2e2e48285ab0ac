// Volume: the attenuation curve, clamping, and a volume kept for the next
// song.
#include "engine/sound_output.h"

#include <gtest/gtest.h>

#include "engine/playback_engine.h"
#include "playback_fixture.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

// The expected values follow 3000 * log10(level / 100), cut toward zero: level 75 gives -374.8 and
// so -374, not -375. Levels of 0 and below get the floor of -10000, and levels above 100 count as
// 100.
TEST(VolumeToAttenuationTest, ThirtyDecibelsPerDecade) {
  struct Case {
    int level, hundredths;
  } cases[] = {{0, -10000}, {-3, -10000}, {1, -6000}, {10, -3000}, {25, -1806},
               {50, -903},  {75, -374},   {99, -13},  {100, 0},    {130, 0}};
  for (const Case& c : cases) EXPECT_EQ(VolumeToAttenuation(c.level), c.hundredths) << c.level;
}

TEST(SoundStartupTest, TakesTheDeviceItIsGiven) {
  ManualSoundSink sink;
  SoundConfig config;
  config.device = &sink;
  EXPECT_EQ(SoundStartup(config), 0);
  EXPECT_TRUE(SoundReady());
  EXPECT_EQ(SoundDevice(), &sink);
  EXPECT_EQ(EffectValues{}.masterVolume.load(), 100);  // the master volume a player starts with
  SoundShutdown();
  EXPECT_EQ(SoundDevice(), nullptr);
}

TEST_F(PlaybackTest, VolumeIsClampedAndApplied) {
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(TestData("lc-stereo.m4a"));
  ASSERT_TRUE(engine.IsOpen());
  EXPECT_EQ(sink_.BufferVolume(), 0);
  struct Case {
    int master, volume, stored, hundredths;
  } cases[] = {{100, 150, 100, 0}, {100, -5, 0, -10000}, {100, 50, 50, -903}, {50, 50, 50, -1806}};
  // The stored volume is clamped to 0..100 but not scaled by the master; only the device sees
  // both. Master 50 with volume 50 acts as level 25, hence -1806, while volume() still says 50.
  for (const Case& c : cases) {
    EXPECT_EQ(engine.SetVolume(c.master, c.volume), 0);
    EXPECT_EQ(engine.volume(), c.stored);
    EXPECT_EQ(sink_.BufferVolume(), c.hundredths) << c.master << " " << c.volume;
  }
  // When the device refuses, SetVolume returns -1 and volume() keeps the 50 of the last case.
  sink_.RejectVolume(true);
  EXPECT_EQ(engine.SetVolume(100, 80), -1);
  EXPECT_EQ(engine.volume(), 50);
  sink_.RejectVolume(false);
  engine.Stop();
}

// Without an open song SetVolume still succeeds and stores the value, which Play then applies to
// the new buffer. It outlasts the open, and ResetVolume brings back 100.
TEST_F(PlaybackTest, VolumeSetWithoutASongIsUsedByTheNextOpen) {
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  EXPECT_EQ(engine.SetVolume(100, 50), 0);
  EXPECT_EQ(engine.volume(), 50);
  engine.Play(TestData("lc-stereo.m4a"));
  EXPECT_EQ(sink_.BufferVolume(), -903);
  EXPECT_EQ(engine.volume(), 50);
  engine.Stop();
  engine.ResetVolume();
  EXPECT_EQ(engine.volume(), 100);
}

}  // namespace
}  // namespace lumo::test
