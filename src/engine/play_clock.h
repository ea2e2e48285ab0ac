#pragma once
// PlayClock: the song position of the sample the listener hears now.
//
// The engine writes its output into the device's ring as a stream of bytes
// counted from the song's opening (the output index); for every piece it
// writes it tells the clock which song frames the piece carries (at a tempo
// change more or fewer than its own length). The device reports how many
// output bytes it has taken, when it took the last period and how much it
// still holds before the speaker. Between the device's periods the clock
// runs on a monotonic clock, so positions advance smoothly; they never go
// backwards except at a seek, and they stand still while the song is
// paused.
//
// Threads: the engine's streaming thread (and the opening user-interface
// thread) write; any thread reads. One leaf mutex guards everything.
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/sound_sink.h"

namespace lumo {

class PlayClock {
 public:
  // Forgets everything: a song opens with `bytesPerSecond` bytes of output
  // per second and `framesPerSecond` song frames per second.
  void Reset(uint32_t bytesPerSecond, uint32_t framesPerSecond);
  // Output bytes [outStart, outStart + bytes) carry song frames from
  // `songStart` to `songEnd` (evenly spread).
  void Wrote(uint64_t outStart, uint32_t bytes, double songStart, double songEnd);
  // A seek: what was written from `outStart` on is replaced, and until the
  // new audio is heard the position is `songFrame`.
  void Rewrite(uint64_t outStart, double songFrame);
  // A gapless join: output byte `outStart` is the first of the next song,
  // whose frames count from 0 again. Once it is heard the position may go
  // below the earlier song's.
  void Join(uint64_t outStart);
  // Pause freezes the position seen at `nowNs`; Resume lets it run again
  // (from no earlier than where it froze).
  void Pause(const SoundProgress& progress, int64_t nowNs);
  void Resume();

  // The song frame heard at `nowNs` (steady clock) given the device's
  // report; 0 before anything was written.
  double SongFrameAt(const SoundProgress& progress, int64_t nowNs);

  // The output byte heard at `nowNs` by the device's report alone.
  static double HeardOutputAt(const SoundProgress& progress, uint32_t bytesPerSecond,
                              int64_t nowNs);

 private:
  struct Segment {
    uint64_t outStart = 0;
    uint64_t outEnd = 0;
    double songStart = 0;
    double songEnd = 0;
  };
  double SongFrameLocked(const SoundProgress& progress, int64_t nowNs);

  std::mutex mutex_;
  std::deque<Segment> segments_;
  std::deque<uint64_t> joins_;  // output bytes where a next song starts, not yet heard
  uint32_t bytesPerSecond_ = 0;
  uint32_t framesPerSecond_ = 0;
  double floor_ = 0;  // positions never go below this (monotonic)
  bool paused_ = false;
  double frozen_ = 0;
};

// Nanoseconds of the steady clock, the time base of SoundProgress.
int64_t SteadyNanos();

}  // namespace lumo
