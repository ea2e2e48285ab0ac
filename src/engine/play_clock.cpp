#include "engine/play_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace lumo {

int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PlayClock::Reset(uint32_t bytesPerSecond, uint32_t framesPerSecond) {
  std::lock_guard<std::mutex> lock(mutex_);
  segments_.clear();
  joins_.clear();
  bytesPerSecond_ = bytesPerSecond;
  framesPerSecond_ = framesPerSecond;
  floor_ = 0;
  paused_ = false;
  frozen_ = 0;
}

void PlayClock::Wrote(uint64_t outStart, uint32_t bytes, double songStart, double songEnd) {
  if (bytes == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Segments are written in order; one that starts where the last one
  // ended at the same pace extends it, so steady play keeps a short list.
  if (!segments_.empty()) {
    Segment& last = segments_.back();
    const double lastPace = (last.songEnd - last.songStart) / double(last.outEnd - last.outStart);
    const double pace = (songEnd - songStart) / bytes;
    if (last.outEnd == outStart && last.songEnd == songStart &&
        std::abs(lastPace - pace) < 1e-9) {
      last.outEnd += bytes;
      last.songEnd = songEnd;
      return;
    }
  }
  segments_.push_back({outStart, outStart + bytes, songStart, songEnd});
  // A ring of half a second never needs more than a few hundred.
  while (segments_.size() > 4096) segments_.pop_front();
}

void PlayClock::Rewrite(uint64_t outStart, double songFrame) {
  std::lock_guard<std::mutex> lock(mutex_);
  // What the device still holds of the old position is not worth telling:
  // the position is the target until the new audio is heard (an empty
  // segment marks it).
  segments_.clear();
  joins_.clear();
  segments_.push_back({outStart, outStart, songFrame, songFrame});
  floor_ = songFrame;
  frozen_ = songFrame;
}

void PlayClock::Join(uint64_t outStart) {
  std::lock_guard<std::mutex> lock(mutex_);
  joins_.push_back(outStart);
}

void PlayClock::Pause(const SoundProgress& progress, int64_t nowNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (paused_) return;
  frozen_ = SongFrameLocked(progress, nowNs);
  paused_ = true;
}

void PlayClock::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!paused_) return;
  paused_ = false;
  floor_ = frozen_;
}

double PlayClock::HeardOutputAt(const SoundProgress& progress, uint32_t bytesPerSecond,
                                int64_t nowNs) {
  if (progress.takenAtNs == 0 || bytesPerSecond == 0) return 0;
  // When the device took its last period, the speaker was playing what it
  // held before that period; from there it plays on in real time, but no
  // further than what it has taken.
  const double start = double(progress.bytesTaken) - progress.lastTakeBytes - progress.heldBytes;
  const double elapsed = std::max<int64_t>(0, nowNs - progress.takenAtNs) * 1e-9;
  const double heard = start + elapsed * bytesPerSecond;
  return std::clamp(heard, std::max(0.0, start), double(progress.bytesTaken));
}

double PlayClock::SongFrameAt(const SoundProgress& progress, int64_t nowNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  return SongFrameLocked(progress, nowNs);
}

double PlayClock::SongFrameLocked(const SoundProgress& progress, int64_t nowNs) {
  if (paused_) return frozen_;
  if (segments_.empty()) return floor_;
  const double heard = HeardOutputAt(progress, bytesPerSecond_, nowNs);
  // The next song is heard: its own positions start again from 0.
  while (!joins_.empty() && heard >= double(joins_.front())) {
    floor_ = 0;
    joins_.pop_front();
  }
  // Segments wholly heard are no longer needed (the last one stays).
  while (segments_.size() > 1 && double(segments_[1].outStart) <= heard) segments_.pop_front();
  const Segment& s = segments_.front();
  double song;
  if (heard <= double(s.outStart)) {
    song = s.songStart;
  } else if (heard >= double(s.outEnd)) {
    song = s.songEnd;  // past what was written: silence after the song's end
  } else {
    const double part = (heard - double(s.outStart)) / double(s.outEnd - s.outStart);
    song = s.songStart + part * (s.songEnd - s.songStart);
  }
  song = std::max(song, floor_);
  floor_ = song;
  return song;
}

}  // namespace lumo
