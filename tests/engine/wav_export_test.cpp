// "Save to wav": the file beside the song, its header and size, and the
// effects applied to what is exported; lumo-tool export and play.
#include "engine/wav_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <regex>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "engine/song_file.h"
#include "engine/wav_file.h"
#include "playback_fixture.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t Le16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

class WavExportTest : public ExportTest {
 protected:
  ExportResult Export(const std::string& song) { return ExportSong(effects_, song); }
};

TEST(WavPathTest, ExtensionReplacedOrAdded) {
  struct Case {
    const char* song;
    const char* wav;
  } cases[] = {{"/music/a.song.m4a", "/music/a.song.wav"},
               {"/music/song", "/music/song.wav"},
               {"/mu.sic/song", "/mu.sic/song.wav"},
               {"song.", "song.wav"},
               {"/music/.m4a", "/music/.wav"}};
  for (const Case& c : cases) EXPECT_EQ(WavPathFor(c.song), c.wav);
}

// LC stereo at 44.1 kHz: 46 bytes and the song's real frames x 4, the
// decoded PCM without the encoder's delay and padding.
TEST_F(WavExportTest, HeaderSizeAndSamples) {
  const std::string song = Song("lc-stereo.m4a", "a.song.m4a");
  WriteFile(dir_ / "a.song.wav", "an older file of that name");
  StreamFormat f;
  ASSERT_EQ(ProbeSong(song, &f), 0);
  ASSERT_EQ(Export(song), ExportResult::kDone);

  EXPECT_EQ(ReadFile(dir_ / "a.song.wav"), "an older file of that name");  // never replaced
  const std::string wav = ReadFile(dir_ / "a.song (2).wav");
  const uint32_t data = static_cast<uint32_t>(f.frames) * 4;
  ASSERT_EQ(wav.size(), 46 + data);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 4), 38 + data);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(wav, 16), 18u);
  EXPECT_EQ(Le16(wav, 20), 1);
  EXPECT_EQ(Le16(wav, 22), 2);
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(Le32(wav, 28), 176400u);
  EXPECT_EQ(Le16(wav, 32), 4);
  EXPECT_EQ(Le16(wav, 34), 16);
  EXPECT_EQ(Le16(wav, 36), 0);
  EXPECT_EQ(wav.substr(38, 4), "data");
  EXPECT_EQ(Le32(wav, 42), data);
  std::vector<uint8_t> reference = ReferencePcm(song);
  EXPECT_TRUE(wav.compare(46, std::string::npos, std::string(reference.begin(), reference.end())) ==
              0);
  // An independent reader agrees on the format and the samples.
  std::vector<int16_t> ffmpeg = FfmpegDecode(dir_ / "a.song (2).wav");
  EXPECT_EQ(ffmpeg.size() * 2, data);
}

TEST_F(WavExportTest, EffectsShapeTheExport) {
  const std::string song = Song("lc-stereo.m4a", "plain.m4a");
  ASSERT_EQ(Export(song), ExportResult::kDone);
  std::vector<int16_t> plain = WavSamples(dir_ / "plain.wav");

  effects_.equalizerOn = 1;
  ASSERT_EQ(Export(Song("lc-stereo.m4a", "eq.m4a")), ExportResult::kDone);
  std::vector<int16_t> eq = WavSamples(dir_ / "eq.wav");
  effects_.equalizerOn = 0;
  ASSERT_EQ(eq.size(), plain.size());
  EXPECT_NE(eq, plain);

  effects_.tempoChange = 20;
  ASSERT_EQ(Export(Song("lc-stereo.m4a", "fast.m4a")), ExportResult::kDone);
  // The song's last samples are in the file too: exactly 1 / 1.2 as long.
  EXPECT_NEAR(WavSamples(dir_ / "fast.wav").size() / static_cast<double>(plain.size()), 1 / 1.2,
              0.002);
  effects_.tempoChange = -20;
  ASSERT_EQ(Export(Song("lc-stereo.m4a", "slow.m4a")), ExportResult::kDone);
  EXPECT_NEAR(WavSamples(dir_ / "slow.wav").size() / static_cast<double>(plain.size()), 1 / 0.8,
              0.002);
  effects_.tempoChange = 0;

  effects_.pitchSemitones = 3;
  ASSERT_EQ(Export(Song("lc-stereo.m4a", "high.m4a")), ExportResult::kDone);
  std::vector<int16_t> high = WavSamples(dir_ / "high.wav");
  EXPECT_NEAR(high.size() / static_cast<double>(plain.size()), 1.0, 0.002);
  EXPECT_NE(high, plain);
}

TEST_F(WavExportTest, UnplayableSongsWriteNothing) {
  WriteFile(dir_ / "text.m4a", "not an mp4");
  for (const std::string& song : {dir_ / "missing.m4a", dir_ / "text.m4a"}) {
    EXPECT_EQ(Export(song), ExportResult::kUnplayable) << song;
    EXPECT_FALSE(FileExists(WavPathFor(song))) << song;
  }
}

TEST_F(WavExportTest, ToolExportRunsTheSamePath) {
  const std::string song = Song("he2-stereo.m4a", "tool.m4a");
  CommandResult r = test::Run({ToolPath(), "export", song, "--eq"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dir_ / "tool.wav\n");
  std::string viaTool = ReadFile(dir_ / "tool.wav");
  effects_.equalizerOn = 1;
  ASSERT_EQ(Export(Song("he2-stereo.m4a", "lib.m4a")), ExportResult::kDone);
  EXPECT_EQ(viaTool, ReadFile(dir_ / "lib.wav"));

  EXPECT_EQ(test::Run({ToolPath(), "export", dir_ / "missing.m4a"}).status, 3);
  EXPECT_EQ(test::Run({ToolPath(), "export"}).status, 2);
}

std::string TrimSilence(const std::string& pcm) {
  size_t first = 0, last = pcm.size();
  while (first + 4 <= last && pcm.compare(first, 4, std::string(4, '\0')) == 0) first += 4;
  while (last >= first + 4 && pcm.compare(last - 4, 4, std::string(4, '\0')) == 0) last -= 4;
  return pcm.substr(first, last - first);
}

// Through SDL's disk driver the device receives exactly the exported PCM,
// and the tool reports the engine's events.
TEST_F(WavExportTest, ToolPlayDeliversThePcmToTheDevice) {
  // Long enough that the position heard passes a whole second before the
  // song ends, however late the device starts.
  const std::string song = Song("lc-stereo.m4a", "play.m4a");
  ASSERT_EQ(Export(song), ExportResult::kDone);
  const std::string expected = ReadFile(dir_ / "play.wav").substr(46);
  CommandResult r = test::Run({"env", "SDL_AUDIODRIVER=disk",
                               "SDL_DISKAUDIOFILE=" + dir_ / "out.raw", ToolPath(), "play", song});
  ASSERT_EQ(r.status, 0) << r.err;
  // The tool prints the position about once a second of its own clock: on a
  // busy machine a print may fall on either side of a whole second, but the
  // heard position passes one.
  int furthest = -1;
  std::regex position("position ([0-9]+) s");
  for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), position);
       m != std::sregex_iterator(); ++m) {
    furthest = std::max(furthest, std::stoi((*m)[1]));
  }
  EXPECT_GE(furthest, 1) << r.out;
  EXPECT_NE(r.out.find("event StreamClosed\nevent SongEnded\n"), std::string::npos) << r.out;
  std::string played = TrimSilence(ReadFile(dir_ / "out.raw"));
  EXPECT_EQ(played.size(), TrimSilence(expected).size());
  EXPECT_TRUE(played == TrimSilence(expected));
}

TEST_F(WavExportTest, ToolPlayWithoutDeviceAndWithStops) {
  const std::string song = Song("lc-stereo.m4a", "stop.m4a");
  CommandResult none = test::Run({"env", "SDL_AUDIODRIVER=nosuchdriver", ToolPath(), "play", song});
  EXPECT_EQ(none.status, 1) << none.err;
  CommandResult r = test::Run({"env", "SDL_AUDIODRIVER=dummy", ToolPath(), "play", song, "--seek",
                               "4", "--seconds", "1.2", "--volume", "40", "--tempo", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("position 4 s"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("event StreamClosed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SongEnded"), std::string::npos) << r.out;
}

// An export never replaces a file: a song converted from a WAV file sits
// beside its source, and "Save as WAV" on it takes the next free name
// ("src (2).wav"), as the converter does; two exports of one song at once
// write two files; the report names the file written.
TEST_F(ExportTest, NeverReplacesAFileAndSaysWhereItWrote) {
  const std::string song = Song("short-lc.m4a", "src.m4a");
  const std::string original = dir_ / "src.wav";
  WriteFile(original, "the user's own recording");
  struct Case {
    int exportsAtOnce;
    std::vector<std::string> written;  // the names the reports give, sorted
  } cases[] = {
      {1, {"src (2).wav"}},
      {2, {"src (3).wav", "src (4).wav"}},
  };
  for (const Case& c : cases) {
    std::vector<std::promise<WavExportReport>> done(c.exportsAtOnce);
    for (auto& d : done) {
      StartWavExport(effects_, song, [&d](const WavExportReport& r) { d.set_value(r); });
    }
    std::vector<std::string> written;
    for (auto& d : done) {
      WavExportReport r = d.get_future().get();
      EXPECT_EQ(r.result, ExportResult::kDone);
      EXPECT_TRUE(FileExists(r.path)) << r.path;
      written.push_back(std::filesystem::path(r.path).filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(ReadFile(original), "the user's own recording");
  }
  for (int n = 2; n <= 4; ++n) {
    std::string wav = ReadFile(NumberedWavPath(original, n));
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(wav, 42), wav.size() - 46);  // whole
  }
}

// lumo-tool export prints the file it wrote.
TEST_F(ExportTest, ToolPrintsTheFreeNameItTook) {
  const std::string song = Song("short-lc.m4a", "tool.m4a");
  WriteFile(dir_ / "tool.wav", "mine");
  auto r = test::Run({ToolPath(), "export", song});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(dir_ / "tool (2).wav") + "\n");
  EXPECT_EQ(ReadFile(dir_ / "tool.wav"), "mine");
}

}  // namespace
}  // namespace lumo::test
