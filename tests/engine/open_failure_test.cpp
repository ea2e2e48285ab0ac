// Why a song does not start, as the engine tells the window: each kind of
// bad file, made at test time, against the failure the engine reports with
// the reader's own words for it, and a good song that clears it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "engine/playback_engine.h"
#include "engine/song_decoder.h"
#include "engine/sound_output.h"
#include "playback_fixture.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

std::string Head(const std::string& path, size_t bytes) { return ReadFile(path).substr(0, bytes); }

std::string RandomBytes(size_t count) {
  std::mt19937 random(7);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct OpenCase {
  const char* name;
  // Puts the file (or nothing) at `path`.
  std::function<void(const std::string& path)> make;
  OpenFailure expected;
};

const OpenCase kOpenCases[] = {
    {"missing", [](const std::string&) {}, OpenFailure::kMissing},
    {"a folder", [](const std::string& p) { fs::create_directory(p); }, OpenFailure::kUnreadable},
    {"empty", [](const std::string& p) { WriteFile(p, ""); }, OpenFailure::kNotM4a},
    {"random bytes", [](const std::string& p) { WriteFile(p, RandomBytes(65536)); },
     OpenFailure::kNotM4a},
    {"an MP3 named .m4a",
     [](const std::string& p) { fs::copy_file(TestData("conv-stereo.mp3"), p); },
     OpenFailure::kNotM4a},
    {"an MP4 without AAC", [](const std::string& p) { fs::copy_file(TestData("alac.m4a"), p); },
     OpenFailure::kNotM4a},
    // The index comes last in these songs: the first 20 kB have none.
    {"cut to 20 kB",
     [](const std::string& p) { WriteFile(p, Head(TestData("long-he1.m4a"), 20000)); },
     OpenFailure::kDamaged},
    {"a good song", [](const std::string& p) { fs::copy_file(TestData("he2-stereo.m4a"), p); },
     OpenFailure::kNone},
};

TEST_F(PlaybackTest, AFailedStartSaysWhy) {
  TempDir dir;
  PlaybackEngine engine(effects_, &sink_, queue_.Handler());
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".m4a");
    c.make(path);
    // A good song before each case: the failure is this case's, not left over.
    engine.Play(TestData("short-lc.m4a"));
    ASSERT_EQ(engine.openFailure(), OpenFailure::kNone);
    const PlayResult result = engine.Play(path);
    EXPECT_EQ(result.started, c.expected == OpenFailure::kNone);
    EXPECT_EQ(engine.IsOpen(), c.expected == OpenFailure::kNone);
    EXPECT_EQ(result.failure, c.expected);
    EXPECT_EQ(engine.openFailure(), c.expected);
    // The window's result carries what the decoder said.
    SongDecoder decoder;
    EXPECT_EQ(decoder.Open(path) == 0, result.started);
    EXPECT_EQ(result.reason, decoder.error());
    EXPECT_EQ(result.reason.empty(), result.started);
    engine.Stop();
  }
}

TEST_F(PlaybackTest, WithoutASoundDeviceNoSongStarts) {
  SoundShutdown();
  PlaybackEngine engine(effects_, nullptr, queue_.Handler());
  const PlayResult result = engine.Play(TestData("he2-stereo.m4a"));
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_EQ(result.failure, OpenFailure::kNoDevice);
  EXPECT_EQ(result.reason, "no sound device");
  EXPECT_EQ(engine.openFailure(), OpenFailure::kNoDevice);
}

}  // namespace
}  // namespace lumo::test
