// Real-world files from other projects' test suites (when present): every
// MP4 file that ffprobe reads as AAC with packets plays, with ffprobe's
// sample table; raw AAC streams and truncated files are refused with a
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
      ++truncated;
      EXPECT_NE(probed, 0) << path;
      EXPECT_NE(why.find("truncated"), std::string::npos) << path << ": " << why;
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
      "ffprobe's, %d raw AAC streams and %d truncated files refused\n",
      aac, playing, matching, raw, truncated);
  EXPECT_GT(aac, 0);
}

}  // namespace
}  // namespace lumo
