#include "platform/session_bus.h"

namespace lumo {

// Windows has no session bus: the media keys come through the window.
bool FindSessionBus() { return false; }

}  // namespace lumo
