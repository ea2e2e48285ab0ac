// PlaybackEngine's PCM pipeline: a decode-ahead buffer refilled one access
// unit at a time, and the effect chain run in place in the destination.
#include <algorithm>
#include <cstring>

#include "engine/playback_engine.h"

namespace lumo {

void PlaybackEngine::PreparePipeline() {
  refillThreshold_ = channels * 4096u;
  // Below the threshold there is room for the largest frame the decoder
  // may be asked to write (it is told it has kOutputSamples samples).
  pcmBuffer_.assign(refillThreshold_ + AacDecoder::kOutputSamples * 2, 0);
  pcmBytes_ = 0;
  effects_.Prepare(sampleRate, channels);
}

// Decodes access units into the pipeline until it holds at least the
// threshold; 0 when the song has run out, else the last frame's bytes
// (-1: nothing decoded).
int PlaybackEngine::Refill() {
  int status = -1;
  for (;;) {
    const int unit = currentSample.load();
    if (unit < 0 || static_cast<uint32_t>(unit) >= sampleCount) return 0;
    uint32_t size =
        song_.reader()->ReadSample(format_.track, static_cast<uint32_t>(unit), sampleBuffer_.data(),
                                   static_cast<uint32_t>(sampleBuffer_.size()));
    if (size == 0) return 0;
    decoder_.Fill(sampleBuffer_.data(), size);
    uint32_t got = decoder_.Decode(reinterpret_cast<int16_t*>(pcmBuffer_.data() + pcmBytes_));
    currentSample = unit + 1;
    // Access unit 0 was decoded once already to learn the format; its
    // second decoding primes the decoder and is not heard.
    if (unit != 0) {
      if (got == 0) return 0;
      pcmBytes_ += got;
      decodedSongEnd_ += got / (channels * 2u);
    }
    status = static_cast<int>(got);
    if (got == 0 || pcmBytes_ >= refillThreshold_) return status;
  }
}

double PlaybackEngine::NextOutputSongFrame() const {
  if (channels == 0) return 0;
  const double waiting = pcmBytes_ / (channels * 2.0);
  return static_cast<double>(decodedSongEnd_) - waiting - effects_.HeldSongFrames();
}

// Takes decoded PCM (through the effects when any is on), then tops the
// decode-ahead buffer up to the threshold, and only then asks whether the
// request is served: the decode position (`currentSample`) is always the
// request's end plus a topped-up buffer.
uint32_t PlaybackEngine::Fill(uint8_t* dest, uint32_t bytes) {
  if (!dest || bytes == 0 || pcmBuffer_.empty() || channels == 0) return 0;
  const uint32_t frame = channels * 2u;
  int64_t remaining = bytes - bytes % frame;
  uint32_t delivered = 0;
  bool ranOut = false;
  for (;;) {
    const bool effectsOn = EffectChain::AnyActive();
    if (!effectsOn) effects_.Idle();
    // What the tempo processor already holds goes first, so a slower
    // tempo does not pile samples up inside it.
    if (effectsOn && remaining > 0) {
      uint32_t r = effects_.TakeReady(reinterpret_cast<int16_t*>(dest + delivered),
                                      static_cast<uint32_t>(remaining));
      delivered += r;
      remaining -= r;
    }
    if (pcmBytes_ > 0 && remaining > 0) {
      uint32_t take = static_cast<uint32_t>(std::min<int64_t>(remaining, pcmBytes_));
      std::memcpy(dest + delivered, pcmBuffer_.data(), take);
      uint32_t r =
          effectsOn ? effects_.Process(reinterpret_cast<int16_t*>(dest + delivered), take) : take;
      std::memmove(pcmBuffer_.data(), pcmBuffer_.data() + take, pcmBytes_ - take);
      pcmBytes_ -= take;
      delivered += r;
      remaining -= r;
    }
    if (ranOut) {
      // The song's last samples: what the tempo processor still holds.
      if (remaining > 0 && pcmBytes_ == 0) {
        delivered += effects_.Drain(reinterpret_cast<int16_t*>(dest + delivered),
                                    static_cast<uint32_t>(remaining));
      }
      if (remaining <= 0 || pcmBytes_ == 0) break;
      continue;
    }
    if (pcmBytes_ < refillThreshold_ && Refill() == 0) ranOut = true;
    if (remaining <= 0) break;
  }
  if (writeWav) wavFile_.Append(dest, delivered);
  return delivered;
}

}  // namespace lumo
