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
  // A frame already due sooner stands; one the song set for later (the
  // next second of the time, the next step of the bar) comes forward, so
  // that input acts within a frame while a song plays too.
  const int due = static_cast<int>(std::clamp<int64_t>(
      lastFrameEnd_ + kFrameIntervalMs - clock_.elapsed(), 0, kFrameIntervalMs));
  if (timer_.isActive() && timer_.remainingTime() <= due) return;
  timer_.start(due);
}

void FrameDriver::Act() {
  if (stopped_) return;
  if (inFrame_) {
    actDuringFrame_ = true;
    return;
  }
  timer_.start(0);
}

void FrameDriver::Stop() {
  stopped_ = true;
  timer_.stop();
}

void FrameDriver::Tick() {
  if (stopped_ || inFrame_) return;
  inFrame_ = true;
  wakeDuringFrame_ = false;
  actDuringFrame_ = false;
  runFrame_();
  ++framesRun_;
  inFrame_ = false;
  lastFrameEnd_ = clock_.elapsed();
  if (stopped_) return;
  if (actDuringFrame_) {
    timer_.start(0);
  } else if (wakeDuringFrame_) {
    timer_.start(kFrameIntervalMs);
  } else if (wantsMore_()) {
    const int delay = nextDelay_ ? nextDelay_() : kFrameIntervalMs;
    timer_.start(std::clamp(delay, 0, 1000));
  }
}

}  // namespace lumo
