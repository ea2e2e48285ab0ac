// Exact song lengths (edit list, iTunSMPB) and the gapless hand-over: a
// tone and a sweep cut into three songs at points off the 1024-frame grid,
// encoded by ffmpeg (AAC-LC, edit list) and fdkaac (HE-AAC, iTunSMPB),
// exported and played in a row through SDL's disk driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

TEST(SongTrimTest, EditListThenItunSmpbThenUnitZero) {
  using S = SongTrim::Source;
  const std::string smpb = " 00000000 00000800 00000334 00000000000204CC 00000000";
  struct Case {
    const char* what;
    bool hasEditList;
    std::vector<EditListEntry> edits;
    std::string smpb;
    bool sbr;
    uint64_t decoded;
    bool ok;
    S source;
    uint64_t delay, frames;
  } cases[] = {
      {.what = "nothing declared: unit 0 dropped",
       .hasEditList = false,
       .edits = {},
       .smpb = "",
       .sbr = false,
       .decoded = 135168,
       .ok = true,
       .source = S::kNone,
       .delay = 1024,
       .frames = 134144},
      {.what = "edit list in ms",
       .hasEditList = true,
       .edits = {{3000, 1024}},
       .smpb = "",
       .sbr = false,
       .decoded = 134144,
       .ok = true,
       .source = S::kEditList,
       .delay = 1024,
       .frames = 132300},
      {.what = "empty edit first, two contiguous",
       .hasEditList = true,
       .edits = {{500, -1}, {1000, 1024}, {2000, 45124}},
       .smpb = "",
       .sbr = false,
       .decoded = 134144,
       .ok = true,
       .source = S::kEditList,
       .delay = 1024,
       .frames = 132300},
      {.what = "a later edit elsewhere is not played",
       .hasEditList = true,
       .edits = {{1000, 1024}, {1000, 9999}},
       .smpb = "",
       .sbr = false,
       .decoded = 134144,
       .ok = true,
       .source = S::kEditList,
       .delay = 1024,
       .frames = 44100},
      {.what = "only empty edits: the comment decides",
       .hasEditList = true,
       .edits = {{500, -1}},
       .smpb = smpb,
       .sbr = false,
       .decoded = 135168,
       .ok = true,
       .source = S::kItunSmpb,
       .delay = 2048,
       .frames = 132300},
      {.what = "segment longer than the track",
       .hasEditList = true,
       .edits = {{9000, 1024}},
       .smpb = "",
       .sbr = false,
       .decoded = 134144,
       .ok = true,
       .source = S::kEditList,
       .delay = 1024,
       .frames = 133120},
      {.what = "duration 0: the rest of the track",
       .hasEditList = true,
       .edits = {{0, 2048}},
       .smpb = "",
       .sbr = false,
       .decoded = 134144,
       .ok = true,
       .source = S::kEditList,
       .delay = 2048,
       .frames = 132096},
      {.what = "edit list wins over the comment",
       .hasEditList = true,
       .edits = {{3000, 1024}},
       .smpb = smpb,
       .sbr = false,
       .decoded = 135168,
       .ok = true,
       .source = S::kEditList,
       .delay = 1024,
       .frames = 132300},
      {.what = "comment at the core rate with SBR",
       .hasEditList = false,
       .edits = {},
       .smpb = " 00000000 00000800 0000059A 0000000000010266",
       .sbr = true,
       .decoded = 139264,
       .ok = true,
       .source = S::kItunSmpb,
       .delay = 4096,
       .frames = 132300},
      {.what = "malformed comment ignored",
       .hasEditList = false,
       .edits = {},
       .smpb = " 0000 zz",
       .sbr = false,
       .decoded = 135168,
       .ok = true,
       .source = S::kNone,
       .delay = 1024,
       .frames = 134144},
      {.what = "delay past the end refused",
       .hasEditList = true,
       .edits = {{3000, 200000}},
       .smpb = "",
       .sbr = false,
       .decoded = 134144,
       .ok = false,
       .source = S::kNone,
       .delay = 0,
       .frames = 0},
      {.what = "delay and padding longer than the song refused",
       .hasEditList = false,
       .edits = {},
       .smpb = " 00000000 00010000 00010000 0000000000000010",
       .sbr = false,
       .decoded = 131072,
       .ok = false,
       .source = S::kNone,
       .delay = 0,
       .frames = 0},
  };
  for (const Case& c : cases) {
    TrimInputs in;
    in.decodedFrames = c.decoded;
    in.outputRate = 44100;
    in.unitFrames = c.sbr ? 2048 : 1024;
    in.mediaTimescale = 44100;
    in.movieTimescale = 1000;
    in.hasEditList = c.hasEditList;
    in.edits = c.edits;
    in.smpb = c.smpb;
    in.sbr = c.sbr;
    SongTrim t;
    std::string why;
    ASSERT_EQ(ResolveSongTrim(in, &t, &why), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(t.source, c.source) << c.what;
    EXPECT_EQ(t.delay, c.delay) << c.what;
    EXPECT_EQ(t.frames, c.frames) << c.what;
  }
}

// Source: 6 s at 44.1 kHz stereo, cut at 1.74 s and 3.92 s: whole
// milliseconds, so an edit list in ms states them exactly, and even frame
// counts, so an iTunSMPB at HE-AAC's half rate does too; 76734 and 172872
// are off the 1024 grid.
constexpr int kCut[] = {0, 76734, 172872, 264600};

struct Encoding {
  const char* name;
  std::vector<std::string> (*command)(const std::string& wav, const std::string& m4a);
  int minSnr;  // dB against a decode of the uncut source
};

std::vector<std::string> Ffmpeg(const std::string& wav, const std::string& m4a) {
  return {"ffmpeg", "-loglevel", "error", "-y", "-i", wav, "-c:a", "aac", "-b:a", "192k", m4a};
}
std::vector<std::string> Fdkaac(const std::string& wav, const std::string& m4a) {
  return {"fdkaac", "-S", "-p", "5", "-b", "64", "-o", m4a, wav};
}

// A case prints as its name (the test list shows it beside the test).
void PrintTo(const Encoding& c, std::ostream* out) { *out << c.name; }

class GaplessTest : public ::testing::TestWithParam<Encoding> {
 protected:
  // Makes source.wav (a tone, or a sweep), its three parts, and the songs.
  void Make(const char* synth) {
    const std::string src = dir_ / "source.wav";
    ASSERT_EQ(test::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", src, "synth", "6.0",
                         "sine", synth, "vol", "0.5"})
                  .status,
              0);
    ASSERT_EQ(test::Run(GetParam().command(src, dir_ / "whole.m4a")).status, 0);
    for (int k = 0; k < 3; ++k) {
      const std::string part = dir_ / ("part" + std::to_string(k) + ".wav");
      ASSERT_EQ(test::Run({"sox", src, part, "trim", std::to_string(kCut[k]) + "s",
                           std::to_string(kCut[k + 1] - kCut[k]) + "s"})
                    .status,
                0);
      songs_.push_back(dir_ / ("song" + std::to_string(k) + ".m4a"));
      ASSERT_EQ(test::Run(GetParam().command(part, songs_.back())).status, 0);
    }
  }

  TempDir dir_;
  std::vector<std::string> songs_;
};

// Each song's real length is exactly its part's, and so is its WAV export.
TEST_P(GaplessTest, LengthsAndExportsAreExact) {
  Make("440");
  for (int k = 0; k < 3; ++k) {
    StreamFormat f;
    ASSERT_EQ(ProbeSong(songs_[k], &f), 0);
    EXPECT_NE(f.trimSource, SongTrim::Source::kNone) << songs_[k];
    EXPECT_EQ(f.frames, static_cast<uint64_t>(kCut[k + 1] - kCut[k])) << songs_[k];
    CommandResult probe = test::Run({ToolPath(), "probe", songs_[k]});
    EXPECT_NE(probe.out.find("frames=" + std::to_string(kCut[k + 1] - kCut[k])), std::string::npos)
        << probe.out;
    CommandResult r = test::Run({ToolPath(), "export", songs_[k]});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int16_t> pcm = WavSamples(dir_ / ("song" + std::to_string(k) + ".wav"));
    EXPECT_EQ(pcm.size(), 2u * (kCut[k + 1] - kCut[k])) << songs_[k];
  }
}

// Largest difference from the reference in [begin, end) frames: a hole, a
// repeated or a lost piece shows as an error of the signal's own size.
int LargestError(const std::vector<int16_t>& pcm, const std::vector<int16_t>& reference,
                 size_t begin, size_t end) {
  int largest = 0;
  for (size_t i = 2 * begin; i < 2 * end && i < pcm.size() && i < reference.size(); ++i)
    largest = std::max(largest, std::abs(pcm[i] - reference[i]));
  return largest;
}

// Longest run of frames whose samples are all within +/-4 in [begin, end).
size_t LongestQuiet(const std::vector<int16_t>& pcm, size_t begin, size_t end) {
  size_t longest = 0, run = 0;
  for (size_t f = begin; f < end && 2 * f + 1 < pcm.size(); ++f) {
    bool quiet = std::abs(pcm[2 * f]) <= 4 && std::abs(pcm[2 * f + 1]) <= 4;
    run = quiet ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The three songs played in a row reach the device as the uncut source
// would: no silence and no step at either join, the same samples up to the
// codec's error, and exactly as many frames as the three real lengths.
TEST_P(GaplessTest, ThreeSongsPlayAsOne) {
  for (const char* synth : {"440", "100-6000"}) {
    songs_.clear();
    Make(synth);
    std::vector<int16_t> whole;
    StreamFormat f;
    ASSERT_EQ(DecodeSong(dir_ / "whole.m4a", &f,
                         [&](const int16_t* pcm, uint32_t bytes) {
                           whole.insert(whole.end(), pcm, pcm + bytes / 2);
                         }),
              0);
    ASSERT_EQ(whole.size(), 2u * kCut[3]);

    // The disk driver at its own real-time pace: at full speed it would
    // read the looping buffer faster than any refill writes it.
    const std::string raw = dir_ / "out.raw";
    CommandResult r = test::Run({"env", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw,
                                 ToolPath(), "play", songs_[0], songs_[1], songs_[2]});
    ASSERT_EQ(r.status, 0) << r.err;
    // Two hand-overs and one end; the device was opened once.
    size_t changes = 0;
    for (size_t at = r.out.find("event SongChanged"); at != std::string::npos;
         at = r.out.find("event SongChanged", at + 1))
      ++changes;
    EXPECT_EQ(changes, 2u) << r.out << r.err;
    EXPECT_NE(r.out.find("event StreamClosed\nevent SongEnded\n"), std::string::npos) << r.out;

    std::string bytes = ReadFile(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    // The device may play silence before the first buffer starts.
    size_t start = 0;
    while (2 * start + 1 < out.size() && out[2 * start] == 0 && out[2 * start + 1] == 0) ++start;
    if (start > 0 && whole[0] == 0 && whole[1] == 0) --start;
    std::vector<int16_t> played(out.begin() + 2 * std::min(start, out.size() / 2), out.end());
    ASSERT_GE(played.size(), whole.size()) << synth;
    // Nothing but silence after the last real frame.
    size_t last = played.size() / 2;
    while (last > 0 && played[2 * last - 2] == 0 && played[2 * last - 1] == 0) --last;
    EXPECT_NEAR(static_cast<double>(last), kCut[3], 2.0) << synth;
    played.resize(whole.size());

    int shift = 99;
    const double snr = BestAlignedSnr(whole, played, 2, 4, &shift);
    EXPECT_EQ(shift, 0) << synth;
    EXPECT_GE(snr, GetParam().minSnr) << synth;
    // At each join: no silence (a sine passes zero for a frame at most),
    // and no error near the signal's size (16384).
    for (int k = 1; k <= 2; ++k) {
      EXPECT_LE(LongestQuiet(played, kCut[k] - 512, kCut[k] + 512), 1u) << synth << " join " << k;
      EXPECT_LE(LargestError(played, whole, kCut[k] - 512, kCut[k] + 512), 4096)
          << synth << " join " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, GaplessTest,
                         ::testing::Values(Encoding{"ffmpeg_lc_edit_list", Ffmpeg, 20},
                                           Encoding{"fdkaac_he_itunsmpb", Fdkaac, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo::test
