#pragma once
// Helpers shared by the benchmarks: songs made with the real encoders,
// and external programs run and measured (wall time, CPU, peak memory).
#include <string>
#include <vector>

namespace lumo::bench {

// A song of `seconds` seconds (stereo, 44.1 kHz, a mix of tones and noise
// so the encoder has real work) encoded by fdkaac with `profile` at
// `bitrate`; made once into a cache folder and reused.
std::string MakeSong(int seconds, int profile, int bitrate);
// The same music as a 16-bit stereo WAV file.
std::string MakeWav(int seconds);

struct ProcessCost {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;   // user + system of the child
  long maxRssKb = 0;       // peak resident memory of the child
};

// Runs argv with its standard output and error going to /dev/null.
ProcessCost RunMeasured(const std::vector<std::string>& argv);

// lumo-tool's path (built beside the benchmarks).
std::string ToolPath();

}  // namespace lumo::bench
