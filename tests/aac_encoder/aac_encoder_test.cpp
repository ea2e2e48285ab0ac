// Lumo's AAC encoder (tools/aac-encoder, fdkaac.exe on Windows) against
// the system's fdkaac on the same WAV: the same gapless length (lumo-tool
// probe after trimming, and the iTunSMPB figures), a file ffprobe reads as
// HE-AAC v2, the converter's progress lines, and clear refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumo {
namespace {

const std::string kEncoder = LUMO_AAC_ENCODER;

// The probe's "key=value" field.
std::string Field(const std::string& text, const std::string& key) {
  size_t at = text.find(key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 1;
  return text.substr(at, text.find_first_of(" \n", at) - at);
}

std::string Ffprobe(const std::string& path, const std::string& entries) {
  return test::Run({"ffprobe", "-v", "error", "-show_entries", entries, "-of",
                    "default=noprint_wrappers=1", path})
      .out;
}

// A sox tone of `frames` stereo frames at `rate`.
std::string MakeWav(const test::TempDir& dir, unsigned rate, unsigned frames) {
  std::string path = dir / ("in-" + std::to_string(rate) + ".wav");
  auto made =
      test::Run({"sox", "-r", std::to_string(rate), "-c", "2", "-b", "16", "-n", path, "synth",
                 std::to_string(frames) + "s", "sine", "440", "sine", "660", "vol", "0.5"});
  EXPECT_EQ(made.status, 0) << made.err;
  return path;
}

struct Case {
  const char* name;
  unsigned rate;
  unsigned frames;
  int bitrate;
};

class Encoder : public ::testing::TestWithParam<Case> {};

TEST_P(Encoder, SameLengthAsFdkaac) {
  const Case& c = GetParam();
  test::TempDir dir;
  std::string wav = MakeWav(dir, c.rate, c.frames);
  std::string bitrate = std::to_string(c.bitrate);
  auto ours = test::Run({kEncoder, "-p", "29", "-b", bitrate, wav, "-o", dir / "ours.m4a"});
  ASSERT_EQ(ours.status, 0) << ours.err;
  EXPECT_NE(ours.err.find("[100%]"), std::string::npos) << ours.err;
  auto theirs = test::Run({"fdkaac", "-p", "29", "-b", bitrate, wav, "-o", dir / "theirs.m4a"});
  ASSERT_EQ(theirs.status, 0) << theirs.err;

  std::string a = test::Run({test::ToolPath(), "probe", dir / "ours.m4a"}).out;
  std::string b = test::Run({test::ToolPath(), "probe", dir / "theirs.m4a"}).out;
  // The delay and length are counted at the core's half rate: an odd
  // length ends one frame later.
  EXPECT_EQ(Field(a, "frames"), std::to_string((c.frames + 1) / 2 * 2)) << a;
  EXPECT_EQ(Field(a, "frames"), Field(b, "frames")) << a << b;
  EXPECT_EQ(Field(a, "lengthFrom"), "iTunSMPB");
  for (const char* key : {"sampleRate", "channels", "sbr", "sampleCount", "delay", "seconds"}) {
    EXPECT_EQ(Field(a, key), Field(b, key)) << key;
  }
  const char* entries = "stream=codec_name,profile,channels,sample_rate:format_tags=iTunSMPB";
  std::string probedOurs = Ffprobe(dir / "ours.m4a", entries);
  EXPECT_EQ(probedOurs, Ffprobe(dir / "theirs.m4a", entries));
  EXPECT_NE(probedOurs.find("profile=HE-AACv2"), std::string::npos) << probedOurs;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, Encoder,
    ::testing::Values(Case{.name = "cd", .rate = 44100, .frames = 145530, .bitrate = 32000},
                      Case{.name = "odd", .rate = 44100, .frames = 133707, .bitrate = 24},
                      Case{.name = "dvd", .rate = 48000, .frames = 100001, .bitrate = 48000},
                      Case{.name = "low", .rate = 22050, .frames = 30001, .bitrate = 24000}),
    [](const auto& info) { return std::string(info.param.name); });

// The converter's stream: ffmpeg's WAV on a pipe states no data size; the
// encoder reads to the end, and its progress (the decoder's is shown)
// carries no percent.
TEST(EncoderStream, UnknownSizeReadToTheEnd) {
  test::TempDir dir;
  std::string wav = MakeWav(dir, 44100, 88200);
  std::string stream = test::Run({"sh", "-c", "ffmpeg -v error -i \"$0\" -f wav - | cat", wav}).out;
  size_t data = stream.find("data");
  ASSERT_LT(data, 200u);
  ASSERT_EQ(stream.substr(data + 4, 4), std::string(4, '\xff'));  // no size in the header
  auto ours =
      test::Run({kEncoder, "-p", "29", "-b", "32000", "-", "-o", dir / "piped.m4a"}, stream);
  ASSERT_EQ(ours.status, 0) << ours.err;
  EXPECT_EQ(ours.err.find('['), std::string::npos) << ours.err;
  std::string probe = test::Run({test::ToolPath(), "probe", dir / "piped.m4a"}).out;
  EXPECT_EQ(Field(probe, "frames"), "88200") << probe;
}

TEST(EncoderRefusal, ClearMessages) {
  test::TempDir dir;
  test::WriteFile(dir / "text.wav", "not a wave file at all");
  auto eight = test::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "8", dir / "eight.wav",
                          "synth", "0.1", "sine", "440"});
  ASSERT_EQ(eight.status, 0);
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{dir / "missing.wav", "-o", dir / "a.m4a"}, dir / "missing.wav"},
      {{dir / "text.wav", "-o", dir / "a.m4a"}, "not a WAV file"},
      {{dir / "eight.wav", "-o", dir / "a.m4a"}, "16-bit PCM"},
      {{dir / "text.wav"}, "no output file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{kEncoder};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto result = test::Run(argv);
    EXPECT_NE(result.status, 0) << c.says;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
  EXPECT_FALSE(test::FileExists(dir / "a.m4a"));
}

TEST(EncoderRefusal, UnwritableTargetNamed) {
  test::TempDir dir;
  std::string wav = MakeWav(dir, 44100, 4410);
  std::string target = dir / "no/such/folder/a.m4a";
  auto result = test::Run({kEncoder, "-p", "29", "-b", "32000", wav, "-o", target});
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find(target), std::string::npos) << result.err;
}

}  // namespace
}  // namespace lumo
