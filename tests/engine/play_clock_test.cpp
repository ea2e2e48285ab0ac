// The play clock: the song time of the sample heard now, between the
// device's periods, through pause, seek and tempo changes. The device is
// the test's own: it takes a period at a time the test sets, and its bytes
// are what is "heard", one period of device buffering behind.
#include "engine/play_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "playback_fixture.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

constexpr int64_t kMs = 1000000;  // nanoseconds

TEST(PlayClockTest, HeardByteRunsInRealTimeBetweenPeriodsWithinWhatWasTaken) {
  SoundProgress p;
  EXPECT_EQ(PlayClock::HeardOutputAt(p, 176400, 5 * kMs), 0.0);  // nothing taken yet
  p.bytesTaken = 3 * 32768;
  p.lastTakeBytes = 32768;
  p.heldBytes = 32768;
  p.takenAtNs = 1000 * kMs;
  struct Case {
    int64_t atMs;
    double heard;
  } cases[] = {
      {1000, 32768},                 // the period before the held one starts
      {1100, 32768 + 17640},         // 100 ms later
      {900, 32768},                  // a read older than the report
      {5000, 3 * 32768},             // a stalled device: no further than taken
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PlayClock::HeardOutputAt(p, 176400, c.atMs * kMs), c.heard, 1e-6) << c.atMs;
  }
}

TEST(PlayClockTest, SegmentsMapOutputToSongTimeFrozenWhilePausedResetBySeek) {
  PlayClock clock;
  clock.Reset(176400, 44100);
  // 1 s of output carrying 1.5 s of song (tempo +50 %), then 1 s at 1:1.
  clock.Wrote(0, 176400, 0, 66150);
  clock.Wrote(176400, 176400, 66150, 110250);
  SoundProgress p;
  p.bytesTaken = 176400;
  p.lastTakeBytes = 176400;
  p.takenAtNs = 10 * kMs;
  EXPECT_NEAR(clock.SongFrameAt(p, 10 * kMs), 0, 1e-6);
  EXPECT_NEAR(clock.SongFrameAt(p, 510 * kMs), 33075, 1e-3);  // half a second of output
  p.bytesTaken = 2 * 176400;
  p.takenAtNs = 1010 * kMs;
  EXPECT_NEAR(clock.SongFrameAt(p, 1260 * kMs), 66150 + 11025, 1e-3);
  // Never backwards: an older instant reads the last position.
  EXPECT_NEAR(clock.SongFrameAt(p, 1100 * kMs), 66150 + 11025, 1e-3);

  clock.Pause(p, 1510 * kMs);
  EXPECT_NEAR(clock.SongFrameAt(p, 1900 * kMs), 66150 + 22050, 1e-3);
  clock.Resume();
  EXPECT_NEAR(clock.SongFrameAt(p, 1400 * kMs), 66150 + 22050, 1e-3);  // no step back

  // A seek back to 0.5 s: the target until the new audio is heard.
  clock.Rewrite(2 * 176400, 22050);
  clock.Wrote(2 * 176400, 88200, 22050, 44100);
  EXPECT_NEAR(clock.SongFrameAt(p, 1900 * kMs), 22050, 1e-3);
  p.bytesTaken = 2 * 176400 + 88200;
  p.lastTakeBytes = 88200;
  p.takenAtNs = 2000 * kMs;
  EXPECT_NEAR(clock.SongFrameAt(p, 2250 * kMs), 22050 + 11025, 1e-3);
  EXPECT_NEAR(clock.SongFrameAt(p, 9000 * kMs), 44100, 1e-3);  // silence after what was written
}

// The engine's clock against the device: a period of 8192 frames taken
// every 185.8 ms of (test) time, one period held by the device. The heard
// sample at instant t is the output byte HeardOutputAt gives; at tempo 0
// its song time is its output time since the last seek.
class EngineClockTest : public PlaybackTest {
 protected:
  static constexpr uint32_t kPeriod = 8192 * 4;
  static constexpr double kRate = 44100;

  void Start(const std::string& song) {
    sink_.SetHeldBytes(kPeriod);
    // Test time starts at the real steady clock and runs ahead of it, so
    // a pause (which reads the real clock) finds the last position read.
    now_ = SteadyNanos();
    sink_.SetTakeTime(now_);
    engine_.Play(TestData(song));
    ASSERT_TRUE(engine_.IsOpen());
  }
  // One period taken at the current time; the time then moves on by one
  // period.
  void TakePeriod() {
    sink_.SetTakeTime(now_);
    Advance(kPeriod);
    taken_ += kPeriod;
  }
  int64_t PeriodNs() const { return static_cast<int64_t>(8192 / kRate * 1e9); }
  // Song seconds of the engine's clock at `now_ + offset`.
  double ClockAt(int64_t offsetNs) const { return engine_.PositionMicrosAt(now_ + offsetNs) / 1e6; }
  // Heard output seconds at `now_ + offset`, by the device's report.
  double HeardAt(int64_t offsetNs) const {
    SoundProgress p;
    p.bytesTaken = taken_;
    p.lastTakeBytes = kPeriod;
    p.heldBytes = kPeriod;
    p.takenAtNs = now_;
    return PlayClock::HeardOutputAt(p, 176400, now_ + offsetNs) / 176400;
  }

  PlaybackEngine engine_{effects_, &sink_, queue_.Handler()};
  int64_t now_ = 0;
  uint64_t taken_ = 0;
};

TEST_F(EngineClockTest, TempoZeroFollowsTheHeardSampleWithin10MsThroughPauseAndSeek) {
  Start("long-he1.m4a");
  EXPECT_EQ(engine_.PositionMicrosAt(now_), 0);
  for (int i = 0; i < 20; ++i) {
    TakePeriod();
    for (int64_t off : {int64_t{0}, PeriodNs() / 3, PeriodNs() * 9 / 10}) {
      ASSERT_NEAR(ClockAt(off), HeardAt(off), 0.010) << "period " << i << " +" << off / kMs;
    }
    now_ += PeriodNs();
  }
  // Paused: the position stays while time passes.
  const double atPause = ClockAt(0);
  engine_.TogglePause();
  EXPECT_NEAR(ClockAt(5000 * kMs), atPause, 1e-6);
  // A seek while paused reads as its target at once, and stays there until
  // the new audio is heard.
  engine_.Seek(30.0);
  EXPECT_NEAR(ClockAt(0), 30.0, 1e-6);
  engine_.TogglePause();
  TakePeriod();  // the seek is carried out: the ring is rewritten from here
  const double heardAtSeek = taken_ / 176400.0;  // the first rewritten byte
  const double unitStart = 30.0;  // the very frame asked for
  EXPECT_NEAR(ClockAt(PeriodNs() / 2), unitStart, 1e-6);
  now_ += PeriodNs();
  for (int i = 0; i < 10; ++i) {
    TakePeriod();
    for (int64_t off : {int64_t{0}, PeriodNs() / 2}) {
      const double heard = HeardAt(off);
      const double expected = heard < heardAtSeek ? unitStart : unitStart + heard - heardAtSeek;
      ASSERT_NEAR(ClockAt(off), expected, 0.010) << "period " << i << " after the seek";
    }
    now_ += PeriodNs();
  }
  engine_.Stop();
  EXPECT_EQ(engine_.PositionMicrosAt(now_), 0);
}

// Held for a minute of playing at +50 % and -50 %, the clock's song time
// stays with the music: 1.5 or 0.5 song seconds per heard second, within
// 20 ms at every instant looked at (the worst distance is recorded).
TEST_F(EngineClockTest, TempoChangeKeepsSongTimeNotOutputTime) {
  struct Case {
    int tempo;
    double pace;
    int periods;
  } cases[] = {{50, 1.5, 220}, {-50, 0.5, 320}};
  for (const Case& c : cases) {
    effects_.tempoChange = c.tempo;
    taken_ = 0;
    Start("long-he1.m4a");
    double worst = 0;
    for (int i = 0; i < c.periods; ++i) {
      TakePeriod();
      for (int64_t off : {int64_t{0}, PeriodNs() / 2}) {
        const double heard = HeardAt(off);
        worst = std::max(worst, std::fabs(ClockAt(off) - heard * c.pace));
      }
      now_ += PeriodNs();
    }
    EXPECT_LT(worst, 0.020) << "tempo " << c.tempo;
    RecordProperty(c.tempo > 0 ? "worst_plus50_ms" : "worst_minus50_ms",
                   static_cast<int>(worst * 1000));
    engine_.Stop();
    effects_.tempoChange = 0;
  }
}

// A gapless join: the clock reads the first song up to the moment its
// last sample is heard (also in its last half second, while the next
// song's first samples already wait in the device), then the next song
// from its first frame.
TEST_F(EngineClockTest, AtAGaplessJoinTheNextSongCountsFromWhenItIsHeard) {
  Start("short-lc.m4a");
  const double boundary = double(engine_.songFrames()) / kRate;  // heard seconds
  ASSERT_GT(boundary, 0.5);
  engine_.PrepareNext(TestData("short-lc.m4a"));
  double worst = 0, worstAt = 0;
  for (int i = 0; i < 400 && HeardAt(0) < boundary + 1.0; ++i) {
    TakePeriod();
    for (int64_t off : {int64_t{0}, PeriodNs() / 4, PeriodNs() / 2, PeriodNs() * 3 / 4}) {
      const double heard = HeardAt(off);
      const double expected = heard < boundary ? heard : heard - boundary;
      const double distance = std::fabs(ClockAt(off) - expected);
      if (distance > worst) worst = distance, worstAt = heard;
    }
    now_ += PeriodNs();
  }
  EXPECT_GT(HeardAt(0), boundary + 1.0);
  EXPECT_LT(worst, 0.010) << "at " << worstAt << " s heard, the join at " << boundary << " s";
  engine_.Stop();
}

}  // namespace
}  // namespace lumo::test
