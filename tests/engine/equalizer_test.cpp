// The ten-band equalizer: curve gains and limits, filter design, and its
// output against an independent double-precision filter bank.
#include "engine/equalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// An equalizer prepared as the pipeline prepares it.
void Prepare(Equalizer& eq, uint32_t channels, EqualizerBlock* block) {
  ASSERT_EQ(eq.Init(), 1);
  *block = EqualizerBlock{nullptr, 0, 44100, channels};
  eq.Command(Equalizer::kDesign, block);
  eq.Command(Equalizer::kLoadCurve, kEqualizerCurve);
  eq.Reset();
}

std::vector<float> GainsOf(const char* curve) {
  Equalizer eq;
  EXPECT_EQ(eq.Init(), 1);
  EXPECT_EQ(eq.Command(Equalizer::kLoadCurve, curve), 1);
  std::vector<float> gains;
  for (int k = 0; k < Equalizer::kBands; ++k) {
    EXPECT_EQ(eq.gain(0, k), eq.gain(1, k));
    gains.push_back(eq.gain(0, k));
  }
  return gains;
}

TEST(EqualizerTest, GainsOfThePlayersCurve) {
  const double want[] = {1.256, 1.242, 0.757, 0.301, 0.371, 0.594, 1.094, 1.242, 1.426, 1.527};
  std::vector<float> gains = GainsOf(kEqualizerCurve);
  for (int k = 0; k < Equalizer::kBands; ++k) EXPECT_NEAR(gains[k], want[k], 0.0006) << k;
}

TEST(EqualizerTest, CurveLimits) {
  struct Case {
    const char* curve;
    float band0;
  } cases[] = {
      {"0:0:0:0:0:0:0:0:0:0", 0.5f},
      {"20", 1.9905359f},  // limited to +12 dB
      {"12", 1.9905359f},
      {"-13", 0.0f},           // band switched off
      {"-12.5", 0.12559432f},  // -12 dB
      {"-40", 0.12559432f},
      {"x:1:2", 0.5f},  // no numbers: 0 dB
      {"", 0.5f},
  };
  for (const Case& c : cases) {
    std::vector<float> gains = GainsOf(c.curve);
    EXPECT_NEAR(gains[0], c.band0, 1e-6) << c.curve;
    EXPECT_FLOAT_EQ(gains[9], 0.5f) << c.curve;  // missing values stay 0 dB
  }
}

TEST(EqualizerTest, BandPassDesignAt44100) {
  Equalizer eq;
  ASSERT_EQ(eq.Init(), 1);
  EqualizerBlock block{nullptr, 0, 44100, 2};
  EXPECT_EQ(eq.Command(Equalizer::kDesign, static_cast<const EqualizerBlock*>(nullptr)), 0);
  ASSERT_EQ(eq.Command(Equalizer::kDesign, &block), 1);
  const double w0 = 2 * kPi * 100 / 44100;
  const double alpha0 = std::sin(w0) / 2.4494898;
  EXPECT_NEAR(eq.b0(0), alpha0 / (1 + alpha0), 1e-8);
  for (int k = 0; k < Equalizer::kBands; ++k) {
    double w = 2 * kPi * Equalizer::kCentres[k] / 44100;
    double a = std::sin(w) / (2 * std::sqrt(1.5));
    EXPECT_NEAR(eq.b0(k), a / (1 + a), 1e-6) << k;
    EXPECT_NEAR(eq.b2(k), -a / (1 + a), 1e-6) << k;
    EXPECT_NEAR(eq.a1(k), 2 * std::cos(w) / (1 + a), 1e-6) << k;
    EXPECT_NEAR(eq.a2(k), -(1 - a) / (1 + a), 1e-6) << k;
    EXPECT_EQ(eq.state()[30 + 2 * k], 0.0f);  // b1
  }
  eq.Free();
  eq.Free();
  EXPECT_FALSE(eq.IsReady());
}

// An independent filter bank: ten constant-peak band-pass sections per
// channel in direct form I, all in double, gains from the same curve.
std::vector<double> ReferenceBank(const std::vector<float>& in, int channels, double rate,
                                  const std::vector<float>& gains) {
  std::vector<double> out(in.size());
  for (int c = 0; c < channels; ++c) {
    for (int k = 0; k < 10; ++k) {
      double w = 2 * kPi * Equalizer::kCentres[k] / rate;
      double a = std::sin(w) / (2 * std::sqrt(1.5));
      double b0 = a / (1 + a), b2 = -a / (1 + a);
      double a1 = -2 * std::cos(w) / (1 + a), a2 = (1 - a) / (1 + a);  // denominator form
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (size_t i = c; i < in.size(); i += channels) {
        double x = in[i];
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        out[i] += gains[k] * y;
      }
    }
  }
  return out;
}

TEST(EqualizerTest, OutputMatchesAnIndependentFilterBank) {
  const int channels = 2, frames = 20000;
  std::vector<float> samples(frames * channels);
  for (int i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<float>(std::trunc(8000 * std::sin(2 * kPi * 440 * i / 44100) +
                                                   3000 * std::sin(2 * kPi * 7000 * i / 44100)));
    samples[2 * i + 1] = static_cast<float>(std::trunc(6000 * std::sin(2 * kPi * 150 * i / 44100)));
  }
  std::vector<float> gains = GainsOf(kEqualizerCurve);
  std::vector<double> want = ReferenceBank(samples, channels, 44100, gains);

  Equalizer eq;
  EqualizerBlock block;
  Prepare(eq, 2, &block);
  // In blocks, as the pipeline hands them over: the state carries on.
  for (int start = 0; start < frames; start += 4096) {
    block.samples = samples.data() + start * channels;
    block.bytes = static_cast<uint32_t>(std::min(4096, frames - start) * channels * 4);
    EXPECT_EQ(eq.Process(&block), &block);
  }
  double worst = 0;
  for (size_t i = 0; i < samples.size(); ++i)
    worst = std::max(worst, std::abs(samples[i] - want[i]));
  // The state is kept in floats: the two agree to well within one 16-bit step.
  EXPECT_LT(worst, 1.0);
}

TEST(EqualizerTest, SilenceOnFreshStateGivesTheTinyOffset) {
  Equalizer eq;
  EqualizerBlock block;
  Prepare(eq, 1, &block);
  std::vector<float> zeros(64, 0.0f);
  block.samples = zeros.data();
  block.bytes = 64 * 4;
  eq.Process(&block);
  EXPECT_FLOAT_EQ(zeros[0], 0.000001f);
  for (float v : zeros) EXPECT_LT(std::abs(v), 0.01f);  // 0 once truncated to 16 bits
}

}  // namespace
}  // namespace lumo
