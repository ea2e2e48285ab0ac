#include "shell/engine_messages.h"

namespace lumo {

EngineMessages::EngineMessages(std::function<void(EngineEvent)> receive)
    : receive_(std::move(receive)) {}

EngineEventHandler EngineMessages::Handler() {
  return [this](EngineEvent event) {
    QMetaObject::invokeMethod(
        this, [this, event] { receive_(event); }, Qt::QueuedConnection);
  };
}

}  // namespace lumo
