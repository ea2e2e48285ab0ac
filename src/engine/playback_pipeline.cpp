// PlaybackEngine's PCM pipeline: a decode-ahead buffer refilled one access
// unit at a time, and the effect chain run in place in the destination.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/playback_engine.h"

namespace lumo {

namespace {
// The song's ReplayGain by the player's mode, in place, before the effects
// and the volume.
void ApplyLoudness(const SongLoudness& loudness, const EffectValues& values, uint8_t* pcm,
                   uint32_t bytes) {
  const double factor = LoudnessFactor(loudness, values.replayGainMode.load(),
                                       values.replayGainPreampTenths.load() / 10.0);
  if (factor == 1.0) return;
  auto* s = reinterpret_cast<int16_t*>(pcm);
  const float f = static_cast<float>(factor);
  for (uint32_t i = 0; i < bytes / 2; ++i) s[i] = FloatToPcm16(std::nearbyint(s[i] * f));
}
}  // namespace

void PlaybackEngine::PreparePipeline() {
  refillThreshold_ = channels_ * 4096u;
  // Below the threshold there is room for the largest frame the decoder
  // may be asked to write (it is told it has kOutputSamples samples).
  pcmBuffer_.assign(refillThreshold_ + AacDecoder::kOutputSamples * 2, 0);
  pcmBytes_ = 0;
  effects_.Prepare(sampleRate_, channels_);
}

// Decodes the song's real samples into the pipeline until it holds at
// least the threshold; at the song's end the prepared next song takes over
// when it can. 0 when the song has run out, else the last piece's bytes
// (-1: nothing decoded).
int PlaybackEngine::Refill() {
  int status = -1;
  for (;;) {
    if (!song_) return 0;
    uint32_t got = song_->DecodeNext(reinterpret_cast<int16_t*>(pcmBuffer_.data() + pcmBytes_));
    // While the previous song is still heard its decode position stands.
    if (changes_.empty()) currentSample_ = static_cast<int>(song_->nextUnit());
    if (got == 0) {
      if (HandOver()) continue;
      return 0;
    }
    ApplyLoudness(song_->format().loudness, effectValues_, pcmBuffer_.data() + pcmBytes_, got);
    pcmBytes_ += got;
    decodedSongEnd_ += got / (channels_ * 2u);
    status = static_cast<int>(got);
    if (pcmBytes_ >= refillThreshold_) return status;
  }
}

double PlaybackEngine::NextOutputSongFrame() const {
  if (channels_ == 0) return 0;
  const double waiting = pcmBytes_ / (channels_ * 2.0);
  return static_cast<double>(decodedSongEnd_) - waiting - effects_.HeldSongFrames();
}

// Takes decoded PCM (through the effects when any is on), then tops the
// decode-ahead buffer up to the threshold, and only then asks whether the
// request is served: the decode position (`currentSample_`) is always the
// request's end plus a topped-up buffer.
uint32_t PlaybackEngine::Fill(uint8_t* dest, uint32_t bytes) {
  if (!dest || bytes == 0 || pcmBuffer_.empty() || channels_ == 0) return 0;
  const uint32_t frame = channels_ * 2u;
  int64_t remaining = bytes - bytes % frame;
  uint32_t delivered = 0;
  bool ranOut = false;
  for (;;) {
    const bool effectsOn = effects_.AnyActive();
    if (!effectsOn) effects_.Idle();
    // What the tempo processor already holds goes first, so a slower
    // tempo does not pile samples up inside it.
    if (effectsOn && remaining > 0) {
      uint32_t r = effects_.TakeReady(reinterpret_cast<int16_t*>(dest + delivered),
                                      static_cast<uint32_t>(remaining));
      delivered += r;
      fillOut_ += r;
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
      fillOut_ += r;
      remaining -= r;
    }
    if (ranOut) {
      // The song's last samples: what the tempo processor still holds.
      if (remaining > 0 && pcmBytes_ == 0) {
        uint32_t r = effects_.Drain(reinterpret_cast<int16_t*>(dest + delivered),
                                    static_cast<uint32_t>(remaining));
        delivered += r;
        fillOut_ += r;
      }
      if (remaining <= 0 || pcmBytes_ == 0) break;
      continue;
    }
    if (pcmBytes_ < refillThreshold_ && Refill() == 0) ranOut = true;
    if (remaining <= 0) break;
  }
  if (writeWav_) wavFile_.Append(dest, delivered);
  return delivered;
}

}  // namespace lumo
