// Songs, tags and settings on the paths Windows users have: Chinese names,
// blanks, "&", "%", quotes, a leading "-", 259 and 300 characters, a UNC
// path, a drive root; a file another program holds open; a read-only
// file; a full disk. Each is played (probed and decoded in the process and by
// lumo-tool.exe, a child given the path as an argument), tagged and used
// as the settings' folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/song_file.h"
#include "platform/file_system.h"
#include "platform/path_form.h"
#include "platform/win32/wide_text.h"
#include "settings/ini_file.h"
#include "support/test_support.h"
#include "tags/tag_record.h"

namespace lumo {
namespace {

using test::Run;
using test::TempDir;

std::string Song() { return test::ReadFile(test::TestData("lc-stereo.m4a")); }

// What the tool prints for the media folder's song: every path must give
// the same.
const std::string& ToolProbe() {
  static const std::string out = Run({test::ToolPath(), "probe", test::TestData("lc-stereo.m4a")}).out;
  return out;
}

// A path of exactly `length` characters (UTF-16 units) under `root`: a
// folder of 200-character names deep enough, then the song's name filled
// up with "x" (no name longer than a Unix file system takes).
std::string PathOfLength(const std::string& root, size_t length) {
  std::string path = root;
  auto units = [](const std::string& p) { return WideOf(p).size(); };
  while (units(path) + 1 + 200 + 6 < length) path += "/" + std::string(200, 'd');
  path += "/";
  path += std::string(length - units(path) - 4, 'x') + ".m4a";
  return path;
}

// Plays, tags and keeps settings at `song` (its folder exists).
void UseSongAt(const std::string& song) {
  ASSERT_TRUE(ReplaceFileContents(song, Song())) << song;
  StreamFormat format;
  std::string why;
  EXPECT_EQ(ProbeSong(song, &format, &why), 0) << why;
  EXPECT_EQ(format.frames, 264600) << song;
  test::CommandResult probe = Run({test::ToolPath(), "probe", song});
  EXPECT_EQ(probe.status, 0) << probe.err;
  EXPECT_EQ(probe.out, ToolProbe()) << song;

  TagRecord tags;
  tags.title = "标题 & 100%";
  EXPECT_EQ(WriteTags(song, tags), 0) << song;
  TagRecord back;
  EXPECT_EQ(ReadTags(song, &back), 0);
  EXPECT_EQ(back.title, tags.title);

  const std::string ini = PathFolder(song) + "/Lumo.ini";
  IniFile settings;
  settings.SetString("List", "File0000", song);
  settings.modified = 1;
  EXPECT_EQ(settings.Save(ini), 1) << ini;
  IniFile loaded;
  ASSERT_TRUE(loaded.Load(ini));
  std::string listed;
  EXPECT_TRUE(loaded.GetString("List", "File0000", &listed));
  EXPECT_EQ(listed, song);
}

TEST(EdgePaths, SongsPlayTagAndKeepSettingsWhateverTheirName) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string song;
  } cases[] = {
      {.name = "Chinese", .song = "歌曲/周杰伦 - 晴天.m4a"},
      {.name = "outside every ANSI code page", .song = "노래 ☃/눈사람 ♫.m4a"},
      {.name = "blanks", .song = "My Music/a  song .m4a"},
      {.name = "ampersand and percent", .song = "R&B %PATH% 100%/a&b %1.m4a"},
      {.name = "quotes", .song = "it's \"not\"/'quoted' song.m4a"},
      {.name = "leading dash", .song = "-folder/-song.m4a"},
      {.name = "259 characters", .song = ""},
      {.name = "300 characters", .song = ""},
  };
  cases[6].song = PathOfLength(dir.path(), 259).substr(dir.path().size() + 1);
  cases[7].song = PathOfLength(dir.path(), 300).substr(dir.path().size() + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string song = dir / c.song;
    // Windows has no double quote in its names: that case keeps it in
    // the folder's name only where the system allows it.
    if (song.find('"') != std::string::npos) {
      EXPECT_FALSE(MakeDirs(PathFolder(song)));
      song.erase(std::remove(song.begin(), song.end(), '"'), song.end());
    }
    ASSERT_TRUE(MakeDirs(PathFolder(song))) << song;
    if (std::string(c.name).find("characters") != std::string::npos) {
      EXPECT_GE(WideOf(song).size(), 259u);
    }
    UseSongAt(song);
  }
}

// A share as wine serves it (the prefix's dosdevices/unc folder, onto a
// folder of the test's), and the root of drive C:.
TEST(EdgePaths, UncPathsAndDriveRootsPlayToo) {
  char prefix[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
  if (n == 0 || n >= sizeof prefix) GTEST_SKIP() << "not under wine (WINEPREFIX unset)";
  const std::string name = "songs " + std::to_string(GetCurrentProcessId());
  const std::string share = "Z:" + std::string(prefix) + "/dosdevices/unc/lumo-nas/" + name;
  ASSERT_TRUE(MakeDirs(share + "/歌曲"));
  UseSongAt("//lumo-nas/" + name + "/歌曲/晴天.m4a");
  EXPECT_TRUE(test::FileExists(share + "/歌曲/晴天.m4a"));
  std::filesystem::remove_all(test::FsPath(share));

  const std::string root = "C:/" + name;
  const std::string song = root + " 晴天.m4a";
  UseSongAt(song);
  EXPECT_EQ(PathFolder(song), "C:/");
  for (const std::string& path : {song, std::string("C:/Lumo.ini")}) DeleteFileW(WideOf(path).c_str());
}

// Another program has the file open without sharing it for writing (a
// player, a virus scanner): saving refuses with the reason and the file
// keeps its bytes; once it lets go, saving works.
TEST(EdgePaths, AFileHeldByAnotherProgramIsRefusedAndKeptWhole) {
  TempDir dir;
  const std::string song = dir / "歌.m4a", ini = dir / "Lumo.ini";
  ASSERT_TRUE(ReplaceFileContents(song, Song()));
  ASSERT_TRUE(ReplaceFileContents(ini, "[Main]\r\nVolume=40\r\n\r\n"));
  for (const std::string& path : {song, ini}) {
    OwnedHandle other(CreateFileW(WideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other.ok());
    const std::string before = test::ReadFile(path);
    if (path == song) {
      TagRecord tags;
      tags.title = "new";
      std::string why;
      EXPECT_EQ(WriteTagFields(song, tags, kAllTagFields, &why), -1);
      EXPECT_FALSE(why.empty());
    } else {
      IniFile settings;
      settings.SetString("Main", "Volume", "80");
      settings.modified = 1;
      EXPECT_EQ(settings.Save(ini), 0);
      EXPECT_EQ(settings.modified, 1);
    }
    EXPECT_EQ(test::ReadFile(path), before) << path;
    other.Close();
    EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"Lumo.ini", "歌.m4a"}));
  }
  TagRecord tags;
  tags.title = "new";
  EXPECT_EQ(WriteTags(song, tags), 0);
  IniFile settings;
  settings.SetString("Main", "Volume", "80");
  settings.modified = 1;
  EXPECT_EQ(settings.Save(ini), 1);
}

// A read-only song is not tagged (the reason says so) and keeps its bytes.
TEST(EdgePaths, AReadOnlySongIsNotTagged) {
  TempDir dir;
  const std::string song = dir / "只读.m4a";
  ASSERT_TRUE(ReplaceFileContents(song, Song()));
  ASSERT_TRUE(SetFileAttributesW(WideOf(song).c_str(), FILE_ATTRIBUTE_READONLY));
  TagRecord tags;
  tags.title = "new";
  std::string why;
  EXPECT_EQ(WriteTagFields(song, tags, kAllTagFields, &why), -1);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(test::ReadFile(song), Song());
  SetFileAttributesW(WideOf(song).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Fills the disk that `path` is on with the file `path`.
void FillDisk(const std::string& path) {
  OwnedHandle file(CreateFileW(WideOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(file.ok());
  const std::string block(4096, 'f');
  DWORD written = 0;
  while (WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
         written == block.size()) {
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

// A full disk (a small one that scripts/test-windows.sh mounts, as root,
// where LUMO_FULL_DISK names it): saving the settings or the tags refuses,
// the files keep their bytes and no temporary file is left.
TEST(EdgePaths, AFullDiskRefusesTheSaveAndKeepsTheFiles) {
  char disk[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("LUMO_FULL_DISK", disk, sizeof disk);
  if (n == 0 || n >= sizeof disk) GTEST_SKIP() << "no small disk (LUMO_FULL_DISK) mounted";
  const std::string dir = std::string(disk) + "/满 " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(MakeDirs(dir));
  const std::string song = dir + "/歌.m4a", ini = dir + "/Lumo.ini";
  ASSERT_TRUE(ReplaceFileContents(song, Song()));
  IniFile settings;
  settings.SetString("Main", "Volume", "40");
  settings.modified = 1;
  ASSERT_EQ(settings.Save(ini), 1);
  FillDisk(dir + "/filler");

  const std::string before = test::ReadFile(ini);
  settings.SetString("Main", "Skin", std::string(64 * 1024, 's'));
  settings.modified = 1;
  EXPECT_EQ(settings.Save(ini), 0);
  EXPECT_EQ(test::ReadFile(ini), before);
  TagRecord tags;
  tags.title = "满了";
  std::string why;
  EXPECT_EQ(WriteTagFields(song, tags, kAllTagFields, &why), -1);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(test::ReadFile(song), Song());
  EXPECT_EQ(test::FolderNames(dir), (std::vector<std::string>{"Lumo.ini", "filler", "歌.m4a"}));
  std::filesystem::remove_all(test::FsPath(dir));
}

}  // namespace
}  // namespace lumo
