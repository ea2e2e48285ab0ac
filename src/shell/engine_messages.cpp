/*
 * Queues each message by value, so the handler can run after the poster's own message is gone.
 */
#include "shell/engine_messages.h"

namespace lumo {

EngineMessages::EngineMessages(std::function<void(const NotifyMessage&)> handler)
    : handler_(std::move(handler)) {}

void EngineMessages::Post(const NotifyMessage& message) {
  QMetaObject::invokeMethod(
      this, [this, message] { handler_(message); }, Qt::QueuedConnection);
}

}  // namespace lumo
