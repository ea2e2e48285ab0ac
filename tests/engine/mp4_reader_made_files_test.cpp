// Fragmented files made by ffmpeg and a file with 64-bit chunk offsets
// beyond 4 GiB: their sample tables equal ffprobe's packets, and they
// decode to the same sound as the plain file they were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

#include "engine/song_file.h"
#include "packet_check.h"
#include "support/box_builder.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TestData;

// Every access unit decoded, whatever the file says of its real length:
// what the reader's tables deliver (a rewritten file may lose the length's
// metadata and still carry the same units).
std::vector<int16_t> Decoded(const std::string& path, uint32_t* units = nullptr) {
  SongFile song;
  AacDecoder decoder;
  StreamFormat f;
  if (song.Open(path) != 0 || song.SelectTrack(decoder, &f) != 0) return {};
  std::vector<int16_t> all;
  std::vector<uint8_t> unit(f.maxSampleSize);
  std::vector<int16_t> pcm(AacDecoder::kOutputSamples);
  for (uint32_t n = 0; n < f.sampleCount; ++n) {
    uint32_t size = song.reader()->ReadSample(f.track, n, unit.data(), f.maxSampleSize);
    if (decoder.Fill(unit.data(), size) != 0) continue;
    uint32_t bytes = decoder.Decode(pcm.data());
    all.insert(all.end(), pcm.data(), pcm.data() + bytes / 2);
  }
  if (units) *units = f.sampleCount;
  return all;
}

struct Fragmenting {
  const char* movflags;
  bool indexHoldsSamples;  // the moov's own tables hold the first fragment
};

// A case prints as its flags (the test list shows it beside the test).
void PrintTo(const Fragmenting& c, std::ostream* out) { *out << c.movflags; }

class FragmentedFileTest : public ::testing::TestWithParam<Fragmenting> {};

TEST_P(FragmentedFileTest, PlaysLikeThePlainFile) {
  test::TempDir dir;
  std::string source = TestData("he2-stereo.m4a");
  std::string path = dir / "fragmented.m4a";
  // Audio-only fragments are cut by duration (every unit is a key frame).
  auto made = test::Run({"ffmpeg", "-v", "error", "-i", source, "-c", "copy", "-movflags",
                         GetParam().movflags, "-frag_duration", "1000000", path});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_NE(test::ReadFile(path).find("moof"), std::string::npos);
  {
    SongFile song;
    ASSERT_EQ(song.Open(path), 0);
    EXPECT_EQ(song.reader()->Track(song.AudioTrack())->tableSamples > 0,
              GetParam().indexHoldsSamples);
  }
  std::string difference;
  EXPECT_EQ(test::TableDifferences(path, &difference), 0) << difference;
  uint32_t units = 0, sourceUnits = 0;
  auto pcm = Decoded(path, &units);
  auto reference = Decoded(source, &sourceUnits);
  EXPECT_EQ(units, sourceUnits);
  EXPECT_FALSE(pcm.empty());
  EXPECT_TRUE(pcm == reference);
}

INSTANTIATE_TEST_SUITE_P(
    Movflags, FragmentedFileTest,
    ::testing::Values(Fragmenting{"frag_keyframe+empty_moov", false},
                      Fragmenting{"+frag_keyframe", true}, Fragmenting{"+frag_every_frame", true},
                      Fragmenting{"frag_every_frame+empty_moov", false},
                      Fragmenting{"frag_keyframe+empty_moov+default_base_moof", false},
                      Fragmenting{"frag_every_frame+empty_moov+separate_moof", false}),
    [](const auto& info) {
      std::string name = info.param.movflags;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A complete index with co64 chunk offsets, built box by box, whose media
// data lies past 5 GiB in a sparse file.
TEST(Co64File, SamplesBeyondFourGigabytes) {
  using namespace lumo::test;
  std::string source = TestData("lc-stereo.m4a");
  SongFile song;
  ASSERT_EQ(song.Open(source), 0);
  Mp4AudioReader* reader = song.reader();
  std::vector<uint8_t> config;
  int track = song.AudioTrack(&config);
  ASSERT_GE(track, 0);
  uint32_t count = reader->SampleCount(track);
  std::vector<uint32_t> sizes;
  std::string media;
  std::vector<uint8_t> unit(reader->MaxSampleSize(track));
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t size = reader->ReadSample(track, n, unit.data(), static_cast<uint32_t>(unit.size()));
    sizes.push_back(size);
    media.append(unit.begin(), unit.begin() + size);
  }
  const uint64_t mediaStart = (uint64_t{5} << 30) + 3;
  std::vector<uint64_t> chunks;
  uint64_t at = mediaStart;
  for (uint32_t n = 0; n < count; ++n) {
    if (n % 10 == 0) chunks.push_back(at);
    at += sizes[n];
  }
  std::string stbl = Stsd(Mp4a(Esds(std::string(config.begin(), config.end()), 128000))) +
                     Stts({{count, 1024}}) + Stsc({{1, 10}}) + StszTable(sizes) + Co64(chunks);
  std::string mvhd = Box("mvhd", FullBoxBody({0, 0, 1000, 0, 0x00010000}) + Be16(0x0100) +
                                     std::string(10 + 36 + 24, '\0') + Be32(2));
  std::string mdhd = Box("mdhd", FullBoxBody({0, 0, 44100, count * 1024}) + Be32(0));
  std::string hdlr = Box("hdlr", FullBoxBody({0}) + "soun" + std::string(13, '\0'));
  std::string moov =
      Moov(mvhd + Box("trak", Tkhd(1) + Box("mdia", mdhd + hdlr + Box("minf", Box("stbl", stbl)))));
  std::string head = Box("ftyp", "M4A " + Be32(0) + "M4A isom") + moov;
  uint64_t mdatSize = mediaStart + media.size() - head.size();
  head += Be32(1) + "mdat" + Be64(mdatSize);

  test::TempDir dir;
  std::string path = dir / "far.m4a";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.seekp(static_cast<std::streamoff>(mediaStart));
    out.write(media.data(), static_cast<std::streamsize>(media.size()));
    ASSERT_TRUE(out.good());
  }
  std::string difference;
  EXPECT_EQ(test::TableDifferences(path, &difference), 0) << difference;
  EXPECT_EQ(test::FfprobePackets(path).size(), count);
  EXPECT_TRUE(Decoded(path) == Decoded(source));
}

// A damaged index that claims billions of equal units over a media box of
// a few kilobytes: the probe finds the units that are there at once
// (it used to walk back over every claimed unit, for hours).
TEST(ClaimedUnitsFile, BillionsOfUnitsOverAFewKilobytes) {
  using namespace lumo::test;
  // Every unit is the second one of a real song.
  SongFile song;
  ASSERT_EQ(song.Open(TestData("lc-stereo.m4a")), 0);
  std::vector<uint8_t> configBytes;
  int track = song.AudioTrack(&configBytes);
  ASSERT_GE(track, 0);
  const std::string config(configBytes.begin(), configBytes.end());
  std::string unit(song.reader()->MaxSampleSize(track), '\0');
  unit.resize(song.reader()->ReadSample(track, 1, reinterpret_cast<uint8_t*>(unit.data()),
                                        static_cast<uint32_t>(unit.size())));
  const uint32_t claimed = 0xF0000000u, unitSize = static_cast<uint32_t>(unit.size());
  std::string mvhd = Box("mvhd", FullBoxBody({0, 0, 1000, 0, 0x00010000}) + Be16(0x0100) +
                                     std::string(10 + 36 + 24, '\0') + Be32(2));
  std::string mdhd = Box("mdhd", FullBoxBody({0, 0, 44100, 0}) + Be32(0));
  std::string hdlr = Box("hdlr", FullBoxBody({0}) + "soun" + std::string(13, '\0'));
  // Many sample-to-chunk runs make each unit's place cost a walk over them.
  std::vector<std::pair<uint32_t, uint32_t>> runs(2000, {1, claimed});
  std::string head;
  for (uint32_t mediaStart = 0;;) {
    std::string stbl = Stsd(Mp4a(Esds(config, 128000))) + Stts({{claimed, 1024}}) +
                       Stsc(runs) + StszConstant(unitSize, claimed) + Stco({mediaStart});
    std::string moov =
        Moov(mvhd + Box("trak", Tkhd(1) + Box("mdia", mdhd + hdlr + Box("minf", Box("stbl", stbl)))));
    head = Box("ftyp", "M4A " + Be32(0) + "M4A isom") + moov;
    if (mediaStart == head.size() + 8) break;
    mediaStart = static_cast<uint32_t>(head.size() + 8);
  }
  const uint32_t whole = 40;  // units whose bytes are all there
  std::string media;
  for (uint32_t n = 0; n < whole; ++n) media += unit;
  head += Box("mdat", media + unit.substr(0, unitSize / 2));
  test::TempDir dir;
  std::string path = dir / "claims.m4a";
  test::WriteFile(path, head);
  StreamFormat format;
  std::string why;
  ASSERT_EQ(ProbeSong(path, &format, &why), 0) << why;
  EXPECT_EQ(format.sampleCount, whole);
}

// A real song whose first time-to-sample run claims 0xFFFFFFFF units of
// 0xFFFFFFFF ticks: the probe and lumo-tool's unit list keep the units the
// size table lists.
TEST(ClaimedUnitsFile, AHugeTimeToSampleRunKeepsTheListedUnits) {
  const std::string source = TestData("lc-stereo.m4a");
  StreamFormat expected;
  ASSERT_EQ(ProbeSong(source, &expected), 0);
  std::string bytes = test::ReadFile(source);
  size_t stts = bytes.find("stts");
  ASSERT_NE(stts, std::string::npos);
  bytes.replace(stts + 12, 8, std::string(8, '\xFF'));  // the first run's count and delta
  test::TempDir dir;
  std::string path = dir / "huge-run.m4a";
  test::WriteFile(path, bytes);
  StreamFormat format;
  ASSERT_EQ(ProbeSong(path, &format), 0);
  EXPECT_EQ(format.sampleCount, expected.sampleCount);
  auto samples = test::Run({test::ToolPath(), "samples", path});
  ASSERT_EQ(samples.status, 0) << samples.err;
  EXPECT_EQ(std::count(samples.out.begin(), samples.out.end(), '\n'), expected.sampleCount);
}

}  // namespace
}  // namespace lumo
