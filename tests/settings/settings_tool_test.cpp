// lumo-tool settings: what start-up makes of a settings file, from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(SettingsToolTest, PrintsTheLoadedFieldsAndEntries) {
  TempDir dir;
  WriteFile(dir / "a.m4a", "x");
  WriteFile(dir / "Lumo.ini",
            "[Main]\r\nPlayMode=3\r\nVolume=40\r\nBitrate=24000\r\n"
            "TotalSongNo=2\r\nCurrentSongNo=9\r\n[List]\r\nFile0000=" +
                (dir / "a.m4a") + "|a.lrc\r\nFile0001=" + (dir / "gone.m4a") + "\r\n");
  auto r = test::Run({test::ToolPath(), "settings", dir / "Lumo.ini"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "playMode=3\nvolume=40\nalwaysOnTop=0\noutputMethod=0\noutputPath=User defined\n"
            "equalizerOn=0\nbitrateIndex=1\nbitrate=24000\ncurrentSongNo=1\nentry=" +
                (dir / "a.m4a") + "\ta.lrc\n");
}

TEST(SettingsToolTest, MissingFileShowsTheDefaults) {
  TempDir dir;
  auto r = test::Run({test::ToolPath(), "settings", dir / "none.ini"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "playMode=1\nvolume=100\nalwaysOnTop=0\noutputMethod=0\noutputPath=\n"
            "equalizerOn=0\nbitrateIndex=3\nbitrate=48000\ncurrentSongNo=0\n");
}

// A settings file that is no file, or one far too large to be settings,
// is refused at once: the defaults are shown, nothing is read without end
// (the zero device) and nothing blocks in opening (a FIFO with no writer).
TEST(SettingsToolTest, AFileThatIsNoSettingsFileIsRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string large = dir / "large.ini";
  WriteFile(large, "[Main]\r\nVolume=40\r\n");
  ASSERT_EQ(truncate(large.c_str(), off_t{2} << 30), 0);  // sparse: takes no room
  struct Case {
    const char* name;
    std::string target;
  };
  const Case cases[] = {
      {.name = "fifo", .target = fifo},
      {.name = "zero device", .target = "/dev/zero"},
      {.name = "2 GiB", .target = large},
  };
  for (const Case& c : cases) {
    const std::string ini = dir / (std::string(c.name) + ".ini");
    ASSERT_EQ(symlink(c.target.c_str(), ini.c_str()), 0);
    // Bounded, so that a fault shows as a failure rather than a hang or
    // all of the memory taken.
    auto r = test::Run({"timeout", "-s", "KILL", "30", "prlimit", "--as=2000000000",
                        test::ToolPath(), "settings", ini});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
    EXPECT_NE(r.out.find("volume=100\n"), std::string::npos) << c.name << ": " << r.out;
    EXPECT_EQ(r.err, "lumo-tool: " + ini + ": not a settings file; defaults shown\n") << c.name;
  }
}

// Under a GBK locale the system's code page is 936: a "|" that is the
// trail byte of a character (0x81 0x7C) is no separator, even when the text
// before it names a file too. (Under UTF-8 the same entry splits there.)
TEST(SettingsToolTest, GbkLocaleSplitsOnlyAtRealSeparators) {
  TempDir dir;
  const std::string song = dir / "x\x81\x7Cy.m4a", decoy = dir / "x\x81";
  WriteFile(song, "x");
  WriteFile(decoy, "x");
  WriteFile(dir / "Lumo.ini", "[Main]\r\nTotalSongNo=1\r\n[List]\r\nFile0000=" + song + "\r\n");
  for (std::string locale : {"zh_CN.GBK", "C.UTF-8"}) {
    auto r = test::Run({"env", "LOCPATH=" + test::TestData("locale"), "LC_ALL=" + locale,
                        test::ToolPath(), "settings", dir / "Lumo.ini"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string entry = locale == "zh_CN.GBK" ? song + "\t" : decoy + "\ty.m4a";
    EXPECT_NE(r.out.find("\nentry=" + entry + "\n"), std::string::npos) << locale << r.out;
  }
}

}  // namespace
}  // namespace lumo
