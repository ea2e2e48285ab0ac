#pragma once
// Reads the box structure of an MP4/M4A file, keeps the sample tables of
// every track, and hands out a track's decoder configuration and the raw
// bytes of its access units. It decodes nothing and reads no metadata.
//
// The whole box tree is walked once, at Open; afterwards every query is
// answered from memory and only ReadSample reads the file again. A reader
// is used by one thread at a time.
//
// Damaged input never makes it read or write out of bounds: a truncated
// file yields fewer tracks or shorter tables, a table never holds more
// entries than its atom's bytes carry, and a query that a table cannot
// answer gives 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/mp4_fragments.h"
#include "engine/mp4_gapless.h"
#include "engine/mp4_stream_callbacks.h"

namespace lumo {

struct Mp4Track {
  uint32_t trackId = 0;                       // tkhd: the ID fragments name
  std::vector<uint32_t> timeToSampleSamples;  // stts: samples per run
  uint32_t tableSamples = 0;                  // stts: their sum (at most INT32_MAX)
  uint32_t sampleSize = 0;                    // stsz: constant size, 0 when listed
  uint32_t sampleSizeCount = 0;               // stsz: samples the atom describes
  std::vector<uint32_t> sampleSizes;          // stsz: per-sample sizes
  std::vector<uint32_t> firstChunk;           // stsc: 1-based first chunk of each run
  std::vector<uint32_t> samplesPerChunk;      // stsc: samples per chunk of each run
  std::vector<uint64_t> chunkOffsets;         // stco or co64: absolute chunk offsets
  std::vector<uint8_t> decoderConfig;         // esds: AudioSpecificConfig
  uint32_t averageBitrate = 0;                // esds: avgBitrate, bit/s
  Mp4FragmentTable fragments;                 // moof: samples after the tables' ones
  mp4::TrackTiming timing;                    // mdhd time scale, edts/elst
};

class Mp4AudioReader {
 public:
  static constexpr int kMaxTracks = 1024;

  // Walks the whole stream. A stream that is no MP4 at all yields a reader
  // with no tracks; null only when memory runs out.
  static std::unique_ptr<Mp4AudioReader> Open(const Mp4StreamCallbacks& callbacks);

  int TrackCount() const { return static_cast<int>(tracks_.size()); }

  // Status 1 and an empty copy for a track number out of range; status 0
  // otherwise, with an empty copy when the track has no configuration.
  int DecoderConfig(int track, std::vector<uint8_t>* copy) const;

  // Access units of the track: the sum of the time-to-sample runs, then
  // the samples of the movie fragments (at most INT32_MAX in all).
  uint32_t SampleCount(int track) const;
  // The largest size among the first SampleCount samples, or the constant
  // size when the track gives one; 0 when there is nothing to read.
  uint32_t MaxSampleSize(int track) const;
  uint32_t AverageBitrate(int track) const;

  // Size of sample n, 0 when the tables do not describe it.
  uint32_t SampleSize(int track, uint32_t n) const;
  // Absolute file offset of sample n.
  uint64_t SampleOffset(int track, uint32_t n) const;

  // Reads sample n into `buffer` (which holds `capacity` bytes) and returns
  // its size; 0 (nothing read) when the sample is empty, unknown, or larger
  // than the buffer. Bytes past the end of a truncated file read as zeros.
  uint32_t ReadSample(int track, uint32_t n, uint8_t* buffer, uint32_t capacity);

  const Mp4Track* Track(int track) const;
  // The movie time scale and the free-form metadata items.
  const Mp4MovieInfo& Movie() const { return movie_; }

 private:
  explicit Mp4AudioReader(const Mp4StreamCallbacks& callbacks) : callbacks_(callbacks) {}
  class Walker;
  friend class Walker;

  Mp4StreamCallbacks callbacks_;
  std::vector<Mp4Track> tracks_;
  Mp4MovieInfo movie_;
};

}  // namespace lumo
