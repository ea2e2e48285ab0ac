/*
 * Puts the calling thread at time-critical priority; false when Windows refuses.
 */
#include <windows.h>

#include "platform/thread_priority.h"

namespace lumo {

bool RaiseThreadToTimeCritical() {
  return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

}  // namespace lumo
