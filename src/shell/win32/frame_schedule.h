#pragma once
// When the message loop runs the next frame: at most one frame every
// 33 ms, counted from the end of the previous one, and none at all while
// nothing can change the picture. After each frame the frame says whether
// another is due and in how many milliseconds; when it says no, the loop
// sleeps until Wake (every input message, engine message, menu command
// and drop) makes a frame due again. Plain arithmetic on a millisecond
// clock the caller reads.
#include <cstdint>

namespace lumo {

class FrameSchedule {
 public:
  static constexpr int kFrameIntervalMs = 33;

  // Something happened at `nowMs`: a frame is due 33 ms after the last one
  // ended (or at once when that has passed), unless one is due already.
  // Inside a frame it only marks that another frame follows.
  void Wake(int64_t nowMs);
  // Milliseconds from `nowMs` until the next frame (0: now); -1 while none
  // is due (the loop waits for a message).
  int64_t WaitMs(int64_t nowMs) const;
  // The frame starts and ends; `wantsMore` and `nextDelayMs` are the
  // frame's answers after it ended at `endMs`.
  void Begin();
  void End(int64_t endMs, bool wantsMore, int nextDelayMs);
  // No more frames (shut-down).
  void Stop();
  bool Due() const { return due_ >= 0; }
  bool InFrame() const { return inFrame_; }

 private:
  int64_t due_ = -1;
  int64_t lastFrameEnd_ = -kFrameIntervalMs;
  bool inFrame_ = false;
  bool wakeDuringFrame_ = false;
  bool stopped_ = false;
};

}  // namespace lumo
