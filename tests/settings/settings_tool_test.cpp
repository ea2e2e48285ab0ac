// lumo-tool settings: what start-up makes of a settings file, from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
