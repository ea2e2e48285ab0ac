#include "convert/conversion_queue.h"

#include <deque>
#include <filesystem>
#include <mutex>

#include "convert/conversion_paths.h"
#include "platform/file_system.h"

namespace lumo {

namespace {

// Guards the queue and the choice of targets; the job in progress is
// published (SetConversionTarget) while it is held.
std::mutex conversionQueueLock;
std::deque<ConversionJob> conversionQueue;

// Guards conversionTarget alone, so that readers never wait for the queue.
std::mutex targetLock;
std::string conversionTarget;

void SetConversionTarget(const std::string& path) {
  std::lock_guard<std::mutex> hold(targetLock);
  conversionTarget = path;
}

bool TargetTaken(const std::string& path) {
  if (path == ConversionTarget()) return true;
  for (const ConversionJob& job : conversionQueue) {
    if (job.targetPath == path) return true;
  }
  // An existing file, folder or link (a broken one too).
  std::error_code error;
  auto type = std::filesystem::symlink_status(path, error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

}  // namespace

std::string ConversionTarget() {
  std::lock_guard<std::mutex> hold(targetLock);
  return conversionTarget;
}

int QueueConversion(std::string* path, const ConversionOptions& options) {
  if (path->empty() || IsM4aPath(*path)) return 0;
  std::string folder = IsWritableDir(options.outputFolder) ? options.outputFolder : "";
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  ConversionJob job{*path, FirstFreePath(M4aPathFor(*path, folder), TargetTaken), options.bitrate};
  *path = job.targetPath;
  conversionQueue.push_back(std::move(job));
  return 1;
}

bool TakeConversionJob(ConversionJob* job) {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  if (conversionQueue.empty()) return false;
  *job = std::move(conversionQueue.front());
  conversionQueue.pop_front();
  SetConversionTarget(job->targetPath);
  return true;
}

void FinishConversionJob() {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  SetConversionTarget("");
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
