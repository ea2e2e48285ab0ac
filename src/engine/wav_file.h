#pragma once
// A 16-bit PCM WAV file with the 46-byte header (18-byte format chunk)
// that "Save to wav" writes. The sizes in the header are written as 0 at
// open and filled in by Finish.
#include <cstdint>
#include <cstdio>
#include <string>

namespace lumo {

constexpr uint32_t kWavHeaderBytes = 46;

class WavFile {
 public:
  WavFile() = default;
  ~WavFile() { Finish(); }
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates (or replaces) the file and writes the header; false when the
  // file cannot be created.
  bool Open(const std::string& path, unsigned channels, unsigned sampleRate);
  // Appends PCM; write errors are ignored, as the sizes count what was given.
  void Append(const void* data, uint32_t bytes);
  // Writes the final sizes and closes the file. Safe to call repeatedly.
  void Finish();

  bool IsOpen() const { return file_ != nullptr; }
  uint32_t riffSize() const { return riffSize_; }
  uint32_t dataSize() const { return dataSize_; }

 private:
  std::FILE* file_ = nullptr;
  uint32_t riffSize_ = 0;
  uint32_t dataSize_ = 0;
};

// The path a song is exported to: everything after the last "." of the
// file name replaced by "wav"; a name without "." gets ".wav" appended.
std::string WavPathFor(const std::string& songPath);

}  // namespace lumo
