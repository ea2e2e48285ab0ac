#pragma once
// The conversion worker: for the program's life, a set of job threads
// that take the queued jobs, oldest first, and convert them side by side,
// as many at a time as the worker has threads.
//
// A job thread waits for a job (at most 500 ms at a time, then it looks
// for the stop request). Stopping ends every job in progress at once
// (ConvertFile's cancel: its programs end, its temporary files go, no
// target is written) and drops the jobs still queued. Start-up starts the
// worker after the playback engine exists; shutdown stops it.
#include <functional>
#include <string>

#include "convert/conversion_queue.h"

namespace lumo {

// How the worker reaches the rest of the program; every hook is optional
// and runs on a job thread (on several at once when jobs run side by
// side).
struct ConversionHooks {
  // Before a job writes its target: playback of that path must stop, so
  // the file being written is not held open.
  std::function<void(const std::string& target)> releaseTarget;
  // When a job starts and when it ends: the playlist display is redrawn.
  std::function<void()> listChanged;
  // After each job: 1 written, 0 failed with the reason (kCancelledError
  // for the job that a stop ended).
  std::function<void(const ConversionJob& job, int result, const std::string& error)> finished;
};

inline constexpr int kWorkerTickMs = 500;

// The number of jobs run side by side when the setting asks for none in
// particular: the processor cores less one (one for the player), at least
// one.
int DefaultConversionJobs();

// Starts the worker with `jobs` job threads (at least one); false when it
// already runs.
bool StartConversionWorker(ConversionHooks hooks = {}, int jobs = 1);
// Asks the worker to end, ends the jobs in progress, drops the queued jobs
// and waits for every job thread. Harmless when it does not run.
void StopConversionWorker();

}  // namespace lumo
