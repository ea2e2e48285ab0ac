#include "platform/path_presence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;
using test::WriteFile;

struct Case {
  const char* name;  // inside the folder
  bool exists;
};

// Each answer is what looking up the path itself would give, whether the
// folder is read once (many paths in it) or not (few).
TEST(PathPresenceTest, AnswersAsTheFileSystemDoes) {
  const Case cases[] = {
      {"song.m4a", true},
      {"folder", true},
      {"folder/", true},
      {"song.m4a/", false},  // a file is no folder
      {"missing.m4a", false},
      {"SONG.m4a", false},  // letter case counts
      {"link-to-song", true},
      {"link-to-folder", true},
      {"dangling-link", false},
      {"fifo", true},
      {".", true},
      {"..", true},
      {"", true},          // the folder itself, given with its "/"
      {"late.m4a", true},  // made after the folder was read
  };
  for (int paths : {3, PathPresence::kPathsWorthReading, 40}) {
    SCOPED_TRACE(paths);
    TempDir dir;
    WriteFile(dir / "song.m4a", "song");
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink((dir / "song.m4a").c_str(), (dir / "link-to-song").c_str()), 0);
    ASSERT_EQ(symlink((dir / "folder").c_str(), (dir / "link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling-link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::vector<std::string> asked;
    for (int i = 0; i < paths; ++i) asked.push_back(dir / ("other" + std::to_string(i)));
    std::vector<std::string_view> views(asked.begin(), asked.end());
    PathPresence presence(views);
    // The first question reads the folder (when it is read at all).
    EXPECT_TRUE(presence.Exists(dir / "song.m4a"));
    WriteFile(dir / "late.m4a", "song");
    for (const Case& c : cases) {
      EXPECT_EQ(presence.Exists(dir / c.name), c.exists) << c.name;
    }
    EXPECT_FALSE(presence.Exists(dir / "missing/song.m4a"));
    EXPECT_TRUE(presence.Exists(dir / "folder/../song.m4a"));
  }
}

// A folder that holds far more entries than the paths asked about is not
// read (the look-ups are cheaper); the answers stay the same.
TEST(PathPresenceTest, AFolderOfManyMoreEntriesGivesTheSameAnswers) {
  TempDir dir;
  const int paths = PathPresence::kPathsWorthReading;
  const int files = paths * PathPresence::kEntriesPerPath + 10;
  for (int i = 0; i < files; ++i) WriteFile(dir / ("f" + std::to_string(i)), "");
  std::vector<std::string> asked;
  for (int i = 0; i < paths; ++i) asked.push_back(dir / ("f" + std::to_string(i * 3)));
  std::vector<std::string_view> views(asked.begin(), asked.end());
  PathPresence presence(views);
  for (const std::string& path : asked) EXPECT_TRUE(presence.Exists(path)) << path;
  EXPECT_FALSE(presence.Exists(dir / "f-none"));
  ASSERT_EQ(unlink((dir / "f0").c_str()), 0);
  EXPECT_FALSE(presence.Exists(dir / "f0"));  // asked again: not read, so looked up
}

}  // namespace
}  // namespace lumo
