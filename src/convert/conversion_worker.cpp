#include "convert/conversion_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "convert/convert_file.h"

namespace lumo {

namespace {

// conversionStopEvent: an auto-reset event made of a flag and a condition.
std::mutex stopLock;
std::condition_variable stopChanged;
bool stopRequested = false;

std::thread workerThread;
ConversionHooks workerHooks;
// Set by StopConversionWorker: the job in progress ends at once.
std::atomic<bool> cancelRunningJob{false};

// Waits at most one tick for the stop request; true (and the request
// consumed) when it came.
bool WaitForStop() {
  std::unique_lock<std::mutex> hold(stopLock);
  if (!stopChanged.wait_for(hold, std::chrono::milliseconds(kWorkerTickMs),
                            [] { return stopRequested; })) {
    return false;
  }
  stopRequested = false;
  return true;
}

}  // namespace

void ConversionWorker() {
  while (!WaitForStop()) {
    ConversionJob job;
    if (!TakeConversionJob(&job)) continue;
    if (workerHooks.listChanged) workerHooks.listChanged();
    if (workerHooks.releaseTarget) workerHooks.releaseTarget(job.targetPath);
    std::string error;
    int result = ConvertFile(job, &error, &cancelRunningJob, nullptr, workerHooks.progress);
    FinishConversionJob();
    if (workerHooks.listChanged) workerHooks.listChanged();
    if (workerHooks.finished) workerHooks.finished(job, result, error);
  }
}

bool StartConversionWorker(ConversionHooks hooks) {
  if (workerThread.joinable()) return false;
  workerHooks = std::move(hooks);
  {
    std::lock_guard<std::mutex> hold(stopLock);
    stopRequested = false;
  }
  cancelRunningJob = false;
  workerThread = std::thread(ConversionWorker);
  return true;
}

void StopConversionWorker() {
  if (!workerThread.joinable()) return;
  ClearConversionQueue();
  cancelRunningJob = true;
  {
    std::lock_guard<std::mutex> hold(stopLock);
    stopRequested = true;
  }
  stopChanged.notify_all();
  workerThread.join();
  workerHooks = {};
  cancelRunningJob = false;
  ClearConversionQueue();
}

}  // namespace lumo
