#include "bench_support.h"

// The songs the benchmarks share; RunMeasured is each system's own
// (bench_support_posix.cpp, bench_support_win32.cpp).
#include <cstdlib>
#include <filesystem>

namespace lumo::bench {

namespace {
// $LUMO_BENCH_MEDIA, or "lumo-bench" in the temporary folder. The Windows
// benchmarks under wine take the folder the Linux ones filled (no encoder
// runs there).
std::string CacheDir() {
  const char* given = std::getenv("LUMO_BENCH_MEDIA");
  std::string dir = given && *given ? given
                                    : std::filesystem::temp_directory_path().string() + "/lumo-bench";
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

std::string MakeWav(int seconds) {
  std::string wav = CacheDir() + "/music-" + std::to_string(seconds) + ".wav";
  if (std::filesystem::exists(wav)) return wav;
  std::string tmp = wav + ".tmp.wav";
  std::string length = std::to_string(seconds);
  // Two sweeping tones and a little pink noise, with a slow tremolo.
  RunMeasured({"sox", "-n", "-r", "44100", "-b", "16", "-c", "2", tmp, "synth", length, "sine",
               "220-880", "sine", "660-330", "pinknoise", "remix", "1,3v0.1", "2,3v0.1", "tremolo",
               "3", "40", "vol", "0.5"});
  if (std::filesystem::exists(tmp)) std::filesystem::rename(tmp, wav);
  return wav;
}

std::string MakeSong(int seconds, int profile, int bitrate) {
  std::string song = CacheDir() + "/song-" + std::to_string(seconds) + "-p" +
                     std::to_string(profile) + "-" + std::to_string(bitrate) + ".m4a";
  if (std::filesystem::exists(song)) return song;
  std::string tmp = song + ".tmp.m4a";
  RunMeasured({"fdkaac", "-S", "-p", std::to_string(profile), "-b", std::to_string(bitrate),
               MakeWav(seconds), "-o", tmp});
  if (std::filesystem::exists(tmp)) std::filesystem::rename(tmp, song);
  return song;
}

std::string ToolPath() { return LUMO_TOOL_PATH; }

}  // namespace lumo::bench
