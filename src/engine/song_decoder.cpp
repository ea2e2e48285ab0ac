#include "engine/song_decoder.h"

#include <algorithm>
#include <cstring>

namespace lumo {

namespace {
// Units decoded and dropped before a seek target's unit. Two prime the
// transform's overlap (with one, the target's first unit comes out wrong:
// a click after every seek); spectral band replication's filter banks
// need no more.
constexpr uint64_t kPrerollUnits = 2;
}  // namespace

int SongDecoder::Open(const std::string& path) {
  Close();
  path_ = path;
  StreamFormat f;
  if (song_.Open(path) != 0 || song_.SelectTrack(decoder_, &f) != 0) {
    format_ = StreamFormat();
    return -1;
  }
  format_ = f;
  unitBuffer_.assign(f.maxSampleSize, 0);
  unit_ = 0;
  unitStart_ = 0;
  keepFrom_ = f.delay;
  flushed_ = 0;
  end_ = f.delay + f.frames;
  return 0;
}

void SongDecoder::Close() {
  decoder_.Close();
  song_.Close();
  format_ = StreamFormat();
  unitBuffer_.clear();
  unitBuffer_.shrink_to_fit();
  unit_ = 0;
  unitStart_ = keepFrom_ = end_ = 0;
}

uint32_t SongDecoder::DecodeNext(int16_t* out) {
  if (!IsOpen()) return 0;
  const uint32_t frameBytes = format_.channels * 2u;
  while (unit_ < format_.sampleCount && keepFrom_ < end_) {
    uint32_t size = song_.reader()->ReadSample(format_.track, unit_, unitBuffer_.data(),
                                               static_cast<uint32_t>(unitBuffer_.size()));
    if (size == 0) break;
    decoder_.Fill(unitBuffer_.data(), size);
    const uint32_t bytes = decoder_.Decode(out);
    ++unit_;
    if (uint32_t kept = Keep(out, bytes)) return kept;
    if (bytes == 0) break;
  }
  // After the last unit the decoder still holds its own delay's worth.
  while (unit_ >= format_.sampleCount && keepFrom_ < end_ && flushed_ < format_.decoderDelay) {
    const uint32_t bytes = decoder_.DecodeFlush(out);
    if (bytes == 0) break;
    flushed_ += bytes / frameBytes;
    if (uint32_t kept = Keep(out, bytes)) return kept;
  }
  keepFrom_ = end_;
  return 0;
}

// Keeps the real samples of a decoded frame of `bytes` bytes at `out`,
// moved to its front; their bytes.
uint32_t SongDecoder::Keep(int16_t* out, uint32_t bytes) {
  const uint32_t frameBytes = format_.channels * 2u;
  if (bytes == 0) return 0;
  const uint64_t first = unitStart_;
  unitStart_ += bytes / frameBytes;
  const uint64_t from = std::max(first, keepFrom_);
  const uint64_t to = std::min(unitStart_, end_);
  if (from >= to) return 0;  // priming, or before a seek target
  keepFrom_ = to;
  const uint32_t kept = static_cast<uint32_t>(to - from) * frameBytes;
  if (from > first) {
    std::memmove(out, reinterpret_cast<uint8_t*>(out) + (from - first) * frameBytes, kept);
  }
  return kept;
}

void SongDecoder::SeekToFrame(uint64_t frame) {
  if (!IsOpen()) return;
  const uint64_t target = std::min(format_.delay + frame, end_);
  const uint64_t unitFrames = 1024u * (format_.sbr ? 2u : 1u);
  const uint64_t unit = target / unitFrames;
  const uint64_t preroll = std::min<uint64_t>(unit, kPrerollUnits);
  song_.ResetDecoder(decoder_);
  flushed_ = 0;
  unit_ = static_cast<uint32_t>(unit - preroll);
  unitStart_ = unit_ * unitFrames;
  keepFrom_ = target;
}

}  // namespace lumo
