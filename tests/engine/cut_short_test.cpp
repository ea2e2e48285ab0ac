// A song whose download stopped early: its index is whole, its audio is
// not. It plays and exports the access units whose bytes are there, and a
// tag write leaves it alone.
#include <gtest/gtest.h>

#include <future>

#include "engine/playback_engine.h"
#include "engine/song_file.h"
#include "engine/wav_export.h"
#include "engine/wav_file.h"
#include "packet_check.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo::test {
namespace {

TEST(CutShort, PlaysAndExportsWhatIsThereAndKeepsItsTagsAsTheyAre) {
  // The index precedes the audio, so a cut keeps the index.
  const std::string source = TestData("ff-fast.m4a");
  const std::string whole = ReadFile(source);
  auto packets = FfprobePackets(source);
  ASSERT_GT(packets.size(), 100u);
  struct Case {
    double kept;  // the part of the file that arrived
  } cases[] = {{0.5}, {0.9}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    const size_t size = static_cast<size_t>(whole.size() * c.kept);
    const std::string song = dir / "cut.m4a";
    WriteFile(song, whole.substr(0, size));
    uint32_t there = 0;
    while (there < packets.size() && packets[there].second + packets[there].first <= size) ++there;
    ASSERT_GT(there, 1u);
    ASSERT_LT(there, packets.size());

    StreamFormat f;
    std::string why;
    ASSERT_EQ(ProbeSong(song, &f, &why), 0) << why;
    EXPECT_EQ(f.sampleCount, there);

    std::promise<WavExportReport> done;
    EffectValues effects;
    StartWavExport(effects, song, [&done](const WavExportReport& r) { done.set_value(r); });
    WavExportReport report = done.get_future().get();
    ASSERT_EQ(report.result, ExportResult::kDone);
    // LC stereo: 4096 bytes of PCM for each access unit after unit 0.
    EXPECT_EQ(ReadFile(report.path).size(), 46 + (there - 1) * 4096u);
    std::remove(report.path.c_str());

    TagRecord tags;
    tags.title = "never written";
    std::string failure;
    EXPECT_EQ(WriteTagFields(song, tags, 1u, &failure), -1);
    EXPECT_NE(failure.find("cut short"), std::string::npos) << failure;
    EXPECT_EQ(ReadFile(song), whole.substr(0, size));
  }
}

}  // namespace
}  // namespace lumo::test
