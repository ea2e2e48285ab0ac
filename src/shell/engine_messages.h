#pragma once
// The playback engine's messages, carried from its streaming thread to the
// user-interface thread: Post queues a call of the handler in Qt's event
// loop and returns at once.
#include <QObject>
#include <functional>

#include "platform/notify_target.h"

namespace lumo {

class EngineMessages : public QObject, public NotifyTarget {
  Q_OBJECT
 public:
  explicit EngineMessages(std::function<void(const NotifyMessage&)> handler);
  // Any thread.
  void Post(const NotifyMessage& message) override;

 private:
  std::function<void(const NotifyMessage&)> handler_;
};

}  // namespace lumo
