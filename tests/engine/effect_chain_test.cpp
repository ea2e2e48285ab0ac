// The effect chain: the mutual reset of tempo and pitch, the conversion
// back to 16 bits, and in-place processing.
#include "engine/effect_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/effect_values.h"
#include "playback_fixture.h"

namespace lumo::test {
namespace {

// The fraction is dropped toward zero and both ends are clamped: 1.9 gives 1, -1.9 gives -1 and
// not -2, and 32767.5 stays at 32767 instead of wrapping.
TEST(FloatToPcm16Test, LimitsAndTruncation) {
  struct Case {
    float in;
    int16_t out;
  } cases[] = {{40000.0f, 32767}, {-40000.0f, -32768}, {-1.9f, -1},       {1.9f, 1},
               {32767.5f, 32767}, {-32768.5f, -32768}, {32767.0f, 32767}, {-32768.0f, -32768},
               {0.000001f, 0},    {-0.6f, 0}};
  for (const Case& c : cases) EXPECT_EQ(FloatToPcm16(c.in), c.out) << c.in;
}

// Feeds one fixed stereo block through a chain whose settings the tests change through effects_
// between blocks.
class EffectChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chain_.Prepare(44100, 2);
    for (int i = 0; i < 4096; ++i) {
      pcm_[2 * i] = static_cast<int16_t>(5000 * std::sin(i * 0.05));
      pcm_[2 * i + 1] = static_cast<int16_t>(3000 * std::sin(i * 0.11));
    }
  }
  // Works on a copy because Process writes its result in place, so each call starts from the same
  // 4096 frames. Sizes are in bytes: 8192 samples make 16384.
  uint32_t Run() {
    std::vector<int16_t> block(pcm_.begin(), pcm_.end());
    return chain_.Process(block.data(), static_cast<uint32_t>(block.size() * 2));
  }

  // Must stay declared before chain_, which is constructed from it: members are initialised in
  // declaration order.
  EffectValues effects_;
  EffectChain chain_{effects_};
  std::vector<int16_t> pcm_ = std::vector<int16_t>(8192);
};

// Each change is followed by Run(), since the chain picks settings up while it processes a block.
// It also writes the loser's 0 back into effects_, so both the stored and the applied values are
// checked.
TEST_F(EffectChainTest, TempoAndPitchResetEachOther) {
  effects_.tempoChange = 20;
  Run();
  EXPECT_EQ(chain_.appliedTempo(), 20);

  effects_.pitchSemitones = 3;  // the later change wins; tempo goes back to 0
  Run();
  EXPECT_EQ(effects_.tempoChange.load(), 0);
  EXPECT_EQ(chain_.appliedTempo(), 0);
  EXPECT_EQ(chain_.appliedPitch(), 3);

  effects_.tempoChange = -10;
  Run();
  EXPECT_EQ(effects_.pitchSemitones.load(), 0);
  EXPECT_EQ(chain_.appliedPitch(), 0);
  EXPECT_EQ(chain_.appliedTempo(), -10);

  effects_.tempoChange = 15;  // both at once: tempo wins
  effects_.pitchSemitones = 2;
  Run();
  EXPECT_EQ(effects_.pitchSemitones.load(), 0);
  EXPECT_EQ(effects_.tempoChange.load(), 15);
  EXPECT_EQ(chain_.appliedTempo(), 15);
}

TEST_F(EffectChainTest, EqualizerAloneKeepsTheLengthAndChangesTheSamples) {
  effects_.equalizerOn = 1;
  std::vector<int16_t> block(pcm_.begin(), pcm_.end());
  EXPECT_EQ(chain_.Process(block.data(), 8192 * 2), 8192u * 2);
  EXPECT_NE(block, pcm_);
}

TEST_F(EffectChainTest, TempoProcessorHoldsSamplesUntilDrained) {
  effects_.tempoChange = 20;
  uint32_t yielded = 0;
  for (int i = 0; i < 20; ++i) yielded += Run();
  EXPECT_LT(yielded, 20u * 8192 * 2);  // its latency is still inside
  // The whole run comes to about 68267 stereo frames, or 136533 samples, so a buffer of 1048576
  // samples does not limit what Drain can return.
  std::vector<int16_t> rest(1 << 20);
  uint32_t drained = chain_.Drain(rest.data(), static_cast<uint32_t>(rest.size() * 2));
  // 20 blocks at 1.2x speed: 20 x 4096 / 1.2 frames in all.
  EXPECT_NEAR((yielded + drained) / 4.0, 20 * 4096 / 1.2, 2);
  EXPECT_EQ(chain_.Drain(rest.data(), 4096), 0u);  // drained once per run-out
}

}  // namespace
}  // namespace lumo::test
