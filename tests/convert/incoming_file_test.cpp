// Files added from outside: queued with the settings of their moment and
// listed at once under the name of the M4A file they become.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/conversion_queue.h"
#include "convert/conversion_worker.h"
#include "convert_support.h"
#include "engine/song_file.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/wiring/wiring.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;

class IncomingFileTest : public test::NoChildrenLeft {
 protected:
  void TearDown() override {
    StopConversionService();
    ClearConversionQueue();
    NoChildrenLeft::TearDown();
  }
  void Add(const std::string& path) { AddIncomingFile(playlist_, settings, path); }
  Playlist playlist_;
  Settings settings;
  TempDir dir;
};

TEST_F(IncomingFileTest, AFileIsQueuedWithTheBitrateOfItsMomentAndListedAsItsM4a) {
  settings.bitrateIndex = 1;
  Add(dir / "Tune.mp3");
  settings.bitrateIndex = 4;  // changing the bitrate later changes nothing queued
  Add(dir / "Song.M4A");
  ASSERT_EQ(playlist_.Count(), 2);
  EXPECT_EQ(playlist_.EntryAt(0)->path, dir / "Tune.m4a");
  EXPECT_EQ(playlist_.EntryAt(0)->title, "Tune");
  EXPECT_EQ(playlist_.EntryAt(1)->path, dir / "Song.M4A");  // played as it is
  auto jobs = QueuedConversions();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].sourcePath, dir / "Tune.mp3");
  EXPECT_EQ(jobs[0].targetPath, dir / "Tune.m4a");
  EXPECT_EQ(jobs[0].bitrate, 24000);
}

TEST_F(IncomingFileTest, TheChosenOutputFolderReceivesTheFile) {
  TempDir out;
  settings.outputMethod = OutputMethod::kUserFolder;
  settings.outputPath = out.path();
  Add(dir / "a.flac");
  settings.outputPath = kUserDefinedLabel;  // no folder chosen yet: beside the source
  Add(dir / "b.flac");
  settings.outputMethod = OutputMethod::kBesideSource;
  settings.outputPath = out.path();  // chosen, but "beside the source" is on
  Add(dir / "c.flac");
  ASSERT_EQ(playlist_.Count(), 3);
  EXPECT_EQ(playlist_.EntryAt(0)->path, out / "a.m4a");
  EXPECT_EQ(playlist_.EntryAt(1)->path, dir / "b.m4a");
  EXPECT_EQ(playlist_.EntryAt(2)->path, dir / "c.m4a");
}

TEST_F(IncomingFileTest, TheListedSongBecomesPlayableAtTheBitrateOfItsMoment) {
  std::filesystem::copy_file(test::TestData("conv-stereo.mp3"), dir / "Tune.mp3");
  settings.bitrateIndex = 0;  // 16000
  Add(dir / "Tune.mp3");
  settings.bitrateIndex = 4;  // 64000, after queueing
  const PlaylistEntry* entry = playlist_.EntryAt(0);
  ASSERT_NE(entry, nullptr);
  std::string listed = entry->path;
  EXPECT_FALSE(test::FileExists(listed));
  ASSERT_TRUE(StartConversionService({}));
  ASSERT_TRUE(test::Eventually([&] { return playlist_.IsConverting(listed); }));
  ASSERT_TRUE(test::Eventually([&] { return !playlist_.IsConverting(listed); }));
  StreamFormat f;
  ASSERT_EQ(ProbeSong(listed, &f), 0);
  EXPECT_NEAR(f.averageBitrate, 16000, 1600);
}

}  // namespace
}  // namespace lumo
