#pragma once
// Runs the frame function from Qt's event loop: at most one frame every
// 33 ms, counted from the end of the previous frame, and no frame at all
// while nothing can change the picture. After each frame `wantsMore`
// says whether another is due (and how soon: the key events still queued
// are taken in frames right after each other); when it says no, the
// driver sleeps until Wake (called for every input event, engine message,
// menu command and drop) schedules the next frame, bringing forward one
// set for later. A frame never runs inside another one
// (a modal dialog opened by a frame runs its own event loop).
//
// User-interface thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace lumo {

class FrameDriver : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFrameIntervalMs = 33;

  // `nextDelay` (optional) tells, after a frame that wants more, in how
  // many milliseconds the next one is due (default: 33).
  FrameDriver(std::function<void()> runFrame, std::function<bool()> wantsMore,
              std::function<int()> nextDelay = nullptr);

  // Schedules the next frame (33 ms after the last one ended, or at once
  // when that has passed) unless one is scheduled already.
  void Wake();
  // A button or a key: the next frame runs as soon as the event loop has
  // recorded it, whenever the last frame ended (what a hand does is
  // answered within a frame; only what moves on its own keeps the pace).
  void Act();
  // No more frames, whatever happens (shut-down).
  void Stop();

  bool Scheduled() const { return timer_.isActive(); }
  int64_t framesRun() const { return framesRun_; }

 private:
  void Tick();

  std::function<void()> runFrame_;
  std::function<bool()> wantsMore_;
  std::function<int()> nextDelay_;
  QTimer timer_;
  QElapsedTimer clock_;
  int64_t lastFrameEnd_ = -kFrameIntervalMs;
  int64_t framesRun_ = 0;
  bool inFrame_ = false;
  bool wakeDuringFrame_ = false;
  bool actDuringFrame_ = false;  // a button or key came while a frame ran
  bool stopped_ = false;
};

}  // namespace lumo
