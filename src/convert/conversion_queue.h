#pragma once
// The queue of files waiting for conversion, and the target of the job in
// progress that the rest of the program reads, ConversionTarget(). (The
// job's percent goes where ConversionHooks::progress points.)
//
// Threads: QueueConversion runs on the user-interface thread (or any
// other); the worker takes jobs with TakeConversionJob. The queue lock
// guards the queue and the choice of target names, so no two jobs, and no
// job and an existing file, ever share a target.
#include <atomic>
#include <string>
#include <vector>

namespace lumo {

struct ConversionJob {
  std::string sourcePath;  // the added file
  std::string targetPath;  // the M4A file the job writes (a name no file had)
  int bitrate = 0;         // bit/s, fixed when the file was added
};

// How a file is converted; the player fills it from the settings at the
// moment the file is added.
struct ConversionOptions {
  int bitrate = 48000;       // bit/s
  std::string outputFolder;  // converted files go here when it is writable;
                             // empty: beside the source
};

// conversionTarget: the path of the M4A file that the worker is writing
// right now, empty while it is idle. The worker sets it; any thread reads
// it. A text cannot be one atomic value, so a lock guards it; readers hold
// it only for a copy.
std::string ConversionTarget();

// Queues the conversion of *path unless it is an M4A file. The target is
// M4aPathFor(*path, the output folder when it is writable), or the first
// numbered variant of it ("song (2).m4a", ...) that names no existing file
// and no target of a queued or running job. On 1 *path has become the
// target; 0 (path unchanged) when the file is an M4A file or an empty path.
int QueueConversion(std::string* path, const ConversionOptions& options);

// The worker: takes the oldest job off the queue and makes its target the
// one in progress (ConversionTarget()); false when the queue is empty.
bool TakeConversionJob(ConversionJob* job);
// The worker: the job in progress has ended.
void FinishConversionJob();

// The jobs still queued, oldest first.
std::vector<ConversionJob> QueuedConversions();
// Drops every queued job (the one in progress goes on).
void ClearConversionQueue();

}  // namespace lumo
