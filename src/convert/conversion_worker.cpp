/*
 * Runs queued conversions on a pool of threads that lasts from a start call to a stop call. Each
 * thread loops: it waits for a job, converts it and reports through the hooks. One atomic flag
 * both ends the loops and cancels conversions in progress.
 */
#include "convert/conversion_worker.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "convert/convert_file.h"

namespace lumo {

namespace {

// Non-empty means the worker runs. No lock guards it, so start and stop must not overlap.
std::vector<std::thread> jobThreads;
ConversionHooks workerHooks;  // set before the threads start, read by them
// Set by StopConversionWorker: the threads end, and so do their jobs.
std::atomic<bool> stopRequested{false};

void RunJob(const ConversionJob& job, std::atomic<float>* percent) {
  if (workerHooks.listChanged) workerHooks.listChanged();
  if (workerHooks.releaseTarget) workerHooks.releaseTarget(job.targetPath);
  std::string error;
  int result = ConvertFile(job, &error, &stopRequested, nullptr, percent);
  // Ends the life of *percent, and comes before listChanged so that the redraw no longer finds
  // this job running.
  FinishConversionJob(job.targetPath);
  if (workerHooks.listChanged) workerHooks.listChanged();
  if (workerHooks.finished) workerHooks.finished(job, result, error);
}

// A job thread's body: runs until StopConversionWorker.
void JobThread() {
  while (!stopRequested.load()) {
    ConversionJob job;
    std::atomic<float>* percent = nullptr;
    if (WaitForConversionJob(&job, &percent, stopRequested, kWorkerTickMs)) RunJob(job, percent);
  }
}

}  // namespace

int DefaultConversionJobs() {
  // hardware_concurrency may return 0 when the count is unknown; 0 - 1 = -1 then becomes 1, while
  // 8 cores give 7.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, cores - 1);
}

bool StartConversionWorker(ConversionHooks hooks, int jobs) {
  if (!jobThreads.empty()) return false;
  workerHooks = std::move(hooks);
  stopRequested = false;
  for (int i = 0; i < std::max(1, jobs); ++i) jobThreads.emplace_back(JobThread);
  return true;
}

void StopConversionWorker() {
  if (jobThreads.empty()) return;
  ClearConversionQueue();
  stopRequested = true;
  WakeConversionWaiters();
  // A hook must not call this function: its thread would join itself.
  for (std::thread& thread : jobThreads) thread.join();
  jobThreads.clear();
  // Only after the joins, as job threads read the hooks without a lock.
  workerHooks = {};
  stopRequested = false;
  // Drops jobs queued while the threads were ending.
  ClearConversionQueue();
}

}  // namespace lumo
