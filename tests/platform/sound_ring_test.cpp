// The ring every sound back end takes from: the volume, a pause and a
// resume change what the device gets in its very next period, with short
// fades, and no byte of the song is lost or repeated around a pause.
#include "platform/sound_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <vector>

namespace lumo {
namespace {

constexpr unsigned kRate = 44100;
constexpr uint32_t kPeriodFrames = 1024;
constexpr uint32_t kFadeFrames = kRate * kSoundFadeMs / 1000;

// A stereo ring whose frame i holds the value 1000 + i % 20000 in both
// channels (so that every frame tells where it came from), playing, and
// counting its reports.
struct Fixture {
  Fixture() : ring(Desc(), [this](uint32_t) { ++reports; }) {
    SoundRegion region;
    EXPECT_TRUE(ring.Lock(0, ring.desc().bytes, &region));
    auto* s = reinterpret_cast<int16_t*>(region.piece1);
    for (uint32_t i = 0; i < region.bytes1 / 4; ++i) s[2 * i] = s[2 * i + 1] = Value(i);
    ring.Unlock();
    ring.Play();
  }
  static SoundBufferDesc Desc() { return {.bytes = kRate * 4, .sampleRate = kRate, .channels = 2}; }
  static int16_t Value(uint32_t frame) { return static_cast<int16_t>(1000 + frame % 20000); }

  // One device period: the left channel of each frame.
  std::vector<int16_t> Period() {
    std::vector<int16_t> out(kPeriodFrames * 2, 0x5555);
    ring.Take(reinterpret_cast<uint8_t*>(out.data()), kPeriodFrames * 4);
    std::vector<int16_t> left;
    for (uint32_t i = 0; i < kPeriodFrames; ++i) left.push_back(out[2 * i]);
    return left;
  }
  uint32_t CursorFrame() const { return ring.PlayCursor() / 4; }

  int reports = 0;
  SoundRing ring;
};

TEST(SoundRingTest, FirstPlayGivesTheBytesAsWritten) {
  Fixture f;
  std::vector<int16_t> p = f.Period();
  for (uint32_t i = 0; i < kPeriodFrames; ++i) ASSERT_EQ(p[i], Fixture::Value(i)) << i;
  EXPECT_EQ(f.reports, 1);
  EXPECT_EQ(f.ring.Progress().bytesTaken, kPeriodFrames * 4);
}

// The level asked for is reached within the fade of the next period and
// holds for the rest of it.
TEST(SoundRingTest, VolumeChangesInTheNextPeriod) {
  struct Case {
    const char* name;
    int hundredths;
    double gain;
  } cases[] = {
      {.name = "half", .hundredths = -602, .gain = 0.5},
      {.name = "mute", .hundredths = kSoundVolumeMin, .gain = 0.0},
      {.name = "full", .hundredths = kSoundVolumeMax, .gain = 1.0},
      {.name = "tenth", .hundredths = -2000, .gain = 0.1},
  };
  Fixture f;
  f.Period();
  for (const Case& c : cases) {
    ASSERT_TRUE(f.ring.SetVolume(c.hundredths)) << c.name;
    const uint32_t start = f.CursorFrame();
    std::vector<int16_t> p = f.Period();
    for (uint32_t i = kFadeFrames; i < kPeriodFrames; ++i) {
      const double want = Fixture::Value(start + i) * c.gain;
      ASSERT_LE(std::abs(p[i] - want), 1.0 + want * 0.002) << c.name << " frame " << i;
    }
  }
  EXPECT_FALSE(f.ring.SetVolume(kSoundVolumeMax + 1));
  EXPECT_FALSE(f.ring.SetVolume(kSoundVolumeMin - 1));
}

// A pause fades out within a few milliseconds of the next period and the
// cursor stops there; the resume fades in from the very next frame.
TEST(SoundRingTest, PauseStopsTheCursorAndResumeGoesOnFromIt) {
  Fixture f;
  f.Period();
  f.ring.Stop();
  const uint32_t stopped = f.CursorFrame();
  std::vector<int16_t> p = f.Period();
  EXPECT_EQ(f.CursorFrame(), stopped + kFadeFrames);
  EXPECT_GT(p[0], Fixture::Value(stopped) * 0.9);  // no jump down at the pause
  for (uint32_t i = 1; i < kFadeFrames; ++i) ASSERT_LE(p[i], p[i - 1]) << i;
  for (uint32_t i = kFadeFrames - 1; i < kPeriodFrames; ++i) ASSERT_EQ(p[i], 0) << i;

  // Paused: silence, the cursor stays, no report wakes the engine.
  const int reports = f.reports;
  p = f.Period();
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](int16_t v) { return v == 0; }));
  EXPECT_EQ(f.CursorFrame(), stopped + kFadeFrames);
  EXPECT_EQ(f.reports, reports);

  f.ring.Play();
  const uint32_t resumed = f.CursorFrame();
  p = f.Period();
  EXPECT_NE(p[0], 0);
  EXPECT_LT(p[0], Fixture::Value(resumed) * 0.1);  // no jump up at the resume
  for (uint32_t i = 1; i < kFadeFrames; ++i) ASSERT_GE(p[i], p[i - 1]) << i;
  for (uint32_t i = kFadeFrames; i < kPeriodFrames; ++i) {
    ASSERT_EQ(p[i], Fixture::Value(resumed + i)) << i;
  }
}

// A pause and a resume before the device took a period leave the sound as
// it was.
TEST(SoundRingTest, ResumeBeforeTheNextPeriodCutsNothing) {
  Fixture f;
  f.Period();
  f.ring.Stop();
  f.ring.Play();
  const uint32_t start = f.CursorFrame();
  std::vector<int16_t> p = f.Period();
  for (uint32_t i = 0; i < kPeriodFrames; ++i) ASSERT_EQ(p[i], Fixture::Value(start + i)) << i;
}

// The device never plays into the region the engine is writing, and after
// Detach no report reaches the engine.
TEST(SoundRingTest, LockedRegionIsNotPlayedAndDetachEndsTheReports) {
  Fixture f;
  SoundRegion region;
  ASSERT_TRUE(f.ring.Lock(400 * 4, 8000, &region));
  EXPECT_FALSE(f.ring.Lock(0, 4, &region));  // one region at a time
  std::vector<int16_t> p = f.Period();
  EXPECT_EQ(f.CursorFrame(), 400u);
  for (uint32_t i = 400; i < kPeriodFrames; ++i) ASSERT_EQ(p[i], 0) << i;
  f.ring.Unlock();
  f.ring.Detach();
  const int reports = f.reports;
  p = f.Period();
  EXPECT_EQ(p[0], Fixture::Value(400));
  EXPECT_EQ(f.reports, reports);
}

// A device that takes a while to close, as SDL's does (it plays out its
// periods): its close waits until the test lets it go.
class SlowPort : public SoundPort {
 public:
  explicit SlowPort(std::shared_future<void> closeMayEnd) : closeMayEnd_(closeMayEnd) {}
  ~SlowPort() override { closeMayEnd_.wait(); }
  bool Start() override { return true; }

 private:
  std::shared_future<void> closeMayEnd_;
};

// Destroying a buffer (a stop, the next song, the quit) never waits for its
// device: the closer does, on its own thread.
TEST(SoundCloserTest, ABufferGoesAtOnceAndItsDeviceClosesBehind) {
  SoundCloser closer;
  std::promise<void> letClose;
  std::shared_future<void> closeMayEnd = letClose.get_future().share();
  auto buffer = std::make_unique<RingSoundBuffer>(Fixture::Desc(), nullptr, &closer);
  buffer->SetPort(std::make_unique<SlowPort>(closeMayEnd));
  ASSERT_TRUE(buffer->Play());
  auto destroyed = std::async(std::launch::async, [&buffer] { buffer.reset(); });
  EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // What is to follow the close (the next song's device of a driver whose
  // devices share one file) waits for it.
  std::atomic<bool> followed{false};
  closer.After([&followed] { followed = true; });
  EXPECT_TRUE(closer.Busy());
  auto drained = std::async(std::launch::async, [&closer] { closer.Drain(); });
  EXPECT_EQ(drained.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_FALSE(followed);
  letClose.set_value();
  EXPECT_EQ(drained.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(followed);
  EXPECT_FALSE(closer.Busy());
}

}  // namespace
}  // namespace lumo
