#pragma once
// The encoder's progress on standard error, each state on a line of its
// own ended by "\r": "[ 42%] 00:01.260/00:03.000 (52x), ETA 00:00.033"
// when the input's length is known, "00:01.260 (52x)" when it is not (a
// stream), then "N/N samples processed in 00:00.058" and a new line.
#include <chrono>
#include <cstdint>

namespace aac_encoder {

class ProgressLine {
 public:
  ProgressLine(unsigned sampleRate, bool knownLength, uint64_t totalFrames);
  void Update(uint64_t frames);
  void Finish(uint64_t frames);

 private:
  double Elapsed() const;

  unsigned rate_;
  bool known_;
  uint64_t total_;
  int shownPercent_ = -1;
  uint64_t shownSecond_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace aac_encoder
