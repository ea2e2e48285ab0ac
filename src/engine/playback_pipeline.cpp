// PlaybackPipeline: a decode-ahead buffer refilled one access unit at a
// time, and the effect chain run in place in the destination.
#include "engine/playback_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/song_loudness.h"

namespace lumo {

namespace {
int16_t* Samples(uint8_t* pcm) { return reinterpret_cast<int16_t*>(pcm); }

// The song's ReplayGain by the player's mode, in place, before the effects
// and the volume.
void ApplyLoudness(const SongLoudness& loudness, const EffectValues& values, uint8_t* pcm,
                   uint32_t bytes) {
  const double factor = LoudnessFactor(loudness, values.replayGainMode.load(),
                                       values.replayGainPreampTenths.load() / 10.0);
  if (factor == 1.0) return;
  int16_t* s = Samples(pcm);
  const float f = static_cast<float>(factor);
  for (uint32_t i = 0; i < bytes / 2; ++i) s[i] = FloatToPcm16(std::nearbyint(s[i] * f));
}
}  // namespace

PlaybackPipeline::PlaybackPipeline(EffectValues& values, Feed* feed)
    : values_(values), feed_(feed), effects_(values) {}

void PlaybackPipeline::Start(std::unique_ptr<SongDecoder> song) {
  sampleRate_ = song->format().sampleRate;
  channels_ = song->format().channels;
  song_ = std::move(song);
  refillThreshold_ = channels_ * 4096u;
  // Below the threshold there is room for the largest frame the decoder
  // may be asked to write (it is told it has kOutputSamples samples).
  pcmBuffer_.assign(refillThreshold_ + AacDecoder::kOutputSamples * 2, 0);
  pcmBytes_ = 0;
  effects_.Prepare(sampleRate_, channels_);
  delivered_ = 0;
  decodedSongEnd_ = 0;
}

void PlaybackPipeline::Release() {
  pcmBuffer_.clear();
  pcmBuffer_.shrink_to_fit();
  pcmBytes_ = 0;
  song_.reset();
  effects_.Release();
}

void PlaybackPipeline::SeekToFrame(uint64_t frame) {
  if (song_) song_->SeekToFrame(frame);
  decodedSongEnd_ = static_cast<int64_t>(frame);
  pcmBytes_ = 0;
  effects_.Rewind();
}

std::unique_ptr<SongDecoder> PlaybackPipeline::Follow(std::unique_ptr<SongDecoder> next) {
  std::unique_ptr<SongDecoder> outgoing = Replace(std::move(next));
  // The new song's frames count from its first one, which is output once
  // the old song's waiting samples are: until then NextOutputSongFrame is
  // below 0.
  decodedSongEnd_ = 0;
  return outgoing;
}

std::unique_ptr<SongDecoder> PlaybackPipeline::Replace(std::unique_ptr<SongDecoder> song) {
  std::swap(song, song_);
  return song;
}

// Decodes the song's real samples into the buffer until it holds at least
// the threshold; at the song's end the owner may put the next song in its
// place. 0 when the song has run out, else the last piece's bytes (-1:
// nothing decoded).
int PlaybackPipeline::Refill() {
  int status = -1;
  for (;;) {
    if (!song_) return 0;
    uint32_t got = song_->DecodeNext(Samples(pcmBuffer_.data() + pcmBytes_));
    if (feed_) feed_->Decoded(*song_);
    if (got == 0) {
      if (feed_ && feed_->SongRanOut()) continue;
      return 0;
    }
    ApplyLoudness(song_->format().loudness, values_, pcmBuffer_.data() + pcmBytes_, got);
    pcmBytes_ += got;
    decodedSongEnd_ += got / (channels_ * 2u);
    status = static_cast<int>(got);
    if (pcmBytes_ >= refillThreshold_) return status;
  }
}

double PlaybackPipeline::NextOutputSongFrame() const {
  if (channels_ == 0) return 0;
  const double waiting = pcmBytes_ / (channels_ * 2.0);
  return static_cast<double>(decodedSongEnd_) - waiting - effects_.HeldSongFrames();
}

void PlaybackPipeline::Deliver(uint32_t bytes, int64_t* remaining, uint32_t* delivered) {
  *delivered += bytes;
  delivered_ += bytes;
  *remaining -= bytes;
}

// Up to `remaining` bytes of the decoded samples, through the effects when
// one is on; the bytes that come out.
uint32_t PlaybackPipeline::TakeDecoded(uint8_t* dest, int64_t remaining, bool effectsOn) {
  const uint32_t take = static_cast<uint32_t>(std::min<int64_t>(remaining, pcmBytes_));
  std::memcpy(dest, pcmBuffer_.data(), take);
  const uint32_t out = effectsOn ? effects_.Process(Samples(dest), take) : take;
  std::memmove(pcmBuffer_.data(), pcmBuffer_.data() + take, pcmBytes_ - take);
  pcmBytes_ -= take;
  return out;
}

// What the tempo processor already holds goes first, so a slower tempo
// does not pile samples up inside it; then the decoded samples.
void PlaybackPipeline::TakeReady(uint8_t* dest, int64_t* remaining, uint32_t* delivered) {
  const bool effectsOn = effects_.AnyActive();
  if (!effectsOn) effects_.Idle();
  if (effectsOn && *remaining > 0) {
    const uint32_t want = static_cast<uint32_t>(*remaining);
    Deliver(effects_.TakeReady(Samples(dest + *delivered), want), remaining, delivered);
  }
  if (pcmBytes_ > 0 && *remaining > 0)
    Deliver(TakeDecoded(dest + *delivered, *remaining, effectsOn), remaining, delivered);
}

// Takes decoded PCM (through the effects when any is on), then tops the
// decode-ahead buffer up to the threshold, and only then asks whether the
// request is served: the decode position is always the request's end plus
// a topped-up buffer.
uint32_t PlaybackPipeline::Fill(uint8_t* dest, uint32_t bytes) {
  if (!dest || bytes == 0 || pcmBuffer_.empty() || channels_ == 0) return 0;
  int64_t remaining = bytes - bytes % (channels_ * 2u);
  uint32_t delivered = 0;
  bool ranOut = false;
  for (;;) {
    TakeReady(dest, &remaining, &delivered);
    if (ranOut) {
      // The song's last samples: what the tempo processor still holds.
      if (remaining > 0 && pcmBytes_ == 0) {
        const uint32_t want = static_cast<uint32_t>(remaining);
        Deliver(effects_.Drain(Samples(dest + delivered), want), &remaining, &delivered);
      }
      if (remaining <= 0 || pcmBytes_ == 0) break;
      continue;
    }
    if (pcmBytes_ < refillThreshold_ && Refill() == 0) ranOut = true;
    if (remaining <= 0) break;
  }
  return delivered;
}

}  // namespace lumo
