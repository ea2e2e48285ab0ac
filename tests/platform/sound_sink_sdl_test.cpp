// The SDL sound device through SDL's dummy driver (real time, silent): a
// sink at rest lets SDL and the sound drivers' libraries go, and the next
// buffer loads them again and plays.
#include "platform/sound_sink_sdl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "support/test_support.h"

namespace lumo {
namespace {

bool Loaded(const char* library) {
  return test::ReadFile("/proc/self/maps").find(library) != std::string::npos;
}

// Counts the periods a buffer's device played.
class Periods {
 public:
  SoundSink::PeriodPlayed Callback() {
    return [this](uint32_t) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  // True once `more` periods beyond those counted so far were played; the
  // time limit only catches a device that stopped.
  bool WaitForMore(int more) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int target = count_ + more;
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return count_ >= target; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

std::unique_ptr<SoundBuffer> PlayingBuffer(SoundSink& sink, Periods& periods) {
  SoundBufferDesc desc;
  desc.bytes = 44100 * 4 / 2;
  desc.sampleRate = 44100;
  desc.channels = 2;
  auto buffer = sink.CreateSoundBuffer(desc, periods.Callback());
  if (buffer) buffer->Play();
  return buffer;
}

TEST(SdlSoundSinkTest, AtRestSdlGoesAndTheNextBufferBringsItBackAndPlays) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<SoundSink> sink = OpenDefaultSoundSink(44100, &error);
  ASSERT_NE(sink, nullptr) << error;
  ASSERT_TRUE(Loaded("libSDL2"));
  EXPECT_EQ(SoundDriverName(), "dummy");

  // Nothing open: SDL and the libraries it brought (ALSA's) go.
  sink->Rest();
  EXPECT_FALSE(Loaded("libSDL2"));
  EXPECT_FALSE(Loaded("libasound"));
  EXPECT_EQ(SoundDriverName(), "");

  Periods periods;
  std::unique_ptr<SoundBuffer> buffer = PlayingBuffer(*sink, periods);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(Loaded("libSDL2"));
  EXPECT_EQ(SoundDriverName(), "dummy");
  ASSERT_TRUE(periods.WaitForMore(2));

  // A buffer open keeps SDL: the device plays on.
  sink->Rest();
  EXPECT_TRUE(Loaded("libSDL2"));
  ASSERT_TRUE(periods.WaitForMore(2));

  // Once the buffer is gone the sink keeps SDL for the next song until it
  // rests again.
  buffer.reset();
  EXPECT_TRUE(Loaded("libSDL2"));
  Periods again;
  buffer = PlayingBuffer(*sink, again);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(again.WaitForMore(1));
  buffer.reset();
  sink->Rest();
  EXPECT_FALSE(Loaded("libSDL2"));

  // The last claim goes with the sink too, without a rest.
  sink = OpenDefaultSoundSink(44100, &error);
  ASSERT_NE(sink, nullptr) << error;
  EXPECT_TRUE(Loaded("libSDL2"));
  sink.reset();
  EXPECT_FALSE(Loaded("libSDL2"));
}

TEST(SdlSoundSinkTest, ADriverThatDoesNotStartIsNamedAndLeavesNothingLoaded) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  EXPECT_EQ(OpenDefaultSoundSink(44100, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Loaded("libSDL2"));
  EXPECT_EQ(SoundDriverName(), "");
}

}  // namespace
}  // namespace lumo
