/*
 * Exercises the replacing of files, the clearing of left temporary files and the folder and
 * permission queries on the real file system. Tests that write do so in a TempDir of their own and
 * then count the names in it, so a stray temporary file shows as a wrong total. Saving has two
 * ways in, ReplaceFileContents and the Begin, Write, Commit sequence of FileReplacement, and both
 * are held to the same clean-up. The last test changes HOME and XDG_CONFIG_HOME for the whole
 * process and sets them again at its end.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/file_replacement.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(FileSystemTest, ReplacesContentsAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string path = dir / "f.ini";
  EXPECT_TRUE(ReplaceFileContents(path, "first"));
  // A neighbour that must survive the save: the folder then holds f.ini and g.ini, the 2 counted
  // below.
  WriteFile(dir / "g.ini", "x");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // The explicit length of 7 keeps the zero byte and what follows it; contents are bytes, not a C
  // string.
  EXPECT_TRUE(ReplaceFileContents(path, std::string("se\0cond", 7)));
  EXPECT_EQ(ReadFile(path), std::string("se\0cond", 7));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old permissions stay
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.exists();
  EXPECT_EQ(files, 2);
  // Missing parent folders are not created; the save just fails.
  EXPECT_FALSE(ReplaceFileContents(dir / "no/such/f.ini", "x"));
}

TEST(FileSystemTest, ReplacingALinkReplacesTheFileItNames) {
  TempDir dir;
  WriteFile(dir / "real.ini", "old");
  ASSERT_EQ(symlink((dir / "real.ini").c_str(), (dir / "link.ini").c_str()), 0);
  EXPECT_TRUE(ReplaceFileContents(dir / "link.ini", "new"));
  EXPECT_EQ(ReadFile(dir / "real.ini"), "new");
  // is_symlink looks at the link itself. A save that renamed over the link would have left a plain
  // file here and "old" in real.ini.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
}

// A link to a device or a FIFO (or such a node itself) is never renamed
// over: the save is refused with EINVAL and the node stays what it was.
TEST(FileSystemTest, ANodeThatIsNoFileIsNeverReplaced) {
  struct Case {
    const char* name;
    mode_t type;
    // True: the save is given a ".ini" link that points to the node. False: it is given the node's
    // own path.
    bool linked;
  };
  const Case cases[] = {
      {.name = "fifo", .type = S_IFIFO, .linked = true},
      {.name = "device", .type = S_IFCHR, .linked = true},
      {.name = "bare-fifo", .type = S_IFIFO, .linked = false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string node = dir / (std::string(c.name) + ".node");
    // A device like the null device, made in the test's own folder.
    if (mknod(node.c_str(), c.type | 0666, c.type == S_IFCHR ? makedev(1, 3) : 0) != 0) {
      // Making a device node takes a privilege the test may lack; the failure is recorded and the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": cannot make the node here";
      continue;
    }
    std::string path = node;
    if (c.linked) {
      path = dir / (std::string(c.name) + ".ini");
      ASSERT_EQ(symlink(node.c_str(), path.c_str()), 0);
    }
    // Cleared first, so that an EINVAL found afterwards comes from this save.
    errno = 0;
    EXPECT_FALSE(ReplaceFileContents(path, "new")) << c.name;
    EXPECT_EQ(errno, EINVAL) << c.name;
    struct stat st;
    // lstat does not follow links, so this is the type of whatever now bears the node's name.
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.name;
    EXPECT_FALSE(MakeWritable(path)) << c.name;
  }
  // Nothing was left beside them.
  EXPECT_EQ(test::FolderNames(dir.path()).size(), 5u);
}

// What killed writers left (our own temporary files, unchanged for over a
// minute) goes when the folder is next written, by either writer; a fresh
// one (a writer at work) and every other name stay.
TEST(FileSystemTest, LeftTemporaryFilesGoWhenTheFolderIsNextWritten) {
  struct Case {
    const char* name;
    // Old files are dated 120 seconds back, well past the one-minute limit; the others keep the
    // time they were just written.
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {.name = ".song.m4a.a1b2c3d4.tmp", .old = true, .removed = true},
      {.name = "Lumo.ini.tmpa1b2c3d4", .old = true, .removed = true},
      {.name = ".s.wav.zzzzzzzz.tmp", .old = true, .removed = true},
      {.name = ".song.m4a.a1b2c3d4.tmp.keep", .old = true, .removed = false},
      {.name = ".song.m4a.a1b2c3d.tmp", .old = true, .removed = false},
      {.name = "Lumo.ini.tmpA1B2C3D4", .old = true, .removed = false},
      {.name = "Lumo.ini.tmpa1b2c3d45", .old = true, .removed = false},
      {.name = "notes.tmp", .old = true, .removed = false},
      {.name = ".other.m4a.a1b2c3d4.tmp", .old = false, .removed = false},
  };
  const std::function<bool(const std::string&)> writers[] = {
      [](const std::string& path) { return ReplaceFileContents(path, "new"); },
      [](const std::string& path) {
        // Commit comes last, and the && chain skips it when Begin or Write fails; 3 is the length
        // of "new".
        FileReplacement replacement;
        return replacement.Begin(path) && replacement.Write("new", 3) && replacement.Commit();
      },
  };
  for (const auto& write : writers) {
    // A new folder for each writer, because the first one has already removed the old files from
    // its own.
    TempDir dir;
    WriteFile(dir / "target", "old");
    for (const Case& c : cases) {
      WriteFile(dir / c.name, "left");
      const timeval twoMinutesAgo[2] = {{.tv_sec = time(nullptr) - 120, .tv_usec = 0},
                                        {.tv_sec = time(nullptr) - 120, .tv_usec = 0}};
      if (c.old) {
        // Must follow WriteFile, since writing sets the modification time to now.
        ASSERT_EQ(utimes((dir / c.name).c_str(), twoMinutesAgo), 0);
      }
    }
    ASSERT_EQ(mkdir((dir / ".dir.a1b2c3d4.tmp").c_str(), 0755), 0);  // a folder stays
    ASSERT_TRUE(write(dir / "target"));
    EXPECT_EQ(ReadFile(dir / "target"), "new");
    for (const Case& c : cases) EXPECT_EQ(test::FileExists(dir / c.name), !c.removed) << c.name;
    // Nine cases less the three removed leave 6; with the target and the folder that makes 8.
    EXPECT_EQ(test::FolderNames(dir.path()).size(), 8u);
  }
}

TEST(FileSystemTest, FoldersAndPermissions) {
  TempDir dir;
  EXPECT_TRUE(PathExists(dir.path()));
  EXPECT_FALSE(PathExists(dir / "missing"));
  EXPECT_TRUE(IsWritableDir(dir.path()));
  // /proc exists but takes no new files, so existence alone is not enough for a yes.
  EXPECT_FALSE(IsWritableDir("/proc"));
  EXPECT_FALSE(IsWritableDir(dir / "missing"));
  EXPECT_TRUE(MakeDirs(dir / "a/b/c"));
  EXPECT_TRUE(IsWritableDir(dir / "a/b/c"));
  WriteFile(dir / "ro", "x");
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0444), 0);
  EXPECT_TRUE(MakeWritable(dir / "ro"));
  struct stat st;
  ASSERT_EQ(stat((dir / "ro").c_str(), &st), 0);
  // The mode bit is checked rather than a trial write, which would succeed for root even at 0444.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_FALSE(MakeWritable(dir / "missing"));
}

TEST(FileSystemTest, ProgramAndConfigFolders) {
  char self[4096];
  // readlink adds no terminator, so the string below is built from the count n.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(ExecutableDir(), std::filesystem::path(std::string(self, n)).parent_path().string());

  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv calls below may invalidate the pointer; after them xdg only tells
  // whether the variable was set.
  std::string savedXdg = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(UserConfigDir(), "/x/config");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(UserConfigDir(), "/home/someone/.config");
  // An unset variable has to be unset again, as setting it to "" would not be the same state.
  if (xdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace lumo
