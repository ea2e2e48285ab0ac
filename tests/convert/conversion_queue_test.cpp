// Which files are queued, and the target names they get.
#include "convert/conversion_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "convert/conversion_paths.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;

// Only a dot inside the last path component, and not as its first character, starts an extension:
// the dots of "/music.d" and ".hidden" don't count. Just the last extension is swapped, so
// "x.m4a.mp3" becomes "x.m4a.m4a".
TEST(ConversionPaths, ExtensionRules) {
  struct Case {
    const char* source;
    bool m4a;
    const char* target;
  } cases[] = {
      {"/music/song.mp3", false, "/music/song.m4a"},
      {"/music/song.MP3", false, "/music/song.m4a"},
      {"/music/x.M4A", true, "/music/x.m4a"},
      {"/music/x.m4a", true, "/music/x.m4a"},
      {"/music/x.m4a.mp3", false, "/music/x.m4a.m4a"},
      {"/music/x.m4ax", false, "/music/x.m4a"},
      {"/music.d/readme", false, "/music.d/readme.m4a"},  // no extension: ".m4a" added
      {"/music/.hidden", false, "/music/.hidden.m4a"},
      {"/music/trailing.", false, "/music/trailing.m4a"},
      {"song.flac", false, "song.m4a"},
      {"/song.wav", false, "/song.m4a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsM4aPath(c.source), c.m4a) << c.source;
    // An empty output folder keeps the target beside its source.
    EXPECT_EQ(M4aPathFor(c.source, ""), c.target) << c.source;
  }
  // A folder given with its trailing slash gets no second one, which also keeps the root "/"
  // right.
  EXPECT_EQ(M4aPathFor("/music/song.mp3", "/out/"), "/out/song.m4a");
  EXPECT_EQ(M4aPathFor("song.mp3", "/"), "/song.m4a");
  EXPECT_EQ(NumberedPath("/a/song.m4a", 2), "/a/song (2).m4a");
  // The dot belongs to the folder "a.b", so the number goes at the end of the name.
  EXPECT_EQ(NumberedPath("/a.b/song", 3), "/a.b/song (3)");
  EXPECT_EQ(FolderOf("/a/b.mp3"), "/a");
  EXPECT_EQ(FolderOf("b.mp3"), "");
  EXPECT_EQ(StemOf("/a/b.c.mp3"), "b.c");
}

class QueueTest : public ::testing::Test {
 protected:
  // The queue is reached through free functions and outlives a test's fixture, so jobs left in it
  // would reach the next test.
  void TearDown() override { ClearConversionQueue(); }
  TempDir dir;
};

TEST_F(QueueTest, M4aFilesAreNotQueued) {
  for (std::string name : {"x.M4A", "x.m4a", "x.M4a"}) {
    std::string path = dir / name;
    // A refusal returns 0 and leaves the caller's path as it was; on success the path is
    // overwritten with the target.
    EXPECT_EQ(QueueConversion(&path, {}), 0) << name;
    EXPECT_EQ(path, dir / name);
  }
  std::string empty;
  EXPECT_EQ(QueueConversion(&empty, {}), 0);
  EXPECT_TRUE(QueuedConversions().empty());
}

TEST_F(QueueTest, JobKeepsTheBitrateOfItsMoment) {
  ConversionOptions options;
  options.bitrate = 64000;
  std::string path = dir / "x.m4a.mp3";
  ASSERT_EQ(QueueConversion(&path, options), 1);
  EXPECT_EQ(path, dir / "x.m4a.m4a");
  // Changing the options after queueing must not reach the first job, which holds its own bitrate.
  options.bitrate = 16000;
  std::string second = dir / "y.mp3";
  ASSERT_EQ(QueueConversion(&second, options), 1);
  auto jobs = QueuedConversions();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].sourcePath, dir / "x.m4a.mp3");
  EXPECT_EQ(jobs[0].targetPath, dir / "x.m4a.m4a");
  EXPECT_EQ(jobs[0].bitrate, 64000);
  EXPECT_EQ(jobs[1].bitrate, 16000);
}

TEST_F(QueueTest, TargetsNeverNameAnExistingFileOrAnotherJobsTarget) {
  test::WriteFile(dir / "song.m4a", "the user's own file");
  test::WriteFile(dir / "song (2).m4a", "another");
  std::string a = dir / "song.mp3", b = dir / "song.flac", c = dir / "song.MP3";
  ASSERT_EQ(QueueConversion(&a, {}), 1);
  ASSERT_EQ(QueueConversion(&b, {}), 1);
  // "song.m4a" and "song (2).m4a" are on disk, so the first free number is 3. No file has that
  // name yet when b is queued; the waiting job alone pushes b to 4.
  EXPECT_EQ(a, dir / "song (3).m4a");
  EXPECT_EQ(b, dir / "song (4).m4a");
  // The job in progress keeps its name too.
  ConversionJob running;
  ASSERT_TRUE(TakeConversionJob(&running));
  EXPECT_EQ(ConversionTarget(), dir / "song (3).m4a");
  // Now 3 is held by the running job and 4 by the queued one, which leaves 5.
  ASSERT_EQ(QueueConversion(&c, {}), 1);
  EXPECT_EQ(c, dir / "song (5).m4a");
  FinishConversionJob(running.targetPath);
  EXPECT_EQ(ConversionTarget(), "");
  // Once it ended without writing, its name is free again.
  std::string d = dir / "song.ogg";
  ASSERT_EQ(QueueConversion(&d, {}), 1);
  EXPECT_EQ(d, dir / "song (3).m4a");
}

TEST_F(QueueTest, OutputFolderIsUsedWhenWritable) {
  TempDir out;
  ConversionOptions options;
  options.outputFolder = out.path();
  std::string path = dir / "a.mp3";
  ASSERT_EQ(QueueConversion(&path, options), 1);
  EXPECT_EQ(path, out / "a.m4a");

  // An output folder that can't be used doesn't refuse the job: the target falls back to the
  // source's folder.
  options.outputFolder = dir / "missing";
  path = dir / "b.mp3";
  ASSERT_EQ(QueueConversion(&path, options), 1);
  EXPECT_EQ(path, dir / "b.m4a");

  if (::geteuid() != 0) {  // root writes everywhere
    // Mode 0555 takes away write permission, so the folder exists but can't receive the file.
    ASSERT_EQ(::chmod(out.path().c_str(), 0555), 0);
    options.outputFolder = out.path();
    path = dir / "c.mp3";
    ASSERT_EQ(QueueConversion(&path, options), 1);
    EXPECT_EQ(path, dir / "c.m4a");
    ::chmod(out.path().c_str(), 0755);
  }
}

}  // namespace
}  // namespace lumo
