#include "convert/conversion_queue.h"

#include <deque>
#include <filesystem>
#include <mutex>

#include "convert/conversion_paths.h"
#include "platform/file_system.h"
#include "playlist/conversion_target.h"
#include "settings/settings.h"

namespace lumo {

std::atomic<float> conversionProgress{0.0f};

namespace {

// Guards the queue and the choice of targets; the job in progress is
// published (SetConversionTarget) while it is held.
std::mutex conversionQueueLock;
std::deque<ConversionJob> conversionQueue;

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

int QueueConversion(std::string* path, const ConversionOptions& options) {
  if (path->empty() || IsM4aPath(*path)) return 0;
  std::string folder = IsWritableDir(options.outputFolder) ? options.outputFolder : "";
  std::lock_guard<std::mutex> hold(conversionQueueLock);
  ConversionJob job{*path, FirstFreePath(M4aPathFor(*path, folder), TargetTaken), options.bitrate};
  *path = job.targetPath;
  conversionQueue.push_back(std::move(job));
  return 1;
}

ConversionOptions CurrentConversionOptions() {
  ConversionOptions options;
  if (bitrateIndex >= 0 && bitrateIndex < kBitrateCount) {
    options.bitrate = BitrateTable[bitrateIndex].bitsPerSecond;
  }
  // Until a folder is chosen, outputPath holds the menu's label.
  if (outputMethod == 1 && outputPath.rfind('/', 0) == 0) options.outputFolder = outputPath;
  return options;
}

int QueueConversion(std::string* path) { return QueueConversion(path, CurrentConversionOptions()); }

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
