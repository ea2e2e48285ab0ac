#include "convert/conversion_queue.h"

#include <deque>
#include <filesystem>
#include <mutex>

#include "convert/conversion_paths.h"
#include "platform/new_files.h"

namespace lumo {

std::atomic<float> conversionProgress{0.0f};

namespace {

std::mutex conversionQueueLock;  // guards the two below
std::deque<ConversionJob> conversionQueue;
std::string conversionTarget;

bool TargetTaken(const std::string& path) {
  if (path == conversionTarget) return true;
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
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  return conversionTarget;
}

int QueueConversion(std::string* path, const ConversionOptions& options) {
  if (path->empty() || IsM4aPath(*path)) return 0;
  std::string folder = IsWritableFolder(options.outputFolder) ? options.outputFolder : "";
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
  conversionTarget = job->targetPath;
  return true;
}

void FinishConversionJob() {
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  conversionTarget.clear();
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
