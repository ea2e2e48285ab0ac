#pragma once
// Scheduling priority of the calling thread.

namespace lumo {

// Raises the calling thread to the highest priority the system grants for
// time-critical work (round-robin real-time scheduling where permitted,
// else a lower nice value). Returns false when nothing could be raised; the
// thread then goes on at its normal priority.
bool RaiseThreadToTimeCritical();

}  // namespace lumo
