#pragma once
// The ten-band equalizer: per channel a bank of ten band-pass biquads whose
// outputs are weighted by per-band gains and summed (the dry signal is not
// added). It works in place on 32-bit float samples in the 16-bit range, one
// or two channels interleaved. Used by one thread at a time.
#include <array>
#include <cstdint>
#include <memory>

namespace lumo {

// The block record through which samples are passed.
struct EqualizerBlock {
  float* samples = nullptr;
  uint32_t bytes = 0;
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
};

// The curve the player loads, decibels from the lowest band up.
inline constexpr const char* kEqualizerCurve = "8.0:7.9:3.6:-4.4:-2.6:1.5:6.8:7.9:9.1:9.7";

class Equalizer {
 public:
  static constexpr int kBands = 10;
  static constexpr int kStateFloats = 150;
  static constexpr std::array<float, kBands> kCentres = {100,  200,  400,   600,   1000,
                                                         3000, 6000, 12000, 14000, 16000};
  static constexpr float kQ = 1.2247449f;  // sqrt(1.5)
  static constexpr float kTiny = 0.000001f;

  enum Command { kDesign = 0, kLoadCurve = 1 };

  // Allocates the settings and the zeroed state; 1, or 0 when out of memory.
  int Init();
  // kDesign: takes rate and channels from `block` and designs the filters;
  // 0 when `block` is null.
  int Command(int command, const EqualizerBlock* block);
  // kLoadCurve: ten decibel values "a:b:...:j"; missing values are 0 dB.
  int Command(int command, const char* curve);
  // Zeroes every input and output history.
  void Reset();
  // Filters the block's samples in place.
  EqualizerBlock* Process(EqualizerBlock* block);
  // Frees the state; safe when already freed.
  void Free();

  bool IsReady() const { return state_ != nullptr; }
  // The state block: b0 [0,10), a1/a2 pairs [10,30), b1/b2 pairs [30,50),
  // gains of channel 0 [50,60) and 1 [60,70), input histories [70,110),
  // output histories [110,150).
  const float* state() const { return state_ ? state_->data() : nullptr; }
  float b0(int band) const { return (*state_)[band]; }
  float a1(int band) const { return (*state_)[10 + 2 * band]; }
  float a2(int band) const { return (*state_)[11 + 2 * band]; }
  float b2(int band) const { return (*state_)[31 + 2 * band]; }
  float gain(int channel, int band) const { return (*state_)[50 + 10 * channel + band]; }

  // The gain of one curve value: 0.5 x 10^(v/20) with v limited to
  // [-12, 12], and 0 (band off) for exactly -13.
  static float GainOf(float decibels);

 private:
  struct Settings {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
  };
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<std::array<float, kStateFloats>> state_;
};

}  // namespace lumo
