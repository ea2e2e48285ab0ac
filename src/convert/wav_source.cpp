/*
 * Finds the format chunk of a RIFF/WAVE file by walking its chunks from byte 12, and decides from
 * it whether a source can skip the decoder. The caller's format is written only when that chunk is
 * found and holds at least 16 bytes.
 */
#include "convert/wav_source.h"

#include <cstring>

#include "platform/input_file.h"

namespace lumo {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

bool ReadWavFormat(const std::string& path, WavFormat* format) {
  InputFile file;
  uint8_t header[12];
  if (!file.Open(path) || file.Read(header, 12) != 12) return false;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
  uint64_t position = 12;
  for (int chunks = 0; chunks < 64; ++chunks) {
    uint8_t chunk[8];
    if (!file.Seek(position) || file.Read(chunk, 8) != 8) return false;
    uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[40] = {};
      if (size < 16 || file.Read(fmt, size < 40 ? size : 40) < 16) return false;
      uint16_t tag = Le16(fmt);
      // The extensible form keeps the real tag in the first two bytes of its subformat, at offset
      // 24; a chunk too short to hold it counts as not PCM.
      if (tag == kFormatExtensible) tag = size >= 40 ? Le16(fmt + 24) : 0;
      format->pcm = tag == kFormatPcm;
      format->channels = Le16(fmt + 2);
      format->sampleRate = Le32(fmt + 4);
      format->bitsPerSample = Le16(fmt + 14);
      return true;
    }
    // Chunks are padded to an even length: a 5-byte chunk at 12 puts the next one at 12 + 8 + 5 +
    // 1 = 26.
    position += 8 + static_cast<uint64_t>(size) + (size & 1);
  }
  return false;
}

bool IsEncoderReadyWav(const std::string& path) {
  WavFormat f;
  return ReadWavFormat(path, &f) && f.pcm && f.channels == 2 && f.bitsPerSample == 16 &&
         f.sampleRate >= kMinEncoderRate;
}

}  // namespace lumo
