// The reader and decoder on real files made by fdkaac and ffmpeg, checked
// against ffprobe and ffmpeg's own decoder.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "engine/aac_decoder.h"
#include "engine/song_file.h"
#include "packet_check.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TestData;

// Only file names are needed here, because the expected values come from ffprobe at run time. A
// file added here gets the table comparison alone; decoding is covered by the separate FormatCase
// list, which also holds lc-stereo-22k.m4a.
const char* const kFiles[] = {"lc-stereo.m4a", "he1-stereo.m4a", "he2-stereo.m4a", "lc-mono.m4a",
                              "ff-tail.m4a", "ff-fast.m4a"};

class SampleTableTest : public ::testing::TestWithParam<const char*> {};

// Passes when the helper counts zero differences; its text is printed only on a mismatch.
TEST_P(SampleTableTest, EqualsFfprobePackets) {
  std::string path = TestData(GetParam());
  // Stops early when ffprobe yields no packets, so a failed ffprobe run is not mistaken for a
  // matching table.
  ASSERT_FALSE(test::FfprobePackets(path).empty());
  std::string difference;
  EXPECT_EQ(test::TableDifferences(path, &difference), 0) << difference;
}

INSTANTIATE_TEST_SUITE_P(Files, SampleTableTest, ::testing::ValuesIn(kFiles));

struct FormatCase {
  const char* file;
  uint8_t sbr;
  unsigned sampleRate;
  uint8_t channels;
  // Upper limit for one decoded unit in bytes: frames x channels x 2. An SBR stereo unit gives
  // 2048 x 2 x 2 = 8192, an LC stereo one 1024 x 2 x 2 = 4096, and LC mono 2048.
  uint32_t frameBytes;
  double minSnr;  // dB against ffmpeg's decoder after alignment (measured 79-87)
};

// A case prints as its file (the test list shows it beside the test).
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.file; }

class DecoderTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecoderTest, ReportsTheFormatAndDecodesLikeFfmpeg) {
  const FormatCase& c = GetParam();
  std::string path = TestData(c.file);
  StreamFormat f;
  std::vector<int16_t> all;
  uint32_t frames = 0;
  ASSERT_EQ(DecodeSong(path, &f, [&](const int16_t* pcm, uint32_t bytes) {
              // An upper bound rather than an equality, since trimming the delay and padding can
              // leave a shorter piece.
              EXPECT_LE(bytes, c.frameBytes) << "frame " << frames;
              ++frames;
              // The callback gets a byte count, while the pointer steps over 16-bit samples, hence
              // the division by two.
              all.insert(all.end(), pcm, pcm + bytes / 2);
            }),
            0);
  EXPECT_EQ(f.sbr, c.sbr);
  EXPECT_EQ(f.sampleRate, c.sampleRate);
  EXPECT_EQ(f.channels, c.channels);
  // Exactly the song's real frames (the encoder delay and padding cut).
  EXPECT_EQ(all.size(), f.frames * f.channels);
  auto reference = test::FfmpegDecode(path);
  ASSERT_FALSE(reference.empty());
  int shift = 0;
  // The shift is only shown on failure, never checked, so this test accepts an offset between the
  // two decoders. Exact length is covered by the size check above.
  double snr = test::BestAlignedSnr(reference, all, c.channels, 8192, &shift);
  EXPECT_GT(snr, c.minSnr) << "shift " << shift;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecoderTest,
    ::testing::Values(FormatCase{"he2-stereo.m4a", 1, 44100, 2, 8192, 60},
                      FormatCase{"he1-stereo.m4a", 1, 44100, 2, 8192, 60},
                      FormatCase{"lc-stereo.m4a", 0, 44100, 2, 4096, 70},
                      FormatCase{"lc-mono.m4a", 0, 44100, 1, 2048, 70},
                      // ffmpeg's AAC-LC signals "no SBR" with an extension type of SBR.
                      FormatCase{"ff-tail.m4a", 0, 44100, 2, 4096, 60},
                      FormatCase{"lc-stereo-22k.m4a", 0, 22050, 2, 4096, 70}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so
      // "he2-stereo.m4a" becomes "he2_stereo_m4a". The results must also stay distinct within the
      // list.
      std::string name = info.param.file;
      // The cast matters because isalnum is undefined for negative char values.
      for (char& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(DecoderAdapter, CloseIsHarmlessAndRefusalsAreClear) {
  // A decoder that was never set up must survive repeated Close calls and refuse input with a
  // nonzero result.
  AacDecoder never;
  never.Close();
  never.Close();
  EXPECT_EQ(never.Fill(reinterpret_cast<const uint8_t*>("x"), 1), 1);

  StreamFormat f;
  // An arbitrary marker value: the same f goes through each failing probe below, and the last
  // check expects it unchanged.
  f.sampleRate = 1234;
  test::TempDir dir;
  test::WriteFile(dir / "text.m4a", "not a song at all");
  EXPECT_EQ(ProbeSong(dir / "text.m4a", &f), -1);
  EXPECT_EQ(ProbeSong(dir / "missing.m4a", &f), -1);
  EXPECT_EQ(ProbeSong(dir.path(), &f), -1);  // a folder
  // A real song whose sample size table is replaced by one constant size of
  // 4 GB: refused, not allocated.
  std::string song = test::ReadFile(TestData("he2-stereo.m4a"));
  size_t stsz = song.find("stsz");
  ASSERT_NE(stsz, std::string::npos);
  song.replace(stsz + 8, 4, "\xFF\xFF\xFF\x00");
  test::WriteFile(dir / "huge.m4a", song);
  EXPECT_EQ(ProbeSong(dir / "huge.m4a", &f), -1);
  EXPECT_EQ(f.sampleRate, 1234u);            // untouched on failure
}

TEST(LumoTool, ProbeSamplesAndDecode) {
  std::string song = TestData("he2-stereo.m4a");
  auto probe = test::Run({test::ToolPath(), "probe", song});
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.out.find("sbr=1\n"), std::string::npos);
  EXPECT_NE(probe.out.find("sampleRate=44100\n"), std::string::npos);
  EXPECT_NE(probe.out.find("channels=2\n"), std::string::npos);

  auto samples = test::Run({test::ToolPath(), "samples", song});
  ASSERT_EQ(samples.status, 0);
  SongFile file;
  ASSERT_EQ(file.Open(song), 0);
  std::ostringstream first;
  // Builds the expected first line as index, offset and size. The newline belongs to the compared
  // prefix, so a size of 12 cannot match a printed 123.
  first << "0 " << file.reader()->SampleOffset(0, 0) << " " << file.reader()->SampleSize(0, 0) << "\n";
  EXPECT_EQ(samples.out.substr(0, first.str().size()), first.str());

  test::TempDir dir;
  auto decode = test::Run({test::ToolPath(), "decode", song, dir / "out.wav"});
  ASSERT_EQ(decode.status, 0) << decode.err;
  std::string wav = test::ReadFile(dir / "out.wav");
  uint32_t units = file.reader()->SampleCount(0);
  StreamFormat f;
  ASSERT_EQ(ProbeSong(song, &f), 0);
  EXPECT_GT(units, 0u);
  // The file holds 46 bytes besides the samples, and each frame takes 4 (two channels of 16 bits),
  // so 1000 frames make 4046 bytes. The trimmed frame count is used, not units times unit length.
  EXPECT_EQ(wav.size(), 46u + f.frames * 4);
  auto ffprobe = test::Run({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels",
                            "-of", "csv=p=0", dir / "out.wav"});
  EXPECT_EQ(ffprobe.out, "44100,2\n");

  auto bad = test::Run({test::ToolPath(), "probe", dir / "missing.m4a"});
  EXPECT_NE(bad.status, 0);
  // The error output has to name the file that could not be opened.
  EXPECT_NE(bad.err.find("missing.m4a"), std::string::npos);
}

}  // namespace
}  // namespace lumo
