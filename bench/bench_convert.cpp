// Converting 4-minute stereo 44.1 kHz MP3 files to HE-AAC v2 at 48 kbit/s
// with `lumo-tool convert` (queue, job threads, child processes, the WAV
// stream handed from the decoder to the encoder, progress parsing, tag
// copy) against the same two programs in a shell pipeline, alternating in
// one run:
//   one file:  ffmpeg -i x.mp3 -f wav - | fdkaac -p 29 -b 48000 - -o x.m4a
//   six files: the same pipeline under `xargs -P 3`, against --jobs 3.
// Goals: one file at most 1.05x the pipeline, six files at most 1.1x; and
// lumo-tool's own processor time while the programs work is reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBatch = 6;
constexpr int kJobs = 3;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string dir = fs::temp_directory_path().string() + "/lumo-bench/convert";
    fs::create_directories(dir);
    return dir;
  }();
  return folder;
}

// The 4-minute piece of the other benchmarks as a 192 kbit/s MP3 file.
const std::string& Mp3() {
  static const std::string mp3 = [] {
    std::string path = Folder() + "/music-240.mp3";
    if (!fs::exists(path)) {
      lumo::bench::RunMeasured({"ffmpeg", "-nostdin", "-y", "-i", lumo::bench::MakeWav(240), "-c:a",
                                "libmp3lame", "-b:a", "192k", "-f", "mp3", path});
    }
    return path;
  }();
  return mp3;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// `count` copies of the MP3 file in a folder of their own, without any
// M4A file from an earlier run (which the tool would reuse).
std::vector<std::string> Sources(const std::string& name, int count) {
  std::string dir = Folder() + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(dir + "/song" + std::to_string(i) + ".mp3");
    fs::copy_file(Mp3(), files.back());
  }
  return files;
}

bool AllConverted(const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    if (!fs::exists(source.substr(0, source.size() - 4) + ".m4a")) return false;
  }
  return true;
}

// The pipeline for each source, `jobs` at a time.
lumo::bench::ProcessCost RunShell(const std::vector<std::string>& sources, int jobs) {
  std::string list;
  for (const std::string& source : sources) list += Quoted(source) + " ";
  std::string script = "printf '%s\\n' " + list + "| xargs -d '\\n' -P " + std::to_string(jobs) +
                       " -I{} sh -c 'ffmpeg -nostdin -i \"$1\" -f wav - 2>/dev/null | "
                       "fdkaac -p 29 -b 48000 - -o \"${1%.mp3}.m4a\" 2>/dev/null' _ {}";
  auto cost = lumo::bench::RunMeasured({"/bin/sh", "-c", script});
  if (!AllConverted(sources)) cost.status = -1;
  return cost;
}

// lumo-tool convert SOURCES --jobs N --times; *selfCpu receives the
// processor time of lumo-tool itself (without its children).
lumo::bench::ProcessCost RunTool(const std::vector<std::string>& sources, int jobs,
                                 double* selfCpu) {
  std::string stats = Folder() + "/ours.stats";
  std::string script = "exec " + Quoted(lumo::bench::ToolPath()) + " convert";
  for (const std::string& source : sources) script += " " + Quoted(source);
  script += " --bitrate 48000 --jobs " + std::to_string(jobs) + " --times 2>" + Quoted(stats);
  auto cost = lumo::bench::RunMeasured({"/bin/sh", "-c", script});
  std::ifstream in(stats);
  std::string line;
  std::getline(in, line);
  std::sscanf(line.c_str(), "wall-seconds=%*f cpu-seconds=%lf", selfCpu);
  if (!sources.empty() && !AllConverted(sources)) cost.status = -1;
  return cost;
}

struct Totals {
  double shellWall = 0, shellCpu = 0, oursWall = 0, oursCpu = 0, toolSelfCpu = 0;
  int runs = 0;
};
Totals oneFile, sixFiles;

void Measure(benchmark::State& state, int count, int jobs, Totals* totals) {
  Mp3();
  for (auto _ : state) {
    auto shell = RunShell(Sources("shell", count), jobs);
    double self = 0;
    auto ours = RunTool(Sources("ours", count), jobs, &self);
    if (shell.status != 0 || ours.status != 0) {
      state.SkipWithError("a conversion failed");
      return;
    }
    totals->shellWall += shell.wallSeconds;
    totals->shellCpu += shell.cpuSeconds;
    totals->oursWall += ours.wallSeconds;
    totals->oursCpu += ours.cpuSeconds;
    totals->toolSelfCpu += self;
    ++totals->runs;
    state.SetIterationTime(ours.wallSeconds);
  }
}

void BM_OneFile(benchmark::State& state) { Measure(state, 1, 1, &oneFile); }
void BM_SixFiles(benchmark::State& state) { Measure(state, kBatch, kJobs, &sixFiles); }
BENCHMARK(BM_OneFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SixFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

bool Report(const char* title, const Totals& t, double goal, double startup) {
  if (t.runs == 0) return false;
  double n = t.runs, shell = t.shellWall / n, ours = t.oursWall / n;
  std::printf("\n%s, mean of %d runs\n", title, t.runs);
  std::printf("  shell pipeline    wall %7.3f s   cpu %7.3f s\n", shell, t.shellCpu / n);
  std::printf("  lumo-tool convert wall %7.3f s   cpu %7.3f s\n", ours, t.oursCpu / n);
  std::printf("  ratio             %.3fx (goal: at most %.2fx, %s)\n", ours / shell, goal,
              ours <= shell * goal ? "met" : "missed");
  double self = t.toolSelfCpu / n;
  std::printf("  lumo-tool itself  cpu %7.3f s, of which start-up %.3f s (%.2f %% of a core)\n",
              self, startup, 100 * (self - startup) / ours);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // lumo-tool's own start-up (loading its libraries) is not the worker's:
  // measured with nothing to convert, and taken off.
  double startup = 0;
  RunTool({Folder() + "/nothing.m4a"}, 1, &startup);
  bool one = Report("One 4-minute MP3 to HE-AAC v2 at 48 kbit/s", oneFile, 1.05, startup);
  bool six = Report("Six 4-minute MP3s, 3 at a time", sixFiles, 1.10, startup);
  return one || six ? 0 : 1;
}
