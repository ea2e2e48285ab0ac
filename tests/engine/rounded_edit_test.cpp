// Songs whose edit list states the end in the movie's 1/1000 s time scale
// (as ffmpeg writes it) end where their media ends; and a 9 s tone cut in
// three at points off every grid, encoded by ffmpeg and by fdkaac, plays
// in a row as the uncut tone: each piece as long as its part, the whole
// as long as the tone, and no step at a join beyond the tone's own and
// the codec's error there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/mp4_gapless.h"
#include "engine/song_file.h"
#include "support/test_support.h"

namespace lumo::test {
namespace {

using S = SongTrim::Source;

// ffmpeg's first piece at 44.1 kHz: 1,024 frames of priming and 137,742
// real ones; the edit says 3,123 ms (137,724.3 frames).
TEST(RoundedEditTest, AnEditWithinATickOfTheMediaEndEndsThere) {
  struct Case {
    const char* name;
    std::vector<EditListEntry> edits;
    uint64_t mediaDuration = 138766;
    uint64_t sampleDuration = 138766;
    S source;
    uint64_t frames;
  };
  const Case cases[] = {
      {.name = "RoundedDown",
       .edits = {{3123, 1024}},
       .source = S::kEditListMediaEnd,
       .frames = 137742},
      {.name = "RoundedUp",
       .edits = {{3124, 1024}},
       .source = S::kEditListMediaEnd,
       .frames = 137742},
      {.name = "SampleTableWithoutMediaHeader",
       .edits = {{3123, 1024}},
       .mediaDuration = 0,
       .source = S::kEditListSampleEnd,
       .frames = 137742},
      {.name = "MediaHeaderAndSampleTableApart",
       .edits = {{3123, 1024}},
       .sampleDuration = 139264,
       .source = S::kEditListMediaEnd,
       .frames = 137742},
      {.name = "NeitherNear",
       .edits = {{3123, 1024}},
       .mediaDuration = 139264,
       .sampleDuration = 139264,
       .source = S::kEditList,
       .frames = 137724},
      {.name = "CutMoreThanATickShort",
       .edits = {{3122, 1024}},
       .source = S::kEditList,
       .frames = 137680},
      {.name = "RunsMoreThanATickLong",
       .edits = {{3125, 1024}},
       .source = S::kEditList,
       .frames = 137813},
      {.name = "SeveralEdits",
       .edits = {{1000, 1024}, {2123, 45124}},
       .source = S::kEditList,
       .frames = 137724},
      {.name = "LeadingEmptyEdit",
       .edits = {{10, -1}, {3123, 1024}},
       .source = S::kEditList,
       .frames = 137724},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrimInputs in;
    in.decodedFrames = 136 * 1024;
    in.outputRate = 44100;
    in.unitFrames = 1024;
    in.mediaTimescale = 44100;
    in.movieTimescale = 1000;
    in.mediaDuration = c.mediaDuration;
    in.sampleDuration = c.sampleDuration;
    in.hasEditList = true;
    in.edits = c.edits;
    SongTrim t;
    std::string why;
    ASSERT_TRUE(ResolveSongTrim(in, &t, &why)) << why;
    EXPECT_EQ(t.source, c.source);
    EXPECT_EQ(t.delay, 1024u);
    EXPECT_EQ(t.frames, c.frames);
  }
}

constexpr uint32_t kCut1 = 137742, kCut2 = 273865;  // off the 1024 grid and off whole ms

struct Encoder {
  const char* name;
  unsigned rate;
  std::vector<std::string> args;  // between the input and the output
  bool sbr = false;               // lengths stated at half the output rate
  bool play = false;              // also played in a row through the engine
};

void PrintTo(const Encoder& e, std::ostream* os) { *os << e.name; }

std::vector<std::string> EncodeCommand(const Encoder& e, const std::string& wav,
                                       const std::string& m4a) {
  std::vector<std::string> argv;
  if (e.args.front() == "ffmpeg") {
    argv = {"ffmpeg", "-loglevel", "error", "-y", "-i", wav};
    argv.insert(argv.end(), e.args.begin() + 1, e.args.end());
    argv.push_back(m4a);
  } else {
    argv = {"fdkaac", "-S"};
    argv.insert(argv.end(), e.args.begin() + 1, e.args.end());
    argv.insert(argv.end(), {"-o", m4a, wav});
  }
  return argv;
}

// The left channel of interleaved stereo.
std::vector<int> Left(const std::vector<int16_t>& pcm) {
  std::vector<int> left(pcm.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = pcm[2 * i];
  return left;
}

// The largest step between neighbouring frames in [begin, end).
int LargestStep(const std::vector<int>& x, size_t begin, size_t end) {
  int step = 0;
  for (size_t i = std::max<size_t>(begin, 1); i < end && i < x.size(); ++i)
    step = std::max(step, std::abs(x[i] - x[i - 1]));
  return step;
}

// The largest difference of `piece` from `source` (frames from `at` on) in
// the piece's frames [begin, end).
int LargestError(const std::vector<int>& piece, const std::vector<int>& source, size_t at,
                 size_t begin, size_t end) {
  int error = 0;
  for (size_t i = begin; i < end && i < piece.size() && at + i < source.size(); ++i)
    error = std::max(error, std::abs(piece[i] - source[at + i]));
  return error;
}

class SplitToneTest : public ::testing::TestWithParam<Encoder> {};

TEST_P(SplitToneTest, PiecesAreExactAndJoinWithoutAStep) {
  const Encoder& e = GetParam();
  TempDir dir;
  const std::string src = dir / "tone.wav";
  ASSERT_EQ(test::Run({"sox", "-n", "-r", std::to_string(e.rate), "-c", "2", "-b", "16", src,
                       "synth", "9.0", "sine", "440", "vol", "0.5"})
                .status,
            0);
  const std::vector<int> tone = Left(WavSamples(src));
  const uint32_t cuts[] = {0, kCut1, kCut2, static_cast<uint32_t>(tone.size())};
  std::vector<std::string> songs;
  std::vector<std::vector<int>> pieces;
  std::vector<int> joined;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const uint32_t length = cuts[k + 1] - cuts[k];
    const std::string part = dir / ("part" + std::to_string(k) + ".wav");
    ASSERT_EQ(test::Run({"sox", src, part, "trim", std::to_string(cuts[k]) + "s",
                         std::to_string(length) + "s"})
                  .status,
              0);
    songs.push_back(dir / ("song" + std::to_string(k) + ".m4a"));
    ASSERT_EQ(test::Run(EncodeCommand(e, part, songs.back())).status, 0);
    StreamFormat f;
    ASSERT_EQ(ProbeSong(songs.back(), &f), 0);
    // At half the output rate an odd length cannot be stated: one frame more.
    const uint64_t expected = e.sbr ? length + length % 2 : length;
    EXPECT_EQ(f.frames, expected);
    if (e.args.front() == "ffmpeg") {
      EXPECT_EQ(f.trimSource, S::kEditListMediaEnd);
      EXPECT_NE(test::Run({ToolPath(), "probe", songs.back()})
                    .out.find("lengthFrom=edit list, to the media's end (mdhd)\n"),
                std::string::npos);
    }
    CommandResult r = test::Run({ToolPath(), "export", songs.back()});
    ASSERT_EQ(r.status, 0) << r.err;
    pieces.push_back(Left(WavSamples(dir / ("song" + std::to_string(k) + ".wav"))));
    EXPECT_EQ(pieces.back().size(), expected);
    pieces.back().resize(length);  // the extra frame of an odd HE-AAC piece
    joined.insert(joined.end(), pieces.back().begin(), pieces.back().end());
  }
  ASSERT_EQ(joined.size(), tone.size());
  // Each join: the step there is at most the tone's own largest step plus
  // the codec's error on either side of it (each piece against its own
  // part, from its own start).
  const int toneStep = LargestStep(tone, 0, tone.size());
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    constexpr size_t kNear = 64;
    const std::vector<int>& before = pieces[k - 1];
    const int error =
        std::max(LargestError(before, tone, cuts[k - 1], before.size() - kNear, before.size()),
                 LargestError(pieces[k], tone, cuts[k], 0, kNear));
    const int step = LargestStep(joined, cuts[k] - kNear, cuts[k] + kNear);
    EXPECT_LE(step, toneStep + 2 * error) << "tone " << toneStep << ", codec error " << error;
  }
  if (!e.play) return;
  // Through the engine's hand-over, the device receives the joined pieces.
  const std::string raw = dir / "out.raw";
  CommandResult r = test::Run({"env", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw,
                               ToolPath(), "play", songs[0], songs[1], songs[2]});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes = ReadFile(raw);
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  std::vector<int> played = Left(out);
  size_t start = 0;  // the device's silence before the song
  while (start < played.size() && played[start] == 0) ++start;
  if (start > 0 && joined[0] == 0) --start;
  size_t end = played.size();
  while (end > start && played[end - 1] == 0) --end;
  EXPECT_NEAR(static_cast<double>(end - start), static_cast<double>(joined.size()), 1.0);
  played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(start));
  played.resize(joined.size());
  EXPECT_LE(LargestError(played, joined, 0, 0, joined.size()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, SplitToneTest,
    ::testing::Values(
        Encoder{.name = "ffmpeg_128k_44k",
                .rate = 44100,
                .args = {"ffmpeg", "-c:a", "aac", "-b:a", "128k"},
                .play = true},
        Encoder{.name = "ffmpeg_256k_44k",
                .rate = 44100,
                .args = {"ffmpeg", "-c:a", "aac", "-b:a", "256k"}},
        Encoder{.name = "ffmpeg_128k_48k",
                .rate = 48000,
                .args = {"ffmpeg", "-c:a", "aac", "-b:a", "128k"},
                .play = true},
        Encoder{.name = "ffmpeg_256k_48k",
                .rate = 48000,
                .args = {"ffmpeg", "-c:a", "aac", "-b:a", "256k"}},
        Encoder{.name = "fdkaac_lc", .rate = 44100, .args = {"fdkaac", "-p", "2", "-b", "128"}},
        Encoder{.name = "fdkaac_he",
                .rate = 44100,
                .args = {"fdkaac", "-p", "5", "-b", "64"},
                .sbr = true},
        Encoder{.name = "fdkaac_he_v2",
                .rate = 48000,
                .args = {"fdkaac", "-p", "29", "-b", "32"},
                .sbr = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo::test
