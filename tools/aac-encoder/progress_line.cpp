/*
 * Turns a count of encoded frames into a status line that is redrawn in place on standard error.
 * Update is called as often as the encoder likes and prints only when the whole percent, or
 * without a known length the whole second of audio, has changed. Finish comes last and leaves that
 * line.
 */
#include "progress_line.h"

#include <cstdio>
#include <string>

namespace aac_encoder {

namespace {

std::string Clock(double seconds) {
  if (seconds < 0) seconds = 0;
  // Rounding once, before the split, lets a carry reach the minutes: 59.9996 s is 60000 ms and
  // shows as "01:00.000", not "00:60.000".
  auto ms = static_cast<unsigned long long>(seconds * 1000 + 0.5);
  char text[48];
  unsigned long long minutes = ms / 60000;
  if (minutes >= 60) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu", minutes / 60, minutes % 60,
                  ms / 1000 % 60, ms % 1000);
  } else {
    std::snprintf(text, sizeof text, "%02llu:%02llu.%03llu", minutes, ms / 1000 % 60, ms % 1000);
  }
  return text;
}

}  // namespace

// A length of zero counts as unknown, since Update divides by the total.
ProgressLine::ProgressLine(unsigned sampleRate, bool knownLength, uint64_t totalFrames)
    : rate_(sampleRate), known_(knownLength && totalFrames > 0), total_(totalFrames) {}

double ProgressLine::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::Update(uint64_t frames) {
  double seconds = static_cast<double>(frames) / rate_;
  double elapsed = Elapsed();
  double speed = elapsed > 0 ? seconds / elapsed : 0;
  if (known_) {
    int percent = static_cast<int>(frames * 100 / total_);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    // The time spent, scaled by what is left over what is done: 0.024 s at 42% gives 0.024 * 58 /
    // 42, about 0.033 s.
    double eta = frames > 0 ? elapsed * (total_ - frames) / frames : 0;
    std::fprintf(stderr, "\r[%3d%%] %s/%s (%.0fx), ETA %s   ", percent, Clock(seconds).c_str(),
                 Clock(static_cast<double>(total_) / rate_).c_str(), speed, Clock(eta).c_str());
  } else {
    auto second = static_cast<uint64_t>(seconds);
    // shownSecond_ starts at 0, so without the test on `frames` a first call with 0 would print
    // nothing.
    if (second == shownSecond_ && frames > 0) return;
    shownSecond_ = second;
    std::fprintf(stderr, "\r%s (%.0fx)   ", Clock(seconds).c_str(), speed);
  }
  std::fflush(stderr);
}

void ProgressLine::Finish(uint64_t frames) {
  if (known_) Update(frames);
  std::fprintf(stderr, "\n%llu/%llu samples processed in %s\n",
               static_cast<unsigned long long>(frames),
               static_cast<unsigned long long>(known_ ? total_ : frames), Clock(Elapsed()).c_str());
}

}  // namespace aac_encoder
