/*
 * Keeps one due time, -1 for none, which Wake and End set and Begin and Stop clear.
 */
#include "shell/win32/frame_schedule.h"

#include <algorithm>

namespace lumo {

void FrameSchedule::Wake(int64_t nowMs) {
  if (stopped_) return;
  if (inFrame_) {
    wakeDuringFrame_ = true;
    return;
  }
  if (due_ >= 0) return;
  due_ = std::max(nowMs, lastFrameEnd_ + kFrameIntervalMs);
}

int64_t FrameSchedule::WaitMs(int64_t nowMs) const {
  if (stopped_ || inFrame_ || due_ < 0) return -1;
  return std::max<int64_t>(0, due_ - nowMs);
}

void FrameSchedule::Begin() {
  inFrame_ = true;
  wakeDuringFrame_ = false;
  due_ = -1;
}

void FrameSchedule::End(int64_t endMs, bool wantsMore, int nextDelayMs) {
  inFrame_ = false;
  lastFrameEnd_ = endMs;
  if (stopped_) return;
  // A wake inside the frame outranks the frame's own answer: with endMs 1000 and nextDelayMs 500
  // the next frame is due at 1033.
  if (wakeDuringFrame_) {
    due_ = endMs + kFrameIntervalMs;
  } else if (wantsMore) {
    due_ = endMs + std::clamp(nextDelayMs, 0, 1000);
  }
}

void FrameSchedule::Stop() {
  stopped_ = true;
  due_ = -1;
}

}  // namespace lumo
