// Decoding a 4-minute stereo HE-AAC v2 song (48 kbit/s) with our reader and
// decoder, against the time spent inside the FDK-AAC calls alone and
// against ffmpeg decoding the same file. Goal: everything around the
// decoder adds at most 5 % to the time inside FDK-AAC; the decode's peak
// memory stays below 10 MB beyond the song's own sample tables.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_support.h"
#include "engine/aac_decoder.h"
#include "engine/song_file.h"

namespace {

// CPU time of this thread: the machine may be shared, so wall time would
// count other programs' work.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(ts.tv_sec * 1000000000LL + ts.tv_nsec));
  }
};

const std::string& Song() {
  static const std::string song = lumo::bench::MakeSong(240, 29, 48000);
  return song;
}

double ours = 0, insideFdk = 0, ffmpeg = 0;

// The whole decode as the player does it; returns seconds inside FDK-AAC.
double DecodeSong(const std::string& path, uint64_t* bytes) {
  lumo::SongFile song;
  lumo::AacDecoder decoder;
  lumo::StreamFormat f;
  if (song.Open(path) != 0 || song.SelectTrack(decoder, &f) != 0) return -1;
  std::vector<uint8_t> unit(f.maxSampleSize);
  std::vector<int16_t> pcm(lumo::AacDecoder::kOutputSamples);
  Clock::duration fdk{};
  for (uint32_t n = 1; n < f.sampleCount; ++n) {
    uint32_t size = song.reader()->ReadSample(f.track, n, unit.data(), f.maxSampleSize);
    auto t0 = Clock::now();
    decoder.Fill(unit.data(), size);
    *bytes += decoder.Decode(pcm.data());
    fdk += Clock::now() - t0;
  }
  return std::chrono::duration<double>(fdk).count();
}

void BM_OurDecode(benchmark::State& state) {
  double fdkTotal = 0, wallTotal = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    fdkTotal += DecodeSong(Song(), &bytes);
    wallTotal += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  ours = wallTotal / state.iterations();
  insideFdk = fdkTotal / state.iterations();
  state.counters["fdk_s"] = insideFdk;
  state.counters["overhead_%"] = 100 * (ours - insideFdk) / insideFdk;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_OurDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FfmpegDecode(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    total += lumo::bench::RunMeasured({"ffmpeg", "-v", "error", "-threads", "1", "-i", Song(), "-f",
                                       "s16le", "-y", "/dev/null"})
                 .cpuSeconds;
  }
  ffmpeg = total / state.iterations();
}
BENCHMARK(BM_FfmpegDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Peak memory of a whole decode in its own process, beyond the same
  // program doing nothing.
  std::string out = std::filesystem::temp_directory_path().string() + "/lumo-bench/decode.wav";
  auto idle = lumo::bench::RunMeasured({lumo::bench::ToolPath(), "help"});
  auto decode = lumo::bench::RunMeasured({lumo::bench::ToolPath(), "decode", Song(), out});
  std::remove(out.c_str());
  lumo::StreamFormat f;
  lumo::ProbeSong(Song(), &f);
  double tablesMb = f.sampleCount * 4.0 / 1e6;  // per-sample sizes, the largest table
  double beyondMb = (decode.maxRssKb - idle.maxRssKb) / 1024.0;

  std::printf("\n4-minute HE-AAC v2 stereo, 48 kbit/s (%u access units)\n", f.sampleCount);
  std::printf("CPU seconds:\n  our decode          %8.3f s\n", ours);
  std::printf("  inside FDK-AAC      %8.3f s   (around it: %+.1f %%, goal <= 5 %%)\n", insideFdk,
              100 * (ours - insideFdk) / insideFdk);
  std::printf("  ffmpeg -f s16le     %8.3f s   (ours / ffmpeg: %.2fx)\n", ffmpeg, ours / ffmpeg);
  std::printf("  peak memory: %ld KB decoding, %ld KB idle: %.2f MB beyond (tables %.2f MB; goal < 10 MB)\n",
              decode.maxRssKb, idle.maxRssKb, beyondMb, tablesMb);
  return 0;
}
