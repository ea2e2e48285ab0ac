// Fragmented files and 64-bit chunk offsets, on box trees built in memory:
// the samples of movie fragments join their track's table in order.
#include <gtest/gtest.h>

#include "engine/memory_stream.h"
#include "engine/mp4_audio_reader.h"
#include "support/box_builder.h"

namespace lumo {
namespace {

using namespace lumo::test;

const std::string kConfig = "\x12\x10";

std::string Stbl(const std::string& tables = "") {
  return Stsd(Mp4a(Esds(kConfig, 96000))) + tables;
}
// An empty index: the track's samples all come in fragments.
std::string EmptyMoov(const std::string& traks, const std::string& extends) {
  return Moov(traks + Box("mvex", extends));
}
std::string Moof(const std::string& trafs) {
  return Box("moof", Box("mfhd", FullBoxBody({1})) + trafs);
}
std::string Traf(const std::string& body) { return Box("traf", body); }

// The file's samples of track 0, read back as text.
std::vector<std::string> Samples(const std::string& file, int track = 0) {
  MemoryStream stream(file);
  auto reader = Mp4AudioReader::Open(stream.Callbacks());
  std::vector<std::string> out;
  if (!reader || track >= reader->TrackCount()) return out;
  uint32_t max = reader->MaxSampleSize(track);
  std::vector<uint8_t> buffer(max);
  for (uint32_t n = 0; n < reader->SampleCount(track); ++n) {
    uint32_t size = reader->ReadSample(track, n, buffer.data(), max);
    out.emplace_back(buffer.begin(), buffer.begin() + size);
  }
  return out;
}

using List = std::vector<std::string>;

TEST(Mp4ReaderFragments, SamplesJoinTheTrackInOrder) {
  const std::string trak = TrakWithId(1, Stbl(Stts({}) + StszTable({}) + Stsc({}) + Stco({})));
  const std::string moov = EmptyMoov(trak, Trex(1, 3));
  int32_t zero = 0;

  // Default base is the moof; data offsets point into the mdat after it.
  auto moofRelative = [&](const std::string& before) {
    // A moof whose one run's data follows it in an mdat.
    auto fragment = [&](const std::vector<uint32_t>& sizes, const std::string& data) {
      int32_t at = static_cast<int32_t>(Moof(Traf(Tfhd(0x20000, 1) + Trun(sizes, &zero))).size());
      at += 8;
      return Moof(Traf(Tfhd(0x20000, 1) + Trun(sizes, &at))) + Box("mdat", data);
    };
    return before + fragment({2, 3}, "aabbb") + fragment({1}, "c");
  };
  // An explicit base data offset, sizes from trex, and a second run that
  // continues where the first one's data ends.
  auto explicitBase = [&](const std::string& before) {
    uint64_t data =
        before.size() +
        Moof(Traf(Tfhd(0x1, 1, 0) + Trun({}, nullptr, 2) + Trun({}, nullptr, 1))).size() + 8;
    return before + Moof(Traf(Tfhd(0x1, 1, data) + Trun({}, nullptr, 2) + Trun({}, nullptr, 1))) +
           Box("mdat", "dddeeefff");
  };
  // No base given: the first track fragment counts from its moof; the
  // tfhd default size wins over trex.
  auto implicitBase = [&](const std::string& before) {
    int32_t at =
        static_cast<int32_t>(Moof(Traf(Tfhd(0x10, 1, 0, 4) + Trun({}, &zero, 2))).size()) + 8;
    return before + Moof(Traf(Tfhd(0x10, 1, 0, 4) + Trun({}, &at, 2))) + Box("mdat", "gggghhhh");
  };

  struct Case {
    const char* what;
    std::string file;
    List samples;
  } cases[] = {
      {"moof-relative offsets", moofRelative(moov), {"aa", "bbb", "c"}},
      {"explicit base, trex sizes, runs that continue", explicitBase(moov), {"ddd", "eee", "fff"}},
      {"implicit base, tfhd sizes", implicitBase(moov), {"gggg", "hhhh"}},
      {"all three in a row",
       implicitBase(explicitBase(moofRelative(moov))),
       {"aa", "bbb", "c", "ddd", "eee", "fff", "gggg", "hhhh"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Samples(c.file), c.samples) << c.what;
}

TEST(Mp4ReaderFragments, IndexWithTheFirstSamples) {
  // The index holds two samples; a fragment brings two more.
  auto build = [](uint32_t chunk) {
    std::string trak =
        TrakWithId(7, Stbl(Stts({{2, 1024}}) + StszTable({1, 2}) + Stsc({{1, 2}}) + Stco({chunk})));
    return Moov(trak + Box("mvex", Trex(7, 0)));
  };
  std::string head = build(0);
  std::string mdat = Box("mdat", "xyy");
  int32_t zero = 0;
  std::string moofProbe = Moof(Traf(Tfhd(0x20000, 7) + Trun({3, 1}, &zero)));
  int32_t at = static_cast<int32_t>(moofProbe.size()) + 8;
  std::string file = build(static_cast<uint32_t>(head.size() + 8)) + mdat +
                     Moof(Traf(Tfhd(0x20000, 7) + Trun({3, 1}, &at))) + Box("mdat", "zzzw");
  EXPECT_EQ(Samples(file), (List{"x", "yy", "zzz", "w"}));
  MemoryStream stream(file);
  auto reader = Mp4AudioReader::Open(stream.Callbacks());
  EXPECT_EQ(reader->SampleCount(0), 4u);
  EXPECT_EQ(reader->MaxSampleSize(0), 3u);
}

TEST(Mp4ReaderFragments, TrackFragmentsFindTheirTracks) {
  // Two tracks (IDs 1 and 2); one moof whose first traf is track 2's and
  // whose second, with no base of its own, continues after track 2's data.
  std::string traks = TrakWithId(1, Stbl()) + TrakWithId(2, Stbl());
  std::string moov = EmptyMoov(traks, Trex(1, 0) + Trex(2, 0));
  int32_t zero = 0;
  auto moof = [&](int32_t at) {
    return Moof(Traf(Tfhd(0, 2) + Trun({2}, &at)) + Traf(Tfhd(0, 1) + Trun({1, 1})) +
                Traf(Tfhd(0, 9) + Trun({5}, &zero)) +  // a track the file does not have
                Traf(Trun({4}, &zero)));               // a run without a header
  };
  int32_t at = static_cast<int32_t>(moof(0).size()) + 8;
  std::string file = moov + moof(at) + Box("mdat", "22ab");
  EXPECT_EQ(Samples(file, 0), (List{"a", "b"}));
  EXPECT_EQ(Samples(file, 1), (List{"22"}));
}

TEST(Mp4ReaderFragments, DamagedFragmentsStayBounded) {
  std::string moov = EmptyMoov(TrakWithId(1, Stbl()), Trex(1, 1));
  int32_t before = -1000;
  struct Case {
    const char* what;
    std::string fragments;
    uint32_t samples;
  } cases[] = {
      // Four billion samples of the default size in a 20-byte run: counted
      // (up to the largest count a track has), never stored one by one.
      {"huge count without per-sample fields",
       Moof(Traf(Tfhd(0x20000, 1) + Trun({}, nullptr, 0xFFFFFFFF))), INT32_MAX},
      // A run that claims four billion listed sizes holds what its bytes hold.
      {"listed count beyond the atom",
       Moof(Traf(Tfhd(0x20000, 1) +
                 Box("trun", Be32(0x200) + Be32(0xFFFFFFFF) + Be32(5) + Be32(6)))),
       2},
      {"data before the start of the file", Moof(Traf(Tfhd(0x20000, 1) + Trun({4}, &before))), 0},
      {"sizes that do not add up", Moof(Be32(7) + "traf" + Box("traf", Tfhd(0, 1) + Trun({2}))), 0},
  };
  for (const auto& c : cases) {
    std::string file = moov + c.fragments;
    MemoryStream stream(file);
    auto reader = Mp4AudioReader::Open(stream.Callbacks());
    ASSERT_TRUE(reader) << c.what;
    EXPECT_EQ(reader->SampleCount(0), c.samples) << c.what;
    if (c.samples > 0) {
      uint8_t buffer[8];
      reader->ReadSample(0, c.samples - 1, buffer, sizeof buffer);  // reads zeros, no crash
    }
  }
}

TEST(Mp4ReaderFragments, ManySmallFragments) {
  // 20000 fragments of one sample each, back to back as a streaming muxer
  // writes them when every fragment's data follows its moof directly.
  std::string moov = EmptyMoov(TrakWithId(1, Stbl()), Trex(1, 0));
  std::string file = moov;
  int32_t zero = 0;
  int32_t at = static_cast<int32_t>(Moof(Traf(Tfhd(0x20000, 1) + Trun({3}, &zero))).size()) + 8;
  for (int i = 0; i < 20000; ++i) {
    file +=
        Moof(Traf(Tfhd(0x20000, 1) + Trun({3}, &at))) + Box("mdat", std::to_string(100 + i % 900));
  }
  MemoryStream stream(file);
  auto reader = Mp4AudioReader::Open(stream.Callbacks());
  ASSERT_EQ(reader->SampleCount(0), 20000u);
  uint8_t buffer[3];
  for (uint32_t n : {0u, 1u, 9999u, 19999u}) {
    ASSERT_EQ(reader->ReadSample(0, n, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, buffer + 3), std::to_string(100 + n % 900)) << n;
  }
}

TEST(Mp4ReaderFragments, Co64OffsetsReachBeyondFourGigabytes) {
  const uint64_t far = (uint64_t{5} << 30) + 17;
  std::string file = Moov(
      Trak(Stbl(Stts({{4, 1024}}) + StszTable({4, 6, 2, 8}) + Stsc({{1, 2}}) + Co64({far, 64}))));
  MemoryStream stream(file);
  auto reader = Mp4AudioReader::Open(stream.Callbacks());
  ASSERT_EQ(reader->TrackCount(), 1);
  EXPECT_EQ(reader->SampleOffset(0, 0), far);
  EXPECT_EQ(reader->SampleOffset(0, 1), far + 4);
  EXPECT_EQ(reader->SampleOffset(0, 2), 64u);
  EXPECT_EQ(reader->SampleOffset(0, 3), 66u);
}

}  // namespace
}  // namespace lumo
