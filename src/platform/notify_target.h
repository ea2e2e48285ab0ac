#pragma once
// Where the playback engine's messages go: the main window's event queue
// in the player, a printed queue in lumo-tool and the tests. Post may be
// called from any thread and never blocks for long.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace lumo {

// Posted whenever a streaming thread ends, whatever the reason.
constexpr uint32_t kStreamClosedMessage = 0x8001;
// Posted after kStreamClosedMessage when a song ended by itself
// (wParam 1, lParam the target's handle).
constexpr uint32_t kEndOfSongMessage = 953;

struct NotifyMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  uintptr_t lParam = 0;
};

class NotifyTarget {
 public:
  virtual ~NotifyTarget() = default;
  virtual void Post(const NotifyMessage& message) = 0;
  // The value that identifies this target in a message's lParam.
  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(this); }
};

// A thread-safe first-in first-out queue of messages.
class NotifyQueue : public NotifyTarget {
 public:
  void Post(const NotifyMessage& message) override;
  // Takes the oldest message, waiting up to `timeout` for one; false when
  // none arrived.
  bool Take(NotifyMessage* message, std::chrono::milliseconds timeout);
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<NotifyMessage> messages_;
};

}  // namespace lumo
