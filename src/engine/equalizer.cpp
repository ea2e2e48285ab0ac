/*
 * Designs ten band-pass filters, keeps their coefficients, gains and sample histories in one float
 * array, and filters interleaved samples in place. Init has to come first, then the design and
 * curve commands in either order, as they write separate parts of the array; until a design sets
 * the channel count, Process hands the block back untouched. The histories carry over from block
 * to block, so a stream may be cut anywhere without a click.
 */
#include "engine/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace lumo {

namespace {
// One sample's arithmetic is carried out wider than the stored floats, in
// double precision: the extended precision of the x87 unit as the common
// 32-bit runtimes set it up (53-bit mantissa), and what the vector unit
// does for ten bands at once.
using Wide = double;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

int Equalizer::Init() {
  settings_.reset(new (std::nothrow) Settings());
  state_.reset(new (std::nothrow) std::array<float, kStateFloats>());
  // Both allocations stand or fall together, so the other methods test state_ alone before they
  // use settings_.
  if (!settings_ || !state_) {
    Free();
    return 0;
  }
  state_->fill(0.0f);
  return 1;
}

int Equalizer::Command(int command, const EqualizerBlock* block) {
  if (command != kDesign || !block || !state_) return 0;
  settings_->sampleRate = block->sampleRate;
  settings_->channels = block->channels;
  float* s = state_->data();
  for (int k = 0; k < kBands; ++k) {
    // Coefficients are divided by 1 + alpha, and a1 and a2 are stored with their signs turned so
    // that Process can add every term. For 1000 Hz at 44100 Hz: w = 0.1425, alpha = 0.0580, b0 =
    // 0.0548, a1 = 1.871, a2 = -0.890.
    float ratio = kCentres[k] / static_cast<float>(block->sampleRate);
    double w = 2.0 * kPi * ratio;
    double alpha = std::sin(w) / (2.0 * kQ);
    s[k] = static_cast<float>(alpha / (1.0 + alpha));
    s[10 + 2 * k] = static_cast<float>(2.0 * std::cos(w) / (1.0 + alpha));
    s[11 + 2 * k] = static_cast<float>(-(1.0 - alpha) / (1.0 + alpha));
    s[30 + 2 * k] = 0.0f;
    s[31 + 2 * k] = static_cast<float>(-alpha / (1.0 + alpha));
  }
  return 1;
}

float Equalizer::GainOf(float decibels) {
  if (decibels == -13.0f) return 0.0f;
  // 0 dB gives 0.5, 12 dB and above about 1.99. The test for -13 has to precede the limit, which
  // would turn it into -12 and a gain of 0.126.
  float v = std::clamp(decibels, -12.0f, 12.0f);
  return static_cast<float>(0.5 * std::pow(10.0, v / 20.0));
}

int Equalizer::Command(int command, const char* curve) {
  if (command != kLoadCurve || !state_) return 0;
  float v[kBands] = {};
  if (curve) {
    // Scanning stops at the first value it can't read and leaves the rest at 0 dB: "3" gives band
    // 0 a gain of 0.706 and the others 0.5.
    std::sscanf(curve, "%f:%f:%f:%f:%f:%f:%f:%f:%f:%f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                &v[6], &v[7], &v[8], &v[9]);
  }
  for (int k = 0; k < kBands; ++k) {
    float g = GainOf(v[k]);
    (*state_)[50 + k] = g;
    (*state_)[60 + k] = g;
  }
  return 1;
}

void Equalizer::Reset() {
  // Coefficients and gains lie below index 70 and survive.
  if (state_) std::fill(state_->begin() + 70, state_->end(), 0.0f);
}

EqualizerBlock* Equalizer::Process(EqualizerBlock* block) {
  if (!block || !state_ || !block->samples || settings_->channels == 0) return block;
  const uint32_t channels = settings_->channels;
  const uint32_t frames = block->bytes / 4 / channels;
  float* s = state_->data();
  // The coefficients side by side per kind, so the ten bands of one sample
  // are computed together.
  Wide b0[kBands], b2[kBands], a1[kBands], a2[kBands];
  for (int k = 0; k < kBands; ++k) {
    b0[k] = s[k];
    b2[k] = s[31 + 2 * k];
    a1[k] = s[10 + 2 * k];
    a2[k] = s[11 + 2 * k];
  }
  // The array has gains and histories for channels 0 and 1, so the channel count must not exceed
  // 2.
  for (int c = static_cast<int>(channels) - 1; c >= 0; --c) {
    const float* gain = s + 50 + 10 * c;
    float* xs = s + 70 + 20 * c;   // x1, x2 per band
    float* ys = s + 110 + 20 * c;  // y1, y2 per band
    float x1[kBands], x2[kBands], y1[kBands], y2[kBands];
    for (int k = 0; k < kBands; ++k) {
      x1[k] = xs[2 * k];
      x2[k] = xs[2 * k + 1];
      y1[k] = ys[2 * k];
      y2[k] = ys[2 * k + 1];
    }
    float* sample = block->samples + c;
    for (uint32_t i = 0; i < frames; ++i, sample += channels) {
      const Wide in = *sample;
      Wide out[kBands];
      for (int k = 0; k < kBands; ++k) {
        // There is no x1 term because b1 is 0 in this design.
        out[k] = b0[k] * in + b2[k] * x2[k] + a1[k] * y1[k] + a2[k] * y2[k];
      }
      for (int k = 0; k < kBands; ++k) {
        x2[k] = x1[k];
        // The tiny offset keeps the histories from decaying into denormal numbers during silence,
        // which many processors handle slowly.
        x1[k] = static_cast<float>(in + kTiny);
        y2[k] = y1[k];
        y1[k] = static_cast<float>(out[k] + kTiny);
      }
      Wide acc = kTiny;
      for (int k = 0; k < kBands; ++k) acc += gain[k] * out[k];
      *sample = static_cast<float>(acc);
    }
    for (int k = 0; k < kBands; ++k) {
      xs[2 * k] = x1[k];
      xs[2 * k + 1] = x2[k];
      ys[2 * k] = y1[k];
      ys[2 * k + 1] = y2[k];
    }
  }
  return block;
}

void Equalizer::Free() {
  settings_.reset();
  state_.reset();
}

}  // namespace lumo
