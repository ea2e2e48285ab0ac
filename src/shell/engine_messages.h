#pragma once
// The playback engine's events, carried from its streaming thread to the
// user-interface thread: the handler given to the engine queues a call
// of `receive` in Qt's event loop and returns at once.
#include <QObject>
#include <functional>

#include "engine/engine_events.h"

namespace lumo {

class EngineMessages : public QObject {
  Q_OBJECT
 public:
  explicit EngineMessages(std::function<void(EngineEvent)> receive);
  // For the engine; callable from any thread while this object lives.
  EngineEventHandler Handler();

 private:
  std::function<void(EngineEvent)> receive_;
};

}  // namespace lumo
