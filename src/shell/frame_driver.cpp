/*
 * Paces frames with one single-shot timer: Wake arms it, and Tick runs the frame, then arms it
 * again or leaves it idle.
 */
#include "shell/frame_driver.h"

#include <algorithm>

namespace lumo {

FrameDriver::FrameDriver(std::function<void()> runFrame, std::function<bool()> wantsMore,
                         std::function<int()> nextDelay)
    : runFrame_(std::move(runFrame)),
      wantsMore_(std::move(wantsMore)),
      nextDelay_(std::move(nextDelay)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &FrameDriver::Tick);
  clock_.start();
}

void FrameDriver::Wake() {
  if (stopped_) return;
  if (inFrame_) {
    wakeDuringFrame_ = true;
    return;
  }
  if (timer_.isActive()) return;
  // A frame that ended 10 ms ago leaves 33 - 10 = 23 ms to wait; one that ended 50 ms ago gives
  // -17, clamped to 0.
  const int64_t due = lastFrameEnd_ + kFrameIntervalMs - clock_.elapsed();
  timer_.start(static_cast<int>(std::clamp<int64_t>(due, 0, kFrameIntervalMs)));
}

void FrameDriver::Stop() {
  stopped_ = true;
  timer_.stop();
}

void FrameDriver::Tick() {
  if (stopped_ || inFrame_) return;
  inFrame_ = true;
  wakeDuringFrame_ = false;
  runFrame_();
  ++framesRun_;
  inFrame_ = false;
  lastFrameEnd_ = clock_.elapsed();
  // The frame may itself have called Stop; without this check the timer would be armed again
  // afterwards.
  if (stopped_) return;
  if (wakeDuringFrame_) {
    timer_.start(kFrameIntervalMs);
  } else if (wantsMore_()) {
    const int delay = nextDelay_ ? nextDelay_() : kFrameIntervalMs;
    timer_.start(std::clamp(delay, 0, 1000));
  }
}

}  // namespace lumo
