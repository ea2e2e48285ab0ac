#pragma once
// The conversion worker: one thread for the program's life that takes the
// queued jobs one at a time and converts them.
//
// Every 500 ms it looks for the stop request and then for a job. Stopping
// ends the job in progress at once (ConvertFile's cancel: its programs
// end, its temporary files go, no target is written) and drops the jobs
// still queued. Start-up starts the worker after the playback engine
// exists; shutdown stops it.
#include <atomic>
#include <functional>
#include <string>

#include "convert/conversion_queue.h"

namespace lumo {

// How the worker reaches the rest of the program; every hook is optional
// and runs on the worker thread.
struct ConversionHooks {
  // Before a job writes its target: playback of that path must stop, so
  // the file being written is not held open.
  std::function<void(const std::string& target)> releaseTarget;
  // When a job starts and when it ends: the playlist display is redrawn.
  std::function<void()> listChanged;
  // After each job: 1 written, 0 failed with the reason (kCancelledError
  // for the job that a stop ended).
  std::function<void(const ConversionJob& job, int result, const std::string& error)> finished;
  // The running job's percent 0..100: written by the worker, read by any
  // thread (the frame draws it). Must outlive the worker.
  std::atomic<float>* progress = nullptr;
};

inline constexpr int kWorkerTickMs = 500;

// Starts the worker thread; false when it already runs.
bool StartConversionWorker(ConversionHooks hooks = {});
// Asks the worker to end, ends the job in progress, drops the queued jobs
// and waits for the worker. Harmless when it does not run.
void StopConversionWorker();

// The thread body: runs until StopConversionWorker.
void ConversionWorker();

}  // namespace lumo
