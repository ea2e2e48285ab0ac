// The MP4 reader and the song probe on arbitrary bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/memory_stream.h"
#include "engine/mp4_audio_reader.h"
#include "engine/song_file.h"
#include "fuzz_file.h"

// Reads samples of up to eight tracks from memory, then probes the same bytes as a file; input
// that Open refuses returns early and reaches neither.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lumo::MemoryStream stream(bytes);
  auto reader = lumo::Mp4AudioReader::Open(stream.Callbacks());
  if (!reader) return 0;
  std::vector<uint8_t> config;
  for (int t = 0; t < reader->TrackCount() && t < 8; ++t) {
    reader->DecoderConfig(t, &config);
    uint32_t count = reader->SampleCount(t);
    uint32_t max = reader->MaxSampleSize(t);
    // Bounds the buffer however large a sample the input claims, and keeps max + 1 from wrapping.
    if (max > (1u << 20)) max = 1u << 20;
    std::vector<uint8_t> buffer(max + 1);
    // Both ends and beyond: count 10 gives 0, 1, 5, 9, 10, 17; for count 0, count - 1 wraps to
    // UINT32_MAX.
    for (uint32_t n : {0u, 1u, count / 2, count - 1, count, count + 7}) {
      reader->SampleOffset(t, n);
      reader->ReadSample(t, n, buffer.data(), max);
    }
  }
  // The whole probe, through a real file.
  static const lumo::fuzz::FuzzFile probe("mp4");
  if (probe.Write(data, size)) {
    lumo::StreamFormat format;
    lumo::ProbeSong(probe.path, &format);
  }
  return 0;
}
