// Real-world files from other projects' test suites (when present): every
// MP4 file that ffprobe reads as AAC with packets plays, with ffprobe's
// sample table; raw AAC streams are refused with a
// reason.
#include <gtest/gtest.h>

#include "engine/song_file.h"
#include "packet_check.h"
#include "support/test_support.h"

namespace lumo {
namespace {

struct ProbeFacts {
  std::string codec;     // of the first audio stream
  std::string format;    // container, as ffprobe names it
  bool partial = false;  // ffprobe found the file cut short
};

ProbeFacts Facts(const std::string& path) {
  ProbeFacts facts;
  auto r = test::Run({"ffprobe", "-v", "warning", "-select_streams", "a:0", "-show_entries",
                      "stream=codec_name:format=format_name", "-of", "default=nw=1", path});
  auto value = [&](const std::string& key) {
    size_t at = r.out.find(key + "=");
    if (at == std::string::npos) return std::string();
    size_t end = r.out.find('\n', at);
    return r.out.substr(at + key.size() + 1, end - at - key.size() - 1);
  };
  facts.codec = value("codec_name");
  facts.format = value("format_name");
  facts.partial = r.err.find("partial file") != std::string::npos;
  return facts;
}

TEST(PeerData, EveryAacFilePlays) {
  std::vector<std::string> files = test::PeerDataFiles();
  if (files.empty()) GTEST_SKIP() << "no peer data";
  int aac = 0, matching = 0, playing = 0, raw = 0, truncated = 0;
  for (const std::string& path : files) {
    ProbeFacts facts = Facts(path);
    if (facts.codec != "aac" || test::FfprobePackets(path).empty()) continue;
    ++aac;
    StreamFormat format;
    std::string why;
    int probed = ProbeSong(path, &format, &why);
    if (facts.format.rfind("mov,mp4", 0) != 0) {
      ++raw;
      EXPECT_NE(probed, 0) << path;
      EXPECT_NE(why.find("raw AAC stream"), std::string::npos) << path << ": " << why;
      continue;
    }
    if (facts.partial) {
      // A file cut short is not refused for that: it plays the access units
      // that are there. (mutagen's truncated-64bit.mp4 still fails, later:
      // its first unit does not decode, with ffmpeg's decoder either.)
      ++truncated;
      EXPECT_EQ(why.find("truncated"), std::string::npos) << path << ": " << why;
      continue;
    }
    std::string difference;
    int differences = test::TableDifferences(path, &difference);
    EXPECT_EQ(differences, 0) << path << ": " << difference;
    if (differences == 0) ++matching;
    EXPECT_EQ(probed, 0) << path << ": " << why;
    uint64_t bytes = 0;
    StreamFormat decoded;
    int result = DecodeSong(path, &decoded, [&](const int16_t*, uint32_t n) { bytes += n; });
    EXPECT_EQ(result, 0) << path;
    // Every real frame of the song is decoded.
    const uint64_t real = decoded.frames * decoded.channels * 2;
    EXPECT_EQ(bytes, real) << path;
    if (probed == 0 && result == 0 && bytes == real) ++playing;
  }
  std::printf(
      "peer data: %d AAC files with packets: %d MP4 files play, %d tables equal "
      "ffprobe's, %d raw AAC streams refused, %d files cut short taken as far as they go\n",
      aac, playing, matching, raw, truncated);
  EXPECT_GT(aac, 0);
}

}  // namespace
// taglib's no-tags.3g2: the index in "moov" lists 323 access units (the
// count ffprobe shows as the stream's nb_frames), which fill the first
// "mdat" exactly; a movie fragment ("moof" with one "trun") adds 29 more,
// whose sizes run from its base data offset 62991 exactly to the file's
// end (68335). So the song has 352 units, as ffprobe's own packet walk
// finds, each at the same place.
TEST(PeerData, TheFragmentOfNoTags3g2CountsToo) {
  std::string path;
  for (const std::string& f : test::PeerDataFiles()) {
    if (f.size() >= 18 && f.compare(f.size() - 18, 18, "taglib/no-tags.3g2") == 0) path = f;
  }
  if (path.empty()) GTEST_SKIP() << "no peer data";
  SongFile song;
  ASSERT_EQ(song.Open(path), 0);
  const int track = song.AudioTrack();
  Mp4AudioReader* reader = song.reader();
  ASSERT_EQ(reader->SampleCount(track), 352u);
  const uint32_t last = 351;
  EXPECT_EQ(reader->SampleOffset(track, 322) + reader->SampleSize(track, 322), 62771u);  // moof
  EXPECT_EQ(reader->SampleOffset(track, 323), 62991u);
  EXPECT_EQ(reader->SampleOffset(track, last) + reader->SampleSize(track, last), 68335u);
  EXPECT_EQ(test::FfprobePackets(path).size(), 352u);
  EXPECT_EQ(test::TableDifferences(path), 0);
}

}  // namespace lumo
