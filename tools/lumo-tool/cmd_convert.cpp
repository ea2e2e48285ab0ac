// convert: the conversion queue and worker from the command line.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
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

constexpr auto kProgressPoll = std::chrono::milliseconds(100);

bool ParseBitrate(const std::string& text, int* bitrate) {
  for (const BitrateChoice& choice : BitrateTable) {
    if (text == std::to_string(choice.bitsPerSecond)) {
      *bitrate = choice.bitsPerSecond;
      return true;
    }
  }
  return false;
}

int RunConvert(const Args& args) {
  ConversionOptions options;
  std::vector<std::string> files;
  bool times = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args.IsOption(i)) {
      files.push_back(args[i]);
    } else if (args[i] == "--bitrate" && i + 1 < args.size()) {
      if (!ParseBitrate(args[++i], &options.bitrate)) {
        return Fail("--bitrate takes 16000, 24000, 32000, 48000 or 64000", 2);
      }
    } else if (args[i] == "--output-folder" && i + 1 < args.size()) {
      options.outputFolder = args[++i];
    } else if (args[i] == "--times") {
      times = true;
    } else {
      return Usage("convert");
    }
  }
  if (files.empty()) return Usage("convert");

  int queued = 0;
  for (std::string path : files) {
    std::string source = path;
    if (QueueConversion(&path, options)) {
      std::printf("queued: %s -> %s\n", source.c_str(), path.c_str());
      ++queued;
    } else {
      std::printf("not converted: %s is an M4A file\n", source.c_str());
    }
  }
  std::fflush(stdout);

  int done = 0;
  std::atomic<int> failed{0};
  std::mutex printLock;  // guards `done` and the output
  std::condition_variable jobEnded;
  std::atomic<float> progress{0.0f};
  ConversionWiring wiring;
  wiring.progress = &progress;
  wiring.finished = [&](const ConversionJob& job, int result, const std::string& error) {
    std::lock_guard<std::mutex> hold(printLock);
    if (result) {
      std::printf("converted: %s -> %s\n", job.sourcePath.c_str(), job.targetPath.c_str());
    } else {
      std::printf("failed: %s: %s\n", job.sourcePath.c_str(), error.c_str());
      ++failed;
    }
    std::fflush(stdout);
    ++done;
    jobEnded.notify_all();
  };
  auto start = std::chrono::steady_clock::now();
  StartConversionService(std::move(wiring));
  std::string shownTarget;
  int shownTenths = -1;
  for (;;) {
    std::unique_lock<std::mutex> hold(printLock);
    if (jobEnded.wait_for(hold, kProgressPoll, [&] { return done == queued; })) break;
    std::string target = ConversionTarget();
    int tenths = static_cast<int>(std::lround(progress.load() * 10));
    if (target.empty() || (target == shownTarget && tenths == shownTenths)) continue;
    std::printf("progress: %s %.1f%%\n", target.c_str(), tenths / 10.0);
    std::fflush(stdout);
    shownTarget = target;
    shownTenths = tenths;
  }
  StopConversionService();
  if (times) {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "wall-seconds=%.3f cpu-seconds=%.3f\n", wall, ProcessCpuSeconds());
  }
  return failed ? 3 : 0;
}

ToolCommand convert{"convert", "FILE... [--bitrate N] [--output-folder DIR] [--times]",
                    "convert each file that is not M4A into an HE-AAC v2 M4A file in the "
                    "background queue, showing the progress; exit 3 when one failed",
                    RunConvert};

}  // namespace
}  // namespace lumo::tool
