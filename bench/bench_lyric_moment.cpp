// How close to its moment (its time less the lead) a lyric line of a
// 300-line song is shown, at tempo 0 and +-50 %, side by side with the
// yardstick of a position counted in bytes handed to the device and read
// on a fixed 33 ms frame grid. A simulated device takes 8192-frame periods
// in real time and holds one; the frames run where the scheduling puts
// them (the play clock and the wake at the next line's moment, or the
// grid), with no timer jitter: what is measured is the clock and the
// scheduling, not the operating system. Counters: median and 95th
// percentile of the distance in milliseconds. Goal: median <= 5 ms,
// p95 <= 20 ms for the clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/play_clock.h"
#include "lyrics/lyric_timeline.h"
#include "settings/settings.h"

namespace lumo {
namespace {

constexpr uint32_t kBytesPerSecond = 176400;
constexpr uint32_t kPeriodBytes = 8192 * 4;

struct Song {
  std::string lrc;
  std::vector<int32_t> times;  // centiseconds
};

Song ThreeHundredLines() {
  Song song;
  uint32_t seed = 12345;
  int32_t cs = 500;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    cs += 150 + static_cast<int32_t>(seed >> 16) % 450;  // 1.5 to 6 s apart
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d.%02d]", cs / 6000, cs / 100 % 60, cs % 100);
    song.lrc += std::string(stamp) + "line " + std::to_string(i) + "\n";
    song.times.push_back(cs);
  }
  return song;
}

// The device: period k taken at k x period; the speaker one period behind.
SoundProgress DeviceAt(double t) {
  const double periodSeconds = kPeriodBytes / double(kBytesPerSecond);
  SoundProgress p;
  const int64_t k = static_cast<int64_t>(std::floor(t / periodSeconds)) + 1;
  p.bytesTaken = static_cast<uint64_t>(k) * kPeriodBytes;
  p.lastTakeBytes = kPeriodBytes;
  p.heldBytes = kPeriodBytes;
  p.takenAtNs = static_cast<int64_t>((k - 1) * periodSeconds * 1e9) + 1;
  return p;
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1))];
}

// Distances (ms) between each line's moment and the frame that shows it.
std::vector<double> Distances(const Song& song, double pace, bool clock) {
  LyricTimeline timeline;
  timeline.LoadText(song.lrc);
  const double songEnd = song.times.back() / 100.0 + 2;
  // What the engine wrote: output byte b carries song frame b / 4 x pace.
  PlayClock playClock;
  playClock.Reset(kBytesPerSecond, 44100);
  const uint64_t outEnd = static_cast<uint64_t>(songEnd / pace * kBytesPerSecond) + kPeriodBytes;
  playClock.Wrote(0, static_cast<uint32_t>(outEnd), 0, outEnd / 4.0 * pace);
  // The true moment of line i in wall time: heard song time reaches it.
  auto wallOf = [&](double songSeconds) {
    return songSeconds / pace + kPeriodBytes / double(kBytesPerSecond);  // held period
  };
  std::vector<double> shownAt(song.times.size(), -1);
  double t = 0;
  int fadeFrames = 0;
  while (t < wallOf(songEnd)) {
    const SoundProgress p = DeviceAt(t);
    int32_t position;
    double songSeconds = 0;
    if (clock) {
      songSeconds = playClock.SongFrameAt(p, static_cast<int64_t>(t * 1e9)) / 44100.0;
      position = static_cast<int32_t>(songSeconds * 100);
    } else {
      position = static_cast<int32_t>(p.bytesTaken * 100 / kBytesPerSecond);
    }
    const auto before = timeline.cursor();
    timeline.Advance(position, kDefaultLyricLead);
    if (timeline.cursor() != before) {
      fadeFrames = 9;
      const size_t index = static_cast<size_t>(std::distance(timeline.lines().begin(),
                                                             timeline.cursor()));
      if (shownAt[index] < 0) shownAt[index] = t;
    }
    double next = 0.033;
    if (clock && fadeFrames-- <= 0) {
      const int64_t moment = timeline.NextMoment(kDefaultLyricLead);
      // As the frame does: from the clock's microseconds, not the rounded
      // centiseconds.
      double due = moment == INT64_MAX ? 1.0 : (moment / 100.0 - songSeconds) / pace;
      next = std::clamp(std::ceil(std::max(due, 0.0) * 1000) / 1000, 0.001, 1.0);
      next = std::min(next, 0.25);
    }
    t += next;
  }
  std::vector<double> distances;
  for (size_t i = 1; i < song.times.size(); ++i) {
    if (shownAt[i] < 0) continue;
    const double moment = wallOf((song.times[i] - kDefaultLyricLead) / 100.0);
    distances.push_back(std::fabs(shownAt[i] - moment) * 1000);
  }
  return distances;
}

void BM_LineMoment(benchmark::State& state) {
  const int tempo = static_cast<int>(state.range(0));
  const bool clock = state.range(1) != 0;
  const Song song = ThreeHundredLines();
  std::vector<double> d;
  for (auto _ : state) d = Distances(song, 1.0 + tempo / 100.0, clock);
  state.SetLabel(std::string(clock ? "play clock + wake at moment" : "bytes handed + 33 ms grid") +
                 ", tempo " + std::to_string(tempo) + " %");
  state.counters["median_ms"] = Percentile(d, 0.5);
  state.counters["p95_ms"] = Percentile(d, 0.95);
  state.counters["lines"] = static_cast<double>(d.size());
}
BENCHMARK(BM_LineMoment)
    ->ArgsProduct({{0, 50, -50}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo

BENCHMARK_MAIN();
