// Converting a 4-minute stereo 44.1 kHz MP3 file with `lumo-tool convert`
// (queue, worker tick, child processes, progress parsing, tag copy) against
// running the same two programs by hand in a shell (the floor), alternating
// in one run. Goals: our wall time is at most the floor x 1.05 + 0.6 s (the
// worker's 500 ms tick), and lumo-tool's own processor time while the
// programs work stays under 1 % of a core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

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

struct Totals {
  double floorWall = 0, floorCpu = 0, oursWall = 0, oursCpu = 0, toolSelfCpu = 0;
  int runs = 0;
} totals;

// The two programs by hand, with the same arguments the converter uses.
lumo::bench::ProcessCost RunByHand() {
  std::string wav = Quoted(Folder() + "/hand.wav"), m4a = Quoted(Folder() + "/hand.m4a");
  std::string script =
      "ffmpeg -nostdin -y -i " + Quoted(Mp3()) + " -vn -sn -dn -ac 2 -c:a pcm_s16le -f wav " + wav +
      " && fdkaac -p 29 -b 48000 " + wav + " -o " + m4a + "; rm -f " + wav + " " + m4a;
  return lumo::bench::RunMeasured({"/bin/sh", "-c", script});
}

// lumo-tool convert SOURCE --times; *selfCpu receives the processor time
// of lumo-tool itself (without its children).
lumo::bench::ProcessCost RunTool(const std::string& source, double* selfCpu) {
  std::string stats = Folder() + "/ours.stats";
  std::string script = "exec " + Quoted(lumo::bench::ToolPath()) + " convert " + Quoted(source) +
                       " --bitrate 48000 --times 2>" + Quoted(stats);
  auto cost = lumo::bench::RunMeasured({"/bin/sh", "-c", script});
  std::ifstream in(stats);
  std::string line;
  std::getline(in, line);
  std::sscanf(line.c_str(), "wall-seconds=%*f cpu-seconds=%lf", selfCpu);
  return cost;
}

// lumo-tool convert on a copy of the MP3 file.
lumo::bench::ProcessCost RunOurs(double* selfCpu) {
  std::string source = Folder() + "/ours.mp3", target = Folder() + "/ours.m4a";
  fs::remove(target);
  fs::copy_file(Mp3(), source, fs::copy_options::overwrite_existing);
  auto cost = RunTool(source, selfCpu);
  if (!fs::exists(target)) cost.status = -1;
  fs::remove(target);
  return cost;
}

void BM_Convert(benchmark::State& state) {
  Mp3();
  for (auto _ : state) {
    auto floor = RunByHand();
    double self = 0;
    auto ours = RunOurs(&self);
    if (floor.status != 0 || ours.status != 0) {
      state.SkipWithError("a conversion failed");
      return;
    }
    totals.floorWall += floor.wallSeconds;
    totals.floorCpu += floor.cpuSeconds;
    totals.oursWall += ours.wallSeconds;
    totals.oursCpu += ours.cpuSeconds;
    totals.toolSelfCpu += self;
    ++totals.runs;
    state.SetIterationTime(ours.wallSeconds);
  }
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (totals.runs == 0) return 1;
  double n = totals.runs;
  double floorWall = totals.floorWall / n, oursWall = totals.oursWall / n;
  double goal = floorWall * 1.05 + 0.6;
  std::printf("\n4-minute stereo 44.1 kHz MP3 to HE-AAC v2 at 48 kbit/s, mean of %d runs\n",
              totals.runs);
  std::printf("  by hand (floor)   wall %7.3f s   cpu %7.3f s\n", floorWall, totals.floorCpu / n);
  std::printf("  lumo-tool convert wall %7.3f s   cpu %7.3f s\n", oursWall, totals.oursCpu / n);
  std::printf("  overhead          wall %+7.3f s (%+.1f %%; goal: at most %.3f s total, %s)\n",
              oursWall - floorWall, 100 * (oursWall - floorWall) / floorWall, goal,
              oursWall <= goal ? "met" : "missed");
  // lumo-tool's own start-up (loading its libraries) is not the worker's:
  // measured with nothing to convert, and taken off.
  double startup = 0;
  RunTool(Folder() + "/nothing.m4a", &startup);
  double self = totals.toolSelfCpu / n;
  double share = 100 * (self - startup) / oursWall;
  std::printf("  lumo-tool itself  cpu %7.3f s, of which start-up %.3f s\n", self, startup);
  std::printf(
      "  converting        %.2f %% of a core (queue, worker, readers, parsing, tag copy;\n"
      "                    goal < 1 %%, %s)\n",
      share, share < 1 ? "met" : "missed");
  return 0;
}
