#pragma once
// One song decoded to its real samples: the access units of its audio
// track through the AAC decoder, with the encoder delay dropped at the
// start and the padding at the end (StreamFormat's delay and frames). A
// seek lands on the same sample as decoding from the start would: the
// decoder starts afresh a unit before the target and that unit's output
// only primes it. Used by one thread at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/aac_decoder.h"
#include "engine/song_file.h"

namespace lumo {

class SongDecoder {
 public:
  // Opens the song and readies it to decode from its first real sample;
  // -1 (with error()) when it cannot be played.
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return format_.track >= 0; }
  const std::string& error() const { return song_.error(); }
  OpenFailure failure() const { return song_.failure(); }
  const std::string& path() const { return path_; }
  const StreamFormat& format() const { return format_; }

  // Decodes the next access units until one yields real samples and
  // writes them at `out` (room for AacDecoder::kOutputSamples samples);
  // their bytes, 0 once the song has run out (its real end, the end of
  // the track, or a unit the reader cannot size).
  uint32_t DecodeNext(int16_t* out);
  // The next DecodeNext starts at real frame `frame` (clamped to the end).
  void SeekToFrame(uint64_t frame);

  // The access unit decoded next.
  uint32_t nextUnit() const { return unit_; }
  // Real frames from the start to the next one DecodeNext delivers.
  uint64_t position() const { return keepFrom_ - format_.delay; }

 private:
  std::string path_;
  SongFile song_;
  AacDecoder decoder_;
  StreamFormat format_;
  std::vector<uint8_t> unitBuffer_;
  uint32_t unit_ = 0;
  uint64_t unitStart_ = 0;  // output frame of unit_'s first sample
  uint64_t keepFrom_ = 0;   // first output frame still to deliver
  uint64_t end_ = 0;        // output frame after the song's last
  uint32_t flushed_ = 0;    // frames pushed out after the last unit

  uint32_t Keep(int16_t* out, uint32_t bytes);
};

}  // namespace lumo
