// Through SDL's disk driver in real time: the device's first bytes are the
// song's own first samples, a seek reaches the device without a run of
// silence, and a resume goes on from the very frame the pause faded out at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "platform/sound_ring.h"
#include "playback_fixture.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

constexpr size_t kBlock = 256;  // frames compared to find a place in the song

std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 4 * 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// The first frame of `in` (stereo) where the kBlock frames at `block` occur
// exactly; -1 when nowhere.
long FindExact(const std::vector<int16_t>& in, const int16_t* block) {
  for (size_t f = 0; f + kBlock <= in.size() / 2; ++f) {
    if (std::memcmp(in.data() + 2 * f, block, kBlock * 4) == 0) return static_cast<long>(f);
  }
  return -1;
}

// The first frame of `in` where the kBlock frames at `block` occur within a
// decoder's error after a seek; -1 when nowhere.
long FindNear(const std::vector<int16_t>& in, const int16_t* block) {
  for (size_t f = 0; f + kBlock <= in.size() / 2; ++f) {
    long error = 0;
    for (size_t i = 0; i < kBlock * 2 && error < 64 * 2 * static_cast<long>(kBlock); ++i) {
      error += std::abs(in[2 * f + i] - block[i]);
    }
    if (error < 64 * 2 * static_cast<long>(kBlock)) return static_cast<long>(f);
  }
  return -1;
}

bool SilentFrame(const std::vector<int16_t>& s, size_t f) {
  return s[2 * f] == 0 && s[2 * f + 1] == 0;
}

size_t FirstSound(const std::vector<int16_t>& s) {
  size_t f = 0;
  while (f < s.size() / 2 && SilentFrame(s, f)) ++f;
  return f;
}

// The longest run of silent frames in [from, to).
size_t LongestSilence(const std::vector<int16_t>& s, size_t from, size_t to) {
  size_t longest = 0, run = 0;
  for (size_t f = from; f < to; ++f) {
    run = SilentFrame(s, f) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

class DiskSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // in real time, as a listener hears it
    ASSERT_EQ(SoundStartup(SoundConfig{}), 0);
    std::vector<uint8_t> pcm = ReferencePcm(song_);
    reference_ = Samples(std::string(pcm.begin(), pcm.end()));
  }
  void TearDown() override { SoundShutdown(); }

  // What the device has written so far.
  std::vector<int16_t> Output() const { return Samples(ReadFile(out_)); }
  // Waits until the device has written `frames` more frames than `after`
  // (a limit that only catches a device that stopped).
  size_t WaitForFrames(size_t after, size_t frames) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t now = 0;
    while ((now = Output().size() / 2) < after + frames &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return now;
  }
  const int16_t* Song(size_t frame) const { return reference_.data() + 2 * frame; }
  size_t SongFrames() const { return reference_.size() / 2; }

  TempDir dir_;
  const std::string out_ = dir_ / "device.raw";
  const std::string song_ = TestData("lc-stereo.m4a");
  std::vector<int16_t> reference_;  // the song, decoded from its start
  EffectValues effects_;
  EngineEventQueue queue_;
};

// Its leading silence included: the song's first frames are the device's.
TEST_F(DiskSoundTest, FirstBytesAreTheSongsFirstSamples) {
  PlaybackEngine engine(effects_, SoundDevice(), queue_.Handler());
  engine.Play(song_);
  ASSERT_TRUE(engine.IsOpen());
  WaitForFrames(0, 8192);
  engine.Stop();
  std::vector<int16_t> out = Output();
  ASSERT_GE(out.size(), 8192u * 2);
  auto head = std::mismatch(out.begin(), out.begin() + 8192 * 2, Song(0));
  EXPECT_EQ((head.first - out.begin()) / 2, 8192) << "the device's first frames differ";
}

// The seek's first frames follow the last frames heard before it with no
// silence between; the song itself has none.
TEST_F(DiskSoundTest, SeekReachesTheDeviceWithoutSilence) {
  struct Case {
    const char* name;
    double seconds;
  } cases[] = {{.name = "ahead", .seconds = 4.0}, {.name = "back", .seconds = 0.5}};
  const size_t lead = FirstSound(reference_);
  const size_t ownSilence = LongestSilence(reference_, lead, SongFrames());
  for (const Case& c : cases) {
    std::filesystem::remove(out_);  // the last case's device may still be closing
    PlaybackEngine engine(effects_, SoundDevice(), queue_.Handler());
    engine.Play(song_);
    size_t written = WaitForFrames(0, 8192);
    engine.Seek(c.seconds);
    written = WaitForFrames(written, 8192);
    engine.Stop();
    std::vector<int16_t> out = Output();
    const long landed = FindNear(out, Song(static_cast<size_t>(c.seconds * 44100)));
    ASSERT_GT(landed, 0) << c.name << ": the seek's target was never heard";
    EXPECT_LE(LongestSilence(out, lead, out.size() / 2), ownSilence + 2) << c.name;
  }
}

// The pause fades out over a few milliseconds; after the resume the fade in
// starts at the frame after the last one faded out.
TEST_F(DiskSoundTest, ResumeGoesOnFromThePausedFrame) {
  PlaybackEngine engine(effects_, SoundDevice(), queue_.Handler());
  engine.Play(song_);
  size_t written = WaitForFrames(0, 8192);
  engine.TogglePause();
  written = WaitForFrames(written, 8192);  // paused: the device writes silence
  engine.TogglePause();
  WaitForFrames(written, 8192);
  engine.Stop();
  std::vector<int16_t> out = Output();

  // The pause: the first long silence after the song's own start.
  size_t silenceStart = 0, silenceEnd = 0;
  for (size_t f = 4096, run = 0; f < out.size() / 2; ++f) {
    run = SilentFrame(out, f) ? run + 1 : 0;
    if (run == 1) silenceStart = f;
    if (run >= 2048) silenceEnd = f + 1;
    if (run == 0 && silenceEnd != 0) break;
  }
  ASSERT_NE(silenceEnd, 0u) << "no pause heard";
  while (silenceEnd < out.size() / 2 && SilentFrame(out, silenceEnd)) ++silenceEnd;
  const size_t fade = 44100 * kSoundFadeMs / 1000;
  ASSERT_GT(silenceStart, fade + kBlock);
  // Where the fade-out began: the first frame after an exact stretch of the
  // song that differs from it.
  const size_t blockAt = silenceStart - fade - kBlock;
  const long before = FindExact(reference_, out.data() + 2 * blockAt);
  ASSERT_GE(before, 0) << "what played before the pause is not the song";
  size_t same = kBlock;
  while (std::memcmp(out.data() + 2 * (blockAt + same), Song(before + same), 4) == 0) ++same;
  const size_t pausedAt = static_cast<size_t>(before) + same + fade;  // the cursor after the fade
  const size_t probe = silenceEnd + fade + 16;
  const long after = FindExact(reference_, out.data() + 2 * probe);
  ASSERT_GE(after, 0) << "what played after the resume is not the song";
  // The fade-in's first frames may round to silence: a few frames of slack.
  EXPECT_GE(static_cast<size_t>(after), pausedAt + fade + 16);
  EXPECT_LE(static_cast<size_t>(after), pausedAt + fade + 16 + 8);
}

}  // namespace
}  // namespace lumo::test
