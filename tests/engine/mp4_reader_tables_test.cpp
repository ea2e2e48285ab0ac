// The reader's sample tables on small box trees built in memory.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/memory_stream.h"
#include "engine/mp4_audio_reader.h"
#include "support/box_builder.h"

namespace lumo {
namespace {

using namespace lumo::test;

struct Opened {
  explicit Opened(std::string b) : bytes(std::move(b)), stream(bytes) {
    reader = Mp4AudioReader::Open(stream.Callbacks());
  }
  std::string bytes;
  MemoryStream stream;
  std::unique_ptr<Mp4AudioReader> reader;
};

const std::string kConfig = "\x12\x10";  // AAC-LC, 44.1 kHz, stereo

std::string StandardStbl(const std::string& tables) {
  return Stsd(Mp4a(Esds(kConfig, 96000))) + tables;
}

// Sample n lies in chunk 1 + n / k at that chunk's offset plus the sizes
// before it in the chunk.
TEST(Mp4ReaderTables, OneRunOfChunks) {
  std::vector<uint32_t> sizes = {10, 11, 12, 13, 14, 15, 16};
  Opened f(Moov(Trak(StandardStbl(Stts({{7, 1024}}) + StszTable(sizes) + Stsc({{1, 3}}) +
                                  Stco({1000, 2000, 3000})))));
  ASSERT_EQ(f.reader->TrackCount(), 1);
  EXPECT_EQ(f.reader->SampleCount(0), 7u);
  EXPECT_EQ(f.reader->MaxSampleSize(0), 16u);
  EXPECT_EQ(f.reader->AverageBitrate(0), 96000u);
  std::vector<uint8_t> config;
  EXPECT_EQ(f.reader->DecoderConfig(0, &config), 0);
  EXPECT_EQ(std::string(config.begin(), config.end()), kConfig);
  const uint64_t expected[] = {1000, 1010, 1021, 2000, 2013, 2027, 3000};
  for (uint32_t n = 0; n < 7; ++n) {
    EXPECT_EQ(f.reader->SampleOffset(0, n), expected[n]) << n;
    EXPECT_EQ(f.reader->SampleSize(0, n), sizes[n]) << n;
  }
}

TEST(Mp4ReaderTables, ChunkLookupTable) {
  // stsc runs (1,10),(3,5); every sample 4 bytes; chunk c at c x 1000.
  std::vector<uint32_t> offsets = {1000, 2000, 3000, 4000};
  auto tables = [&](const std::string& stco) {
    return Moov(Trak(StandardStbl(Stts({{30, 1024}}) + StszConstant(4, 30) +
                                  Stsc({{1, 10}, {3, 5}}) + stco)));
  };
  struct Case {
    const char* what;
    std::string file;
    uint32_t sample;
    uint64_t offset;
  } cases[] = {
      {"first chunk", tables(Stco(offsets)), 0, 1000},
      {"end of chunk 1", tables(Stco(offsets)), 9, 1036},
      {"chunk 2", tables(Stco(offsets)), 10, 2000},
      {"end of chunk 2", tables(Stco(offsets)), 19, 2036},
      {"chunk 3", tables(Stco(offsets)), 20, 3000},
      {"end of chunk 3", tables(Stco(offsets)), 24, 3016},
      {"chunk 4", tables(Stco(offsets)), 25, 4000},
      {"last sample", tables(Stco(offsets)), 29, 4016},
      {"chunk beyond stco reads at the last offset", tables(Stco({1000, 2000})), 25, 2000},
      {"no stco reads at offset 8", tables(""), 20, 8},
      {"no stco, later in the chunk", tables(""), 22, 16},
  };
  for (const auto& c : cases) {
    Opened f(c.file);
    EXPECT_EQ(f.reader->SampleOffset(0, c.sample), c.offset) << c.what;
  }
}

TEST(Mp4ReaderTables, StructureRules) {
  std::string track = Trak(StandardStbl(Stts({{5, 1024}}) + StszConstant(7, 5) + Stsc({{1, 5}}) +
                                        Stco({100})));
  // A second stts is ignored; a second esds replaces the first configuration.
  std::string twice = Trak(Stsd(Mp4a(Esds("\x11\x11", 1))) + Stts({{5, 1024}}) +
                           Stts({{9, 1024}}) + Stsd(Mp4a(Esds("\x13\x90", 2))) +
                           StszConstant(7, 5));
  struct Case {
    const char* what;
    std::string file;
    int tracks;
    uint32_t samples;  // of track 0
  } cases[] = {
      {"plain", Moov(track), 1, 5},
      {"size-0 atom ends its level", Moov(track + Be32(0) + "free" + track), 1, 5},
      {"size-0 atom at the top ends the walk", Be32(0) + "free" + Moov(track), 0, 0},
      {"64-bit sizes are walked and skipped",
       LargeBox("free", std::string(20, 'x')) + LargeBox("moov", track + track), 2, 5},
      {"second stts ignored", Moov(twice), 1, 5},
      {"tables before the first trak have no owner",
       Moov(Box("stbl", Stts({{99, 1}})) + track), 1, 5},
      {"not an MP4", std::string("plain text, no boxes at all"), 0, 0},
      {"empty", "", 0, 0},
  };
  for (const auto& c : cases) {
    Opened f(c.file);
    ASSERT_TRUE(f.reader) << c.what;
    EXPECT_EQ(f.reader->TrackCount(), c.tracks) << c.what;
    if (c.tracks > 0) {
      EXPECT_EQ(f.reader->SampleCount(0), c.samples) << c.what;
    }
  }
  Opened f(Moov(twice));
  std::vector<uint8_t> config;
  f.reader->DecoderConfig(0, &config);
  EXPECT_EQ(std::string(config.begin(), config.end()), "\x13\x90");
  EXPECT_EQ(f.reader->AverageBitrate(0), 2u);
}

TEST(Mp4ReaderTables, QueriesOutsideTheTables) {
  Opened f(Moov(Trak(StandardStbl(Stts({{4, 1024}}) + StszConstant(7, 4) + Stco({100})))));
  std::vector<uint8_t> config = {1, 2, 3};
  EXPECT_EQ(f.reader->DecoderConfig(f.reader->TrackCount(), &config), 1);
  EXPECT_TRUE(config.empty());
  EXPECT_EQ(f.reader->SampleCount(5), 0u);
  // One constant sample size: reported as the maximum, so the track plays.
  EXPECT_EQ(f.reader->MaxSampleSize(0), 7u);

  // More samples in stts than the size table lists: the missing ones are
  // empty, and the maximum looks only at the table.
  Opened g(Moov(Trak(StandardStbl(Stts({{6, 1024}}) + StszTable({5, 9}) + Stco({100})))));
  EXPECT_EQ(g.reader->MaxSampleSize(0), 9u);
  EXPECT_EQ(g.reader->SampleSize(0, 4), 0u);
  uint8_t buffer[16];
  EXPECT_EQ(g.reader->ReadSample(0, 4, buffer, sizeof buffer), 0u);
}

TEST(Mp4ReaderTables, ReadSampleReadsTheBytesAndZeroFillsPastTheEnd) {
  // The index first, then the media data with samples of 4, 6, 2 and 8 bytes.
  auto moov = [](uint32_t mdatStart) {
    return Moov(Trak(StandardStbl(Stts({{4, 1024}}) + StszTable({4, 6, 2, 8}) + Stsc({{1, 4}}) +
                                  Stco({mdatStart + 8}))));
  };
  uint32_t mdatStart = static_cast<uint32_t>(moov(0).size());
  std::string file = moov(mdatStart) + Box("mdat", "AAAABBBBBBCCDDDDDDDD");
  Opened f(file);
  uint8_t buffer[8];
  ASSERT_EQ(f.reader->ReadSample(0, 1, buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, buffer + 6), "BBBBBB");
  EXPECT_EQ(f.reader->ReadSample(0, 3, buffer, 4), 0u);  // larger than the buffer

  // The same file cut in the middle of the last sample.
  Opened cut(file.substr(0, file.size() - 5));
  ASSERT_EQ(cut.reader->TrackCount(), 1);
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(cut.reader->ReadSample(0, 3, buffer, sizeof buffer), 8u);
  EXPECT_EQ(std::string(buffer, buffer + 8), std::string("DDD") + std::string(5, '\0'));
}

TEST(Mp4ReaderTables, MalformedCountsNeverOutgrowTheAtom) {
  // Entry counts of four billion in atoms of a few bytes.
  std::string huge = Box("stts", FullBoxBody({0xFFFFFFFF, 5, 1024})) +
                     Box("stsz", FullBoxBody({0, 0xFFFFFFFF, 10, 20})) +
                     Box("stsc", FullBoxBody({0xFFFFFFFF, 1, 2, 1})) +
                     Box("stco", FullBoxBody({0xFFFFFFFF, 64}));
  Opened f(Moov(Trak(StandardStbl(huge))));
  ASSERT_EQ(f.reader->TrackCount(), 1);
  // One run of 5 in the time table, but the size table lists 2 units and
  // the one chunk holds 2: the 2 units that are there.
  EXPECT_EQ(f.reader->SampleCount(0), 2u);
  EXPECT_EQ(f.reader->MaxSampleSize(0), 20u);
  EXPECT_EQ(f.reader->SampleOffset(0, 1), 74u);
  // Child sizes that do not add up, sizes below a header, negative sizes.
  for (uint32_t bad : {1u, 4u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
    Opened g(Moov(Be32(bad) + "trak" + std::string(64, '\0')));
    ASSERT_TRUE(g.reader);
  }
  // The track table keeps 1024 tracks; later ones are dropped.
  std::string many;
  for (int i = 0; i < 1030; ++i) many += Box("trak", "");
  Opened h(Moov(many));
  EXPECT_EQ(h.reader->TrackCount(), Mp4AudioReader::kMaxTracks);
}

// Counts of two billion over a few bytes: the time-to-sample count is
// taken only as far as the size table, the chunks and the bytes go.
TEST(Mp4ReaderTables, HugeCountsAreBoundedByTheOtherTables) {
  const std::vector<uint32_t> sizes(89, 4);
  struct Case {
    const char* name;
    std::string stbl;
    uint32_t samples;  // 0: as many 4-byte units as the file's bytes hold
  } cases[] = {
      {.name = "SttsCountAndDelta",
       .stbl = Stts({{0xFFFFFFFF, 0xFFFFFFFF}}) + StszTable(sizes) + Stsc({{1, 89}}) + Stco({64}),
       .samples = 89},
      {.name = "ConstantSizeOverTwoChunks",
       .stbl = Stts({{0x80000000, 1024}}) + StszConstant(4, 0x80000000) + Stsc({{1, 10}}) +
               Stco({64, 104}),
       .samples = 20},
      {.name = "ConstantSizeInOneHugeChunk",
       .stbl = Stts({{0x80000000, 1024}}) + StszConstant(4, 0x80000000) + Stsc({{1, 0xFFFFFFFF}}) +
               Stco({64}),
       .samples = 0},
      {.name = "FewerTimesThanSizes",
       .stbl = Stts({{5, 1024}}) + StszConstant(4, 0x80000000) + Stsc({{1, 10}}) + Stco({64}),
       .samples = 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = Moov(Trak(StandardStbl(c.stbl))) + Box("mdat", std::string(400, 'a'));
    Opened f(file);
    ASSERT_EQ(f.reader->TrackCount(), 1);
    EXPECT_EQ(f.reader->SampleCount(0), c.samples != 0 ? c.samples : file.size() / 4);
  }
}

}  // namespace
}  // namespace lumo
