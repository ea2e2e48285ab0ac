// Export speed of "Save to wav" against the bare decoder loop (the floor)
// and against ffmpeg writing the same WAV file, on a 4-minute HE-AAC v2
// song (48 kbit/s), the decode benchmark's song.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/aac_decoder.h"
#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "engine/song_file.h"
#include "engine/wav_export.h"

namespace {

std::string SongPath() {
  static const std::string song = lumo::bench::MakeSong(240, 29, 48000);
  return song;
}

// A copy of the song in a scratch folder, so the exports land there.
std::string ScratchSong() {
  auto dir = std::filesystem::temp_directory_path() / "lumo-bench-playback";
  std::filesystem::create_directories(dir);
  auto copy = dir / "song.m4a";
  if (!std::filesystem::exists(copy)) std::filesystem::copy_file(SongPath(), copy);
  return copy.generic_string();  // "/" between names, as the player keeps paths
}

void BareDecode(benchmark::State& state) {
  for (auto _ : state) {
    lumo::StreamFormat f;
    uint64_t bytes = 0;
    if (lumo::DecodeSong(SongPath(), &f, [&bytes](const int16_t*, uint32_t n) { bytes += n; }) !=
        0) {
      state.SkipWithError("song does not open");
      return;
    }
    benchmark::DoNotOptimize(bytes);
  }
}

void Export(benchmark::State& state, int eq, int tempo) {
  const std::string song = ScratchSong();
  lumo::EffectValues effects;
  for (auto _ : state) {
    effects.equalizerOn = eq;
    effects.tempoChange = tempo;
    std::promise<lumo::WavExportReport> done;
    lumo::StartWavExport(effects, song,
                         [&done](const lumo::WavExportReport& r) { done.set_value(r); });
    const lumo::WavExportReport report = done.get_future().get();
    if (report.result != lumo::ExportResult::kDone) state.SkipWithError("export failed");
    std::remove(report.path.c_str());  // the next export takes the same name again
  }
}

void ExportPlain(benchmark::State& state) { Export(state, 0, 0); }
void ExportEqualizer(benchmark::State& state) { Export(state, 1, 0); }
void ExportTempo20(benchmark::State& state) { Export(state, 0, 20); }

void FfmpegWav(benchmark::State& state) {
  const std::string song = ScratchSong();
  const std::string out = song + ".ffmpeg.wav";
  const std::string command = "ffmpeg -v error -i '" + song + "' -y '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  }
}

// Process CPU time counts the export thread too, and is steadier than wall
// time on a shared machine; ffmpeg runs as a child, so it is timed by the
// wall clock (its CPU is not ours).
BENCHMARK(BareDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(ExportPlain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(ExportEqualizer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(ExportTempo20)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(FfmpegWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Prints the usual table, then each export against the floor and ffmpeg.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
      cpu_[name] = run.GetAdjustedCPUTime();
      wall_[name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double floor = cpu_["BareDecode"], ffmpeg = wall_["FfmpegWav"];
    if (floor <= 0 || ffmpeg <= 0) return;
    std::printf("\n%-16s %8s %8s %10s %14s\n", "", "cpu ms", "wall ms", "x decode",
                "x ffmpeg wall");
    for (const char* name : {"BareDecode", "ExportPlain", "ExportEqualizer", "ExportTempo20"}) {
      std::printf("%-16s %8.0f %8.0f %10.2f %14.2f\n", name, cpu_[name], wall_[name],
                  cpu_[name] / floor, wall_[name] / ffmpeg);
    }
    std::printf("%-16s %8s %8.0f\n", "FfmpegWav", "-", ffmpeg);
    const double plain = cpu_["ExportPlain"], eq = cpu_["ExportEqualizer"];
    std::printf(
        "goals (cpu): plain export <= 1.15x decode: %.2f %s; equalizer adds <= 30%%: +%.0f%% %s\n",
        plain / floor, plain / floor <= 1.15 ? "met" : "MISSED", (eq / plain - 1) * 100,
        eq / plain <= 1.30 ? "met" : "MISSED");
  }

 private:
  std::map<std::string, double> cpu_, wall_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "lumo-bench-playback");
  return 0;
}
