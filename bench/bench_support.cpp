/*
 * Makes the benchmarks' input songs with the external sox and fdkaac programs and measures child
 * processes. MakeSong gets its music from MakeWav and encodes it; both run their program through
 * RunMeasured and keep the result in one cache folder under the temporary directory, where later
 * runs find it by name. RunMeasured starts the child, waits for it and fills a ProcessCost from
 * its exit status and resource usage.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace lumo::bench {

namespace {
std::string CacheDir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/lumo-bench";
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

ProcessCost RunMeasured(const std::vector<std::string>& argv) {
  ProcessCost cost;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The child finds the end of its arguments by this null pointer; the others point into argv's
  // strings, which outlive the call.
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return cost;
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child, so earlier children do not raise its peak memory.
  wait4(pid, &status, 0, &usage);
  cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                    usage.ru_stime.tv_usec / 1e6;
  cost.maxRssKb = usage.ru_maxrss;
  // A child ended by a signal gets -1, the same status as one that could not be started.
  cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return cost;
}

std::string MakeWav(int seconds) {
  std::string wav = CacheDir() + "/music-" + std::to_string(seconds) + ".wav";
  if (std::filesystem::exists(wav)) return wav;
  std::string tmp = wav + ".tmp.wav";
  std::string length = std::to_string(seconds);
  // Two sweeping tones and a little pink noise, with a slow tremolo.
  RunMeasured({"sox", "-n", "-r", "44100", "-b", "16", "-c", "2", tmp, "synth", length, "sine",
               "220-880", "sine", "660-330", "pinknoise", "remix", "1,3v0.1", "2,3v0.1", "tremolo",
               "3", "40", "vol", "0.5"});
  // Renaming last keeps a run killed midway from leaving a half-written file under the cached
  // name.
  std::filesystem::rename(tmp, wav);
  return wav;
}

std::string MakeSong(int seconds, int profile, int bitrate) {
  std::string song = CacheDir() + "/song-" + std::to_string(seconds) + "-p" +
                     std::to_string(profile) + "-" + std::to_string(bitrate) + ".m4a";
  if (std::filesystem::exists(song)) return song;
  std::string tmp = song + ".tmp.m4a";
  RunMeasured({"fdkaac", "-S", "-p", std::to_string(profile), "-b", std::to_string(bitrate),
               MakeWav(seconds), "-o", tmp});
  std::filesystem::rename(tmp, song);
  return song;
}

std::string ToolPath() { return LUMO_TOOL_PATH; }

}  // namespace lumo::bench
