/*
 * Walks the chunks of a WAV input strictly forwards, so that a pipe works as well as a file.
 * ReadHeader checks the format and stops at the first sample byte; Read then hands out the samples
 * and must not be called before ReadHeader has succeeded. The two share the input's position and
 * bytesLeft_, which holds UINT64_MAX when the samples run to the end of the input.
 */
#include "wav_reader.h"

#include <cstring>

namespace aac_encoder {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The cast comes before the shift because a high half of 0x8000 or more would not fit a signed
// int.
uint32_t Le32(const uint8_t* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A data size a writer that could not seek back leaves.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr int kMostChunks = 64;

bool Fail(std::string* error, const char* message) {
  *error = message;
  return false;
}

}  // namespace

bool WavReader::Skip(uint64_t bytes) {
  uint8_t buffer[4096];
  while (bytes > 0) {
    size_t n = bytes < sizeof buffer ? static_cast<size_t>(bytes) : sizeof buffer;
    // Reads the bytes away instead of seeking, which a pipe cannot do.
    if (std::fread(buffer, 1, n, input_) != n) return false;
    bytes -= n;
  }
  return true;
}

bool WavReader::ReadFormat(uint32_t size, std::string* error) {
  uint8_t fmt[40] = {};
  size_t kept = size < sizeof fmt ? size : sizeof fmt;
  // Chunks are padded to an even length: a size of 41 keeps 40 bytes and skips 2, the last one and
  // the pad.
  if (size < 16 || std::fread(fmt, 1, kept, input_) != kept || !Skip(size - kept + (size & 1))) {
    return Fail(error, "the WAV format chunk is cut short");
  }
  uint16_t tag = Le16(fmt);
  // An extensible header holds the real tag at byte 24, in the first two bytes of its subformat.
  // One too short to have it gets 0 and is refused below.
  if (tag == kFormatExtensible) tag = size >= 40 ? Le16(fmt + 24) : 0;
  format_.pcm = tag == kFormatPcm;
  format_.channels = Le16(fmt + 2);
  format_.sampleRate = Le32(fmt + 4);
  format_.bitsPerSample = Le16(fmt + 14);
  if (!format_.pcm || format_.bitsPerSample != 16 || format_.channels < 1 || format_.channels > 2 ||
      format_.sampleRate == 0) {
    return Fail(error, "only 16-bit PCM WAV with one or two channels is supported");
  }
  return true;
}

bool WavReader::ReadHeader(std::string* error) {
  uint8_t riff[12];
  if (std::fread(riff, 1, 12, input_) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return Fail(error, "not a WAV file");
  }
  for (int chunks = 0; chunks < kMostChunks; ++chunks) {
    uint8_t chunk[8];
    if (std::fread(chunk, 1, 8, input_) != 8) return Fail(error, "the WAV file has no data chunk");
    uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!ReadFormat(size, error)) return false;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The channel count is still 0 until ReadFormat has run, and the frame count below divides
      // by it.
      if (format_.channels == 0) return Fail(error, "the WAV data comes before its format");
      format_.knownLength = size != 0 && size != kUnknownSize;
      bytesLeft_ = format_.knownLength ? size : UINT64_MAX;
      format_.frames = format_.knownLength ? size / (2 * format_.channels) : 0;
      return true;
    } else if (!Skip(static_cast<uint64_t>(size) + (size & 1))) {
      return Fail(error, "the WAV file has no data chunk");
    }
  }
  return Fail(error, "the WAV file has no data chunk");
}

size_t WavReader::Read(int16_t* samples, size_t frames) {
  const size_t frameBytes = 2 * format_.channels;
  uint64_t wanted = frames * frameBytes;
  // Only whole frames are asked for: with 10 bytes left in stereo, 8 are wanted.
  if (wanted > bytesLeft_) wanted = bytesLeft_ - bytesLeft_ % frameBytes;
  auto* bytes = reinterpret_cast<uint8_t*>(samples);
  size_t got = 0;
  while (got < wanted) {
    size_t n = std::fread(bytes + got, 1, static_cast<size_t>(wanted - got), input_);
    // Nothing read means the end or an error; Failed tells them apart.
    if (n == 0) break;
    got += n;
  }
  got -= got % frameBytes;  // a partial frame at the end is dropped
  if (bytesLeft_ != UINT64_MAX) bytesLeft_ -= got;
  // Converts in place: sample i is built from the same two bytes it is stored in, so no later
  // sample is overwritten before its turn.
  for (size_t i = 0; i < got / 2; ++i) samples[i] = static_cast<int16_t>(Le16(bytes + 2 * i));
  return got / frameBytes;
}

}  // namespace aac_encoder
