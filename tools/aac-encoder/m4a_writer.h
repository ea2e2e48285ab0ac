#pragma once
// Writes an M4A file: "ftyp", the encoded frames in one "mdat" as they
// come, then the "moov" with the sample tables, the encoder's name
// ("©too") and its delay and padding as an "iTunSMPB" comment, which
// players trim so that the song starts and ends where its input did.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace aac_encoder {

struct M4aTrack {
  uint32_t timescale = 0;      // the media's rate: the AAC core's
  uint32_t frameTicks = 1024;  // each frame's duration in it
  unsigned channels = 2;
  std::vector<uint8_t> config;  // the AudioSpecificConfig
  uint32_t bitrate = 0;         // the encoder's, bits per second
  // Gapless playback, in the media's ticks.
  uint64_t delay = 0;
  uint64_t padding = 0;
  uint64_t length = 0;
  std::string encoder;  // the "©too" text
};

class M4aWriter {
 public:
  M4aWriter() = default;
  ~M4aWriter();
  M4aWriter(const M4aWriter&) = delete;
  M4aWriter& operator=(const M4aWriter&) = delete;

  // Creates (or truncates) `path` and writes the header; false with
  // `error` set on failure.
  bool Open(const std::string& path, std::string* error);
  bool WriteFrame(const uint8_t* bytes, size_t size, std::string* error);
  // Writes the movie box and closes the file.
  bool Finish(const M4aTrack& track, std::string* error);
  size_t Frames() const { return sizes_.size(); }
  // Closes and removes the unfinished file.
  void Discard();

 private:
  std::vector<uint8_t> MovieBox(const M4aTrack& track) const;
  bool Fail(std::string* error);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t mdatStart_ = 0;  // the "mdat" header's position
  uint64_t written_ = 0;    // the frames' bytes so far
  std::vector<uint32_t> sizes_;
};

}  // namespace aac_encoder
