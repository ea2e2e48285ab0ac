/*
 * Names the engine's events and carries them from the thread that posts them to one that waits.
 * Handler's function puts an event at the back of the deque under the mutex; Take and TakeAll
 * sleep on the shared condition variable and remove from the front, so order is kept.
 */
#include "engine/engine_events.h"

namespace lumo {

const char* EngineEventName(EngineEvent event) {
  switch (event) {
    case EngineEvent::kStreamClosed:
      return "StreamClosed";
    case EngineEvent::kSongEnded:
      return "SongEnded";
    case EngineEvent::kNextSongWanted:
      return "NextSongWanted";
    case EngineEvent::kSongChanged:
      return "SongChanged";
  }
  return "unknown";
}

EngineEventHandler EngineEventQueue::Handler() {
  return [this](EngineEvent event) { Post(event); };
}

void EngineEventQueue::Post(EngineEvent event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  // Wakes all waiters, since they may wait for different counts: one event satisfies Take but not
  // a TakeAll for three.
  arrived_.notify_all();
}

bool EngineEventQueue::Take(EngineEvent* event, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!arrived_.wait_for(lock, timeout, [this] { return !events_.empty(); })) return false;
  *event = events_.front();
  events_.pop_front();
  return true;
}

std::vector<EngineEvent> EngineEventQueue::TakeAll(size_t count,
                                                   std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait's result is ignored on purpose: after a timeout, what has arrived is still taken,
  // perhaps nothing.
  arrived_.wait_for(lock, timeout, [this, count] { return events_.size() >= count; });
  std::vector<EngineEvent> taken(events_.begin(), events_.end());
  events_.clear();
  return taken;
}

size_t EngineEventQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_.size();
}

}  // namespace lumo
