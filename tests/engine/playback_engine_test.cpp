// The playback engine against a sound device whose play cursor the test
// moves: what reaches the device, the end of a song, stop, pause, seek.
#include "engine/playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/effect_values.h"
#include "engine/sound_output.h"
#include "engine/wav_file.h"
#include "playback_fixture.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

using std::chrono::milliseconds;

TEST(BufferBytesTest, HalfASecondAtLeast22050BytesInWholeFrames) {
  struct Case {
    unsigned rate, channels;
    uint32_t bytes;
  } cases[] = {
      {44100, 2, 88200}, {22050, 2, 44100}, {8000, 1, 22050}, {48000, 2, 96000},
      {44100, 1, 44100}, {11025, 2, 22048}, {8000, 2, 22048}, {22050, 1, 22050},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BufferBytesFor(c.rate, c.channels), c.bytes) << c.rate << " Hz x" << c.channels;
  }
}

TEST(SeekPositionTest, FrameAndPlayPositionOfATarget) {
  struct Case {
    double seconds;
    unsigned rate;
    int channels;
    uint32_t bufferBytes;
    uint64_t frame;
    int64_t bytesPlayed;
  } cases[] = {
      {61.5, 44100, 2, 88200, 2712150, 2712150LL * 4 - 88200},
      {61.5, 44100, 1, 44100, 2712150, 2712150LL * 2 - 44100},
      {61.5, 22050, 2, 88200, 1356075, 1356075LL * 4 - 88200},
      {0.0, 44100, 2, 88200, 0, -88200},
      {1e12, 44100, 2, 88200, 5120000, 5120000LL * 4 - 88200},  // past the end: the end
  };
  for (const Case& c : cases) {
    SeekPosition p = SeekPositionFor(c.seconds, c.rate, c.channels, c.bufferBytes, 5120000);
    EXPECT_EQ(p.frame, c.frame) << c.seconds;
    EXPECT_EQ(p.bytesPlayed, c.bytesPlayed) << c.seconds;
  }
}

// With no effect on, the device plays exactly the decoded PCM after unit 0,
// to its very end (the queued half second is heard), whatever the sizes of
// the device's steps.
TEST_F(PlaybackTest, DevicePlaysThePipelinePcmToTheEnd) {
  const std::string song = TestData("lc-stereo.m4a");
  std::vector<uint8_t> expected = ReferencePcm(song);
  ASSERT_GT(expected.size(), 100000u);

  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(song);
  ASSERT_TRUE(engine.IsOpen());
  EXPECT_EQ(sink_.BufferBytes(), 88200u);
  EXPECT_TRUE(sink_.BufferPlaying());
  const uint32_t steps[] = {4, 1000, 8820, 12, 17640, 4096};
  for (int i = 0; i < 40; ++i) Advance(steps[i % 6]);
  ASSERT_TRUE(PlayToEnd(engine, 4400));

  std::vector<uint8_t> played = sink_.Played();
  ASSERT_GE(played.size(), expected.size());
  auto diff = std::mismatch(expected.begin(), expected.end(), played.begin());
  EXPECT_EQ(diff.first - expected.begin(), static_cast<long>(expected.size()));
  // After the song only silence, and the stream closes within a step.
  EXPECT_LE(played.size() - expected.size(), 4400u);
  EXPECT_TRUE(std::all_of(played.begin() + expected.size(), played.end(),
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(TakeEvents(queue_, 2), kClosedThenEnded);
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(engine.bytesPlayed(), static_cast<int64_t>(played.size()));
}

TEST_F(PlaybackTest, ClosingAnEndedEngineAgainDoesNothing) {
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(TestData("short-lc.m4a"));
  ASSERT_TRUE(PlayToEnd(engine, 8820));
  EXPECT_EQ(TakeEvents(queue_, 2), kClosedThenEnded);
  // The thread closed the engine; closing again, pausing and stopping a
  // closed engine do nothing.
  engine.Close();
  engine.Close();
  engine.TogglePause();
  EXPECT_FALSE(engine.IsPaused());
  EXPECT_TRUE(TakeEvents(queue_, 0).empty());
}

TEST_F(PlaybackTest, StopPostsOnlyStreamClosed) {
  for (bool pauseFirst : {false, true}) {
    PlaybackEngine engine(effects_, &sink_, queue_.Handler());
    engine.Play(TestData("lc-stereo.m4a"));
    Advance(8820);
    if (pauseFirst) engine.TogglePause();
    engine.Stop();
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_FALSE(sink_.HasBuffer());
    EXPECT_EQ(TakeEvents(queue_, 1), kClosedOnly) << "paused first: " << pauseFirst;
    engine.Close();  // harmless after a stop
  }
}

TEST_F(PlaybackTest, PauseHoldsTheThreadAndResumeGoesOn) {
  const std::string song = TestData("lc-stereo.m4a");
  std::vector<uint8_t> expected = ReferencePcm(song);
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(song);
  Advance(17640);
  engine.TogglePause();
  EXPECT_TRUE(engine.IsPaused());
  EXPECT_FALSE(sink_.BufferPlaying());
  const int locks = sink_.Locks();
  const int64_t position = engine.bytesPlayed();
  sink_.Consume(8820);  // a stopped buffer does not move
  std::this_thread::sleep_for(milliseconds(60));
  EXPECT_EQ(sink_.Locks(), locks);
  EXPECT_EQ(engine.bytesPlayed(), position);

  engine.TogglePause();
  EXPECT_FALSE(engine.IsPaused());
  EXPECT_TRUE(sink_.BufferPlaying());
  ASSERT_TRUE(PlayToEnd(engine, 8820));
  std::vector<uint8_t> played = sink_.Played();
  ASSERT_GE(played.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
  EXPECT_EQ(TakeEvents(queue_, 2), kClosedThenEnded);
}

// A device of short periods lets a third of the ring go by between refills
// (fewer wake-ups of the engine), but a seek is carried out at the very
// next period.
TEST_F(PlaybackTest, ShortPeriodsWakeTheEngineForAThirdOfTheRingOrASeek) {
  sink_.SetRefillBytes(88200 / 3);
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(TestData("lc-stereo.m4a"));
  const int locks = sink_.Locks();
  sink_.Consume(4096);
  sink_.Consume(4096);
  EXPECT_EQ(sink_.Locks(), locks);  // not woken: nothing to wait for
  Advance(88200 / 3);
  EXPECT_GT(sink_.Locks(), locks);
  engine.Seek(3.0);
  Advance(4096);
  EXPECT_EQ(engine.pendingSeek(), -1.0);
  EXPECT_EQ(engine.PlaySeconds(), 3);
  engine.Stop();
}

TEST_F(PlaybackTest, SeekWrittenWhilePausedActsAfterResume) {
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(TestData("lc-stereo.m4a"));
  Advance(8820);
  engine.TogglePause();
  engine.Seek(3.5);
  engine.HoldSeekBar();
  std::this_thread::sleep_for(milliseconds(60));
  EXPECT_EQ(engine.pendingSeek(), 3.5);
  engine.TogglePause();
  Advance(8820);
  EXPECT_EQ(engine.pendingSeek(), -1.0);
  EXPECT_EQ(engine.seekBarHeld(), 0);
  SeekPosition p = SeekPositionFor(3.5, 44100, 2, 88200, engine.songFrames());
  EXPECT_EQ(engine.bytesPlayed(), p.bytesPlayed + 88200);
  EXPECT_EQ(engine.PlaySeconds(), 3);
  engine.Stop();
}

// Seeking to 61.5 s in SBR stereo at 44.1 kHz: frame 2712150, the whole
// buffer rewritten from there, position 10848600 bytes (61 s); what plays
// is the very samples a decode from the start gives there.
TEST_F(PlaybackTest, SeekRewritesTheBufferFromTheTargetFrame) {
  const std::string song = TestData("long-he1.m4a");
  std::vector<uint8_t> reference = ReferencePcm(song);
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(song);
  ASSERT_EQ(engine.sbr(), 1);
  ASSERT_EQ(engine.sampleRate(), 44100u);
  ASSERT_EQ(sink_.BufferBytes(), 88200u);
  Advance(8820);
  engine.Seek(61.5);
  engine.HoldSeekBar();
  Advance(4);
  EXPECT_EQ(engine.bytesPlayed(), 10848600);
  EXPECT_EQ(engine.PlaySeconds(), 61);
  EXPECT_EQ(engine.seekBarHeld(), 0);
  EXPECT_GT(engine.currentSample(), 1324 + 10);  // half a second decoded ahead

  // The decoder was primed from the units before the target, so the very
  // first frames after the jump match the decode from the start.
  const size_t before = sink_.Played().size();
  Advance(88000);  // a whole lap would look like no movement at all
  std::vector<uint8_t> played = sink_.Played();
  std::vector<int16_t> got(88000 / 2), want(got.size());
  std::memcpy(got.data(), played.data() + before, got.size() * 2);
  std::memcpy(want.data(), reference.data() + 2712150 * 4, want.size() * 2);
  int shift = 99;
  EXPECT_GT(BestAlignedSnr(want, got, 2, 4, &shift), 60.0);
  EXPECT_EQ(shift, 0);
  engine.Stop();
}

TEST_F(PlaybackTest, RefusedSongsLeaveTheEngineClosedAndSilent) {
  TempDir dir;
  WriteFile(dir / "text.m4a", "not an mp4 file at all");
  const std::string songs[] = {dir / "missing.m4a", dir / "text.m4a", TestData("alac.m4a"),
                               dir.path()};
  for (const std::string& song : songs) {
    PlaybackEngine engine(effects_, &sink_, queue_.Handler());
    EXPECT_FALSE(engine.Play(song).started) << song;
    EXPECT_FALSE(engine.IsOpen()) << song;
    EXPECT_FALSE(sink_.HasBuffer()) << song;
  }
  EXPECT_TRUE(TakeEvents(queue_, 0).empty());
}

TEST_F(PlaybackTest, ABufferTheDeviceRefusesLeavesTheEngineClosed) {
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(TestData("lc-stereo-22k.m4a"));
  EXPECT_TRUE(engine.IsOpen());
  EXPECT_EQ(sink_.BufferBytes(), 44100u);
  engine.Stop();
  EXPECT_EQ(TakeEvents(queue_, 1), kClosedOnly);

  sink_.RefuseAll(true);
  engine.Play(TestData("lc-stereo-22k.m4a"));
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(sink_.Creations(), 2);
  EXPECT_TRUE(TakeEvents(queue_, 0).empty());
}

TEST_F(PlaybackTest, PlayAfterASongEndedByItself) {
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(TestData("short-lc.m4a"));
  ASSERT_TRUE(PlayToEnd(engine, 17640));
  EXPECT_EQ(TakeEvents(queue_, 2), kClosedThenEnded);
  engine.Play(TestData("short-lc.m4a"));
  EXPECT_TRUE(engine.IsOpen());
  EXPECT_EQ(engine.currentSample() > 0, true);
  engine.Stop();
  EXPECT_EQ(TakeEvents(queue_, 1), kClosedOnly);
}

// Right after the open the whole buffer is filled and the decode-ahead
// buffer topped up to its threshold (channels x 4096 bytes): lc-stereo
// (4096 bytes a unit, 88200-byte buffer) has decoded the 3 units that the
// encoder's delay (2048 frames) and the decoder's own (1024) take, and 24
// more, as 23 would leave only 1912 bytes waiting.
TEST_F(PlaybackTest, CurrentSampleRightAfterTheOpen) {
  struct Case {
    const char* song;
    int currentSample;
  } cases[] = {
      {"lc-stereo.m4a", 27},       // 3 + ceil((88200 + 8192) / 4096)
      {"he2-stereo.m4a", 17},      // SBR, 8192 bytes a unit, a longer delay: 17
      {"lc-stereo-22k.m4a", 16},   // 44100-byte buffer: 3 + ceil((44100 + 8192) / 4096)
  };
  for (const Case& c : cases) {
    PlaybackEngine engine(effects_, &sink_, queue_.Handler());
    engine.Play(TestData(c.song));
    ASSERT_TRUE(engine.IsOpen()) << c.song;
    EXPECT_EQ(engine.currentSample(), c.currentSample) << c.song;
    engine.Stop();
  }
}

// The song's end closes the device, which takes a real device about 100 ms.
// A pause (and a volume change) in that moment must neither wait for it
// nor leave the engine paused without a song.
TEST_F(PlaybackTest, PauseWhileTheSongsEndReleasesTheDevice) {
  const std::string song = TestData("short-lc.m4a");
  const size_t songBytes = ReferencePcm(song).size();
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  engine.Play(song);
  ASSERT_TRUE(engine.IsOpen());
  sink_.HoldRelease(true);
  // Once the cursor has passed the last byte, the next refill ends the song.
  while (sink_.Played().size() < songBytes) Advance(8820);
  sink_.Consume(8820);
  ASSERT_TRUE(sink_.WaitReleaseHeld());

  auto pause = std::async(std::launch::async, [&engine] {
    engine.TogglePause();
    engine.SetVolume(100, 50);
  });
  const bool returned = pause.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  sink_.HoldRelease(false);
  pause.get();
  EXPECT_TRUE(returned) << "the pause waited for the device";
  EXPECT_EQ(TakeEvents(queue_, 2), kClosedThenEnded);
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_FALSE(engine.IsPaused());
  // The next press of Play plays.
  engine.Play(song);
  EXPECT_TRUE(engine.IsOpen());
  engine.Stop();
}

// With tempo +20, tempo -20 and pitch +3 the device plays exactly what
// "Save to wav" writes, to the song's natural end (the tempo processor's
// last samples included), and the events come in order.
TEST_F(PlaybackTest, EffectsPlayToTheEndAsTheyExport) {
  struct Case {
    const char* name;
    int tempo, pitch;
  } cases[] = {{"tempo+20", 20, 0}, {"tempo-20", -20, 0}, {"pitch+3", 0, 3}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string song = dir / "song.m4a";
    std::filesystem::copy_file(TestData("short-lc.m4a"), song);
    effects_.tempoChange = c.tempo;
    effects_.pitchSemitones = c.pitch;
    ASSERT_EQ(ExportSong(effects_, song), ExportResult::kDone) << c.name;
    const std::string wav = ReadFile(WavPathFor(song));
    const std::vector<uint8_t> exported(wav.begin() + 46, wav.end());

    effects_.tempoChange = c.tempo;
    effects_.pitchSemitones = c.pitch;
    const size_t before = sink_.Played().size();
    PlaybackEngine engine(effects_, &sink_, queue_.Handler());
    engine.Play(song);
    ASSERT_TRUE(engine.IsOpen()) << c.name;
    ASSERT_TRUE(PlayToEnd(engine, 5292)) << c.name;
    const std::vector<uint8_t> all = sink_.Played();
    const std::vector<uint8_t> played(all.begin() + before, all.end());
    ASSERT_GE(played.size(), exported.size()) << c.name;
    EXPECT_TRUE(std::equal(exported.begin(), exported.end(), played.begin())) << c.name;
    EXPECT_TRUE(std::all_of(played.begin() + exported.size(), played.end(), [](uint8_t b) {
      return b == 0;
    })) << c.name;
    EXPECT_EQ(TakeEvents(queue_, 2), kClosedThenEnded) << c.name;
    EffectsOff(effects_);
  }
}

TEST(NoDeviceTest, SongsDoNotPlayAndVolumeFails) {
  SoundShutdown();
  EffectValues effects;
  PlaybackEngine engine(effects, nullptr, nullptr);
  engine.Play(TestData("lc-stereo.m4a"));
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(engine.SetVolume(100, 50), -1);
  EXPECT_EQ(engine.volume(), 100);
}

}  // namespace
}  // namespace lumo::test
