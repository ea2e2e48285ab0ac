/*
 * Hands messages between threads through a deque guarded by one mutex, with a condition variable
 * waking the takers.
 */
#include "platform/notify_target.h"

namespace lumo {

void NotifyQueue::Post(const NotifyMessage& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(message);
  }
  arrived_.notify_all();
}

bool NotifyQueue::Take(NotifyMessage* message, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate absorbs spurious wake-ups and messages another taker got first.
  if (!arrived_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) return false;
  *message = messages_.front();
  messages_.pop_front();
  return true;
}

size_t NotifyQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.size();
}

}  // namespace lumo
