#include "convert/conversion_queue.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <list>
#include <mutex>

#include "convert/conversion_paths.h"
#include "convert/converted_before.h"
#include "platform/file_system.h"
#include "platform/path_form.h"

namespace lumo {

namespace {

// A job in progress; its percent is written by the job's thread without
// the lock (an atomic), the list itself changes only under the lock.
struct RunningJob {
  std::string targetPath;
  std::atomic<float> percent{0.0f};
};

// Guards the queue, the running jobs and the choice of targets.
std::mutex conversionQueueLock;
std::condition_variable queueChanged;
std::deque<ConversionJob> conversionQueue;
std::list<RunningJob> runningJobs;  // a list: each job's percent stays where it is

bool TargetTaken(const std::string& path) {
  for (const RunningJob& job : runningJobs) {
    if (job.targetPath == path) return true;
  }
  for (const ConversionJob& job : conversionQueue) {
    if (job.targetPath == path) return true;
  }
  // An existing file, folder or link (a broken one too).
  std::error_code error;
  auto type = std::filesystem::symlink_status(FileSystemPath(path), error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

// Under the lock: moves the oldest job into the running ones.
bool TakeLocked(ConversionJob* job, std::atomic<float>** percent) {
  if (conversionQueue.empty()) return false;
  *job = std::move(conversionQueue.front());
  conversionQueue.pop_front();
  RunningJob& running = runningJobs.emplace_back();
  running.targetPath = job->targetPath;
  if (percent) *percent = &running.percent;
  return true;
}

}  // namespace

std::vector<RunningConversion> RunningConversions() {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  std::vector<RunningConversion> jobs;
  for (const RunningJob& job : runningJobs) jobs.push_back({job.targetPath, job.percent.load()});
  return jobs;
}

std::string ConversionTarget() {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  return runningJobs.empty() ? std::string() : runningJobs.front().targetPath;
}

int QueueConversion(std::string* path, const ConversionOptions& options) {
  if (path->empty() || IsM4aPath(*path)) return kNotConverted;
  std::string folder = IsWritableDir(options.outputFolder) ? options.outputFolder : "";
  std::string first = M4aPathFor(*path, folder);
  // A finished target is renamed into place whole, so a file there is
  // never one a job is still writing.
  if (!options.again && IsConvertedFrom(first, *path)) {
    *path = first;
    return kReused;
  }
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  ConversionJob job{*path, FirstFreePath(first, TargetTaken), options.bitrate};
  *path = job.targetPath;
  conversionQueue.push_back(std::move(job));
  queueChanged.notify_all();
  return kQueued;
}

bool TakeConversionJob(ConversionJob* job, std::atomic<float>** percent) {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  return TakeLocked(job, percent);
}

bool WaitForConversionJob(ConversionJob* job, std::atomic<float>** percent,
                          const std::atomic<bool>& stop, int timeoutMs) {
  std::unique_lock<std::mutex> hold(conversionQueueLock);
  queueChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                        [&] { return stop.load() || !conversionQueue.empty(); });
  return !stop.load() && TakeLocked(job, percent);
}

void WakeConversionWaiters() {
  // Taken so that a waiter between its check and its wait is not missed.
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  queueChanged.notify_all();
}

void FinishConversionJob(const std::string& target) {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  for (auto job = runningJobs.begin(); job != runningJobs.end(); ++job) {
    if (job->targetPath == target) {
      runningJobs.erase(job);
      return;
    }
  }
}

std::vector<ConversionJob> QueuedConversions() {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  return {conversionQueue.begin(), conversionQueue.end()};
}

void ClearConversionQueue() {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  conversionQueue.clear();
}

}  // namespace lumo
