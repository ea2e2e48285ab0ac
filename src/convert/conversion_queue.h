#pragma once
// The queue of files waiting for conversion, and the jobs in progress that
// the rest of the program reads (RunningConversions(): each one's target
// and percent).
//
// Threads: QueueConversion runs on the user-interface thread (or any
// other); the worker's job threads take jobs with TakeConversionJob or
// WaitForConversionJob. The queue lock guards the queue, the running jobs
// and the choice of target names, so no two jobs, and no job and an
// existing file, ever share a target.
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
  // True: converted again even when the file it would become is there
  // already, made from this source (see QueueConversion).
  bool again = false;
};

// A job in progress: the M4A file it writes and its percent 0..100.
struct RunningConversion {
  std::string targetPath;
  float percent = 0.0f;
};

// The jobs in progress, oldest first (empty while none runs).
std::vector<RunningConversion> RunningConversions();
// The oldest running job's target; empty while none runs.
std::string ConversionTarget();

// What QueueConversion did.
inline constexpr int kNotConverted = 0;  // an M4A file or an empty path
inline constexpr int kQueued = 1;        // *path is the job's target
inline constexpr int kReused = 2;        // *path is the file converted before

// Queues the conversion of *path unless it is an M4A file. The target is
// M4aPathFor(*path, the output folder when it is writable), or the first
// numbered variant of it ("song (2).m4a", ...) that names no existing file
// and no target of a queued or running job. When that first name is a
// complete M4A file made from this source already (IsConvertedFrom: as
// long as the source within a frame, not older than it) and
// `options.again` is false, nothing is queued and *path becomes that file.
int QueueConversion(std::string* path, const ConversionOptions& options);

// A job thread: takes the oldest job off the queue and makes it one in
// progress; *percent (optional) receives where the job writes its percent
// (valid until FinishConversionJob). False when the queue is empty.
bool TakeConversionJob(ConversionJob* job, std::atomic<float>** percent = nullptr);
// The same, waiting at most `timeoutMs` for a job to be queued; false when
// none came or `stop` became true (see WakeConversionWaiters).
bool WaitForConversionJob(ConversionJob* job, std::atomic<float>** percent,
                          const std::atomic<bool>& stop, int timeoutMs);
// Wakes every WaitForConversionJob, so that it looks at its stop flag.
void WakeConversionWaiters();
// A job thread: its job in progress (the one writing `target`) has ended.
void FinishConversionJob(const std::string& target);

// The jobs still queued, oldest first.
std::vector<ConversionJob> QueuedConversions();
// Drops every queued job (the ones in progress go on).
void ClearConversionQueue();

}  // namespace lumo
