#pragma once
// The effects of the PCM pipeline: tempo or pitch change (SoundTouch, float
// samples) and the ten-band equalizer, run in place over 16-bit PCM in
// blocks of at most 4096 frames, as the shared EffectValues say. One chain
// per engine, used on one thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effect_values.h"
#include "engine/equalizer.h"

namespace soundtouch {
class SoundTouch;
}

namespace lumo {

class EffectChain {
 public:
  static constexpr uint32_t kBlockFrames = 4096;

  explicit EffectChain(EffectValues& values);
  ~EffectChain();
  EffectChain(const EffectChain&) = delete;
  EffectChain& operator=(const EffectChain&) = delete;

  // Configures the tempo processor for a song and designs the equalizer
  // with the fixed curve.
  void Prepare(unsigned sampleRate, unsigned channels);
  // Frees the equalizer's state (at song close).
  void Release();

  // True when any of the three effect values is non-zero.
  bool AnyActive() const;

  // Runs the chain over `bytes` bytes of PCM at `pcm` in place; returns the
  // bytes it yields, which the tempo processor may make fewer.
  uint32_t Process(int16_t* pcm, uint32_t bytes);
  // Moves samples that the tempo processor already has ready to `dest`
  // (through the equalizer when it is on), at most `maxBytes`.
  uint32_t TakeReady(int16_t* dest, uint32_t maxBytes);
  // At the song's end: pushes what the tempo processor still holds out
  // (once per run-out) and moves it to `dest` like TakeReady.
  uint32_t Drain(int16_t* dest, uint32_t maxBytes);
  // After a seek: a later run-out drains again.
  void Rewind() { flushed_ = false; }
  // With every effect off: forgets a tempo or pitch setting and what the
  // processor held for it, so switching it on again starts clean.
  void Idle();

  // Song frames taken in but not yet given out by the tempo or pitch
  // processor (its own latency included); 0 while it is not in use.
  double HeldSongFrames() const;

  int appliedTempo() const { return appliedTempo_; }
  int appliedPitch() const { return appliedPitch_; }
  Equalizer& equalizer() { return equalizer_; }

 private:
  void SyncTempoAndPitch();
  bool Stretching() const { return appliedTempo_ != 0 || appliedPitch_ != 0; }
  void Equalize(uint32_t frames);
  // Converts `frames` frames of the float block to 16-bit at `out`.
  void StoreBlock(int16_t* out, uint32_t frames) const;

  EffectValues& values_;
  std::unique_ptr<soundtouch::SoundTouch> tempoProcessor_;
  std::vector<float> floatBuffer_;
  Equalizer equalizer_;
  EqualizerBlock block_;
  unsigned channels_ = 0;
  int appliedTempo_ = 0;
  int appliedPitch_ = 0;
  bool flushed_ = false;
};

// 16-bit value of a float sample: limited to the 16-bit range, otherwise
// truncated toward zero.
int16_t FloatToPcm16(float value);

}  // namespace lumo
