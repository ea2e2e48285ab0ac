#pragma once
// Reads 16-bit PCM from a WAV file or stream (the converter's pipe): the
// header up to the "data" chunk, then the samples in order. A stream's
// data size is often unknown (0 or 0xFFFFFFFF, written before the end was
// known): the samples then run to the end of the input.
#include <cstdint>
#include <cstdio>
#include <string>

namespace aac_encoder {

struct WavFormat {
  unsigned channels = 0;
  unsigned sampleRate = 0;
  unsigned bitsPerSample = 0;
  bool pcm = false;
  bool knownLength = false;
  uint64_t frames = 0;  // when knownLength
};

class WavReader {
 public:
  explicit WavReader(std::FILE* input) : input_(input) {}
  // Reads the header; false with `error` set when it is not 16-bit PCM WAV.
  bool ReadHeader(std::string* error);
  const WavFormat& Format() const { return format_; }
  // Reads up to `frames` frames of interleaved samples (host order);
  // returns the frames read, 0 at the end.
  size_t Read(int16_t* samples, size_t frames);
  // True when reading stopped on an error rather than the input's end.
  bool Failed() const { return std::ferror(input_) != 0; }

 private:
  bool ReadFormat(uint32_t size, std::string* error);
  bool Skip(uint64_t bytes);

  std::FILE* input_;
  WavFormat format_;
  uint64_t bytesLeft_ = 0;  // of the data chunk, when its size is known
};

}  // namespace aac_encoder
