// convert: the conversion queue and worker from the command line.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "command.h"
#include "convert/conversion_queue.h"
#include "convert/conversion_worker.h"
#include "platform/process_info.h"
#include "settings/settings.h"
#include "shell/wiring/wiring.h"

namespace lumo::tool {
namespace {

// How long RunConvert waits between two looks at the running jobs' percents.
constexpr auto kProgressPoll = std::chrono::milliseconds(100);

// Compares the text with each table entry written out in decimal, so only the exact figure
// matches: "32000" passes, while "32k" and "032000" do not. `bitrate` is left alone on a refusal.
bool ParseBitrate(const std::string& text, int* bitrate) {
  for (const BitrateChoice& choice : BitrateTable) {
    if (text == std::to_string(choice.bitsPerSecond)) {
      *bitrate = choice.bitsPerSecond;
      return true;
    }
  }
  return false;
}

// The options after "convert"; false (and *status) for a refusal.
struct ConvertArgs {
  ConversionOptions options;
  std::vector<std::string> files;
  int jobs = 0;  // 0: DefaultConversionJobs()
  bool times = false;
};

// Files and options may come in any order, and a repeated option overrides the earlier one. An
// option that lacks its value fails the `i + 1` test and ends in the usage branch, like an unknown
// one.
bool ParseConvertArgs(const Args& args, ConvertArgs* c, int* status) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args.IsOption(i)) {
      c->files.push_back(args[i]);
    } else if (args[i] == "--bitrate" && i + 1 < args.size()) {
      if (!ParseBitrate(args[++i], &c->options.bitrate)) {
        *status = Fail("--bitrate takes 16000, 24000, 32000, 48000 or 64000", 2);
        return false;
      }
    } else if (args[i] == "--jobs" && i + 1 < args.size()) {
      c->jobs = std::atoi(args[++i].c_str());
      // atoi gives 0 for text that does not start with a number, so this refuses words too, and 0
      // stays free to mean that the option was not given.
      if (c->jobs < 1) {
        *status = Fail("--jobs takes a count of 1 or more", 2);
        return false;
      }
    } else if (args[i] == "--output-folder" && i + 1 < args.size()) {
      c->options.outputFolder = args[++i];
    } else if (args[i] == "--again") {
      c->options.again = true;
    } else if (args[i] == "--times") {
      c->times = true;
    } else {
      *status = Usage("convert");
      return false;
    }
  }
  if (c->files.empty()) *status = Usage("convert");
  return !c->files.empty();
}

// Queues every file; the count queued.
int QueueFiles(const ConvertArgs& c) {
  int queued = 0;
  for (std::string path : c.files) {
    // QueueConversion gets the address of `path` and leaves the target there, so the source's name
    // is kept for the messages.
    std::string source = path;
    switch (QueueConversion(&path, c.options)) {
      case kQueued:
        std::printf("queued: %s -> %s\n", source.c_str(), path.c_str());
        // Only these jobs are counted, because RunConvert waits for as many calls of `finished`; a
        // reused or refused file must not add to the number.
        ++queued;
        break;
      case kReused:
        std::printf("reused: %s -> %s\n", source.c_str(), path.c_str());
        break;
      default:
        std::printf("not converted: %s is an M4A file\n", source.c_str());
    }
  }
  std::fflush(stdout);
  return queued;
}

// Prints each running job's percent that changed since it was last shown.
void ShowProgress(std::map<std::string, int>* shown) {
  for (const RunningConversion& job : RunningConversions()) {
    // Compares in tenths, the precision printed: 42.34 and 42.31 both give 423, so the second
    // prints nothing. A job seen for the first time is printed even at 0.
    int tenths = static_cast<int>(std::lround(job.percent * 10));
    auto [at, added] = shown->try_emplace(job.targetPath, tenths);
    if (!added && at->second == tenths) continue;  // shown already
    at->second = tenths;
    std::printf("progress: %s %.1f%%\n", job.targetPath.c_str(), tenths / 10.0);
    std::fflush(stdout);
  }
}

int RunConvert(const Args& args) {
  ConvertArgs c;
  int status = 0;
  if (!ParseConvertArgs(args, &c, &status)) return status;
  auto start = std::chrono::steady_clock::now();
  // Queued before the service starts, so the number to wait for is fixed before a job can end.
  const int queued = QueueFiles(c);
  int done = 0;
  std::atomic<int> failed{0};
  std::mutex printLock;  // guards `done` and the output
  std::condition_variable jobEnded;
  ConversionWiring wiring;
  wiring.jobs = c.jobs > 0 ? c.jobs : DefaultConversionJobs();
  std::map<std::string, int> shown;
  // A job that starts shows its first figure at once, however short it is.
  wiring.listChanged = [&] {
    // The callback and the polling loop below both use `shown`, so this lock guards the map as
    // well.
    std::lock_guard<std::mutex> hold(printLock);
    ShowProgress(&shown);
  };
  wiring.finished = [&](const ConversionJob& job, int result, const std::string& error) {
    std::lock_guard<std::mutex> hold(printLock);
    // A nonzero `result` means success.
    if (result) {
      std::printf("converted: %s -> %s\n", job.sourcePath.c_str(), job.targetPath.c_str());
    } else {
      std::printf("failed: %s: %s\n", job.sourcePath.c_str(), error.c_str());
      ++failed;
    }
    std::fflush(stdout);
    // Counted for failures too, or the wait below would not end after one.
    ++done;
    jobEnded.notify_all();
  };
  StartConversionService(std::move(wiring));
  for (;;) {
    std::unique_lock<std::mutex> hold(printLock);
    // The condition is tested before any waiting, so with nothing queued, when every file was
    // reused for instance, the loop ends at once. Otherwise it returns false after each poll
    // interval with the lock held again, as ShowProgress needs.
    if (jobEnded.wait_for(hold, kProgressPoll, [&] { return done == queued; })) break;
    ShowProgress(&shown);
  }
  // The callbacks refer to this function's locals, so the service is stopped before they go out of
  // scope.
  StopConversionService();
  if (c.times) {
    // The wall time runs from before the queueing to after the stop. It goes to standard error,
    // apart from the job lines.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "wall-seconds=%.3f cpu-seconds=%.3f\n", wall, ProcessCpuSeconds());
  }
  return failed ? 3 : 0;
}

ToolCommand convert{"convert",
                    "FILE... [--bitrate N] [--jobs N] [--output-folder DIR] [--again] [--times]",
                    "convert each file that is not M4A into an HE-AAC v2 M4A file in the "
                    "background queue, N at a time (default: the cores less one), showing each "
                    "job's progress; a file converted before from the same source is reused "
                    "unless --again; exit 3 when one failed",
                    RunConvert};

}  // namespace
}  // namespace lumo::tool
