#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/effect_values.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_store.h"
#include "shell/wiring/wiring.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { LocateSettings(settings_, dir_.path(), ""); }
  void TearDown() override { SetAnsiCodePage(0); }
  // Writes a settings file and loads it the way start-up does.
  void StartWith(const std::string& text) {
    WriteFile(settings_.iniPath, text);
    playlist_ = Playlist();  // a new start's
    ASSERT_TRUE(LoadPlayerSettings(settings_, effects_));
    LoadPlaylist(playlist_, settings_.theIni);
  }
  std::string Song(const std::string& name) {
    WriteFile(dir_ / name, "song");
    return dir_ / name;
  }
  Settings settings_;
  EffectValues effects_;
  Playlist playlist_;
  TempDir dir_;
};

TEST_F(SettingsTest, FirstRunWritesTheDefaults) {
  EXPECT_FALSE(LoadSettings(settings_));
  LoadPlaylist(playlist_, settings_.theIni);
  EXPECT_EQ(playlist_.currentSongNo, 0);
  SaveSettings(settings_, playlist_);
  EXPECT_EQ(ReadFile(settings_.iniPath),
            "[Main]\r\nAlwaysOnTop=0\r\nBitrate=48000\r\nCurrentSongNo=0\r\nEqualizer=0\r\n"
            "OutputMethod=0\r\nOutputPath=\r\nPlayMode=1\r\nReplayGainMode=track\r\n"
            "ReplayGainPreamp=0.0\r\nTotalSongNo=0\r\nVolume=100\r\n\r\n");
}

TEST_F(SettingsTest, WritesTheExampleFileFromTheExampleState) {
  std::string a = Song("Song A.m4a"), b = Song("Song B.m4a");
  EXPECT_FALSE(LoadSettings(settings_));
  playlist_.AddEntry(a, "Song A.m4a", "Song A.lrc");
  playlist_.AddEntry(b, "Song B.m4a", "");
  playlist_.currentSongNo = 1;
  SaveSettings(settings_, playlist_);
  EXPECT_EQ(ReadFile(settings_.iniPath),
            "[List]\r\nFile0000=" + a + "|Song A.lrc\r\nFile0001=" + b +
                "\r\n\r\n[Main]\r\nAlwaysOnTop=0\r\nBitrate=48000\r\n"
                "CurrentSongNo=1\r\nEqualizer=0\r\nOutputMethod=0\r\n"
                "OutputPath=\r\nPlayMode=1\r\nReplayGainMode=track\r\n"
                "ReplayGainPreamp=0.0\r\nTotalSongNo=2\r\nVolume=100\r\n\r\n");
  // And it loads back to the same state.
  playlist_.Clear();
  settings_.theIni = IniFile();
  StartWith(ReadFile(settings_.iniPath));
  ASSERT_EQ(playlist_.Count(), 2);
  EXPECT_EQ(playlist_.EntryAt(0)->title, "Song A");
  EXPECT_EQ(playlist_.EntryAt(0)->lyricFile, "Song A.lrc");
  EXPECT_EQ(playlist_.EntryAt(1)->lyricFile, "");
}

// The file written after a fixed run: a file with keys of other versions
// is loaded, every setting is changed the way its command changes it, the
// playlist is edited, and the exit writes it all. The bytes are the file's
// format: they must not change when the code around them does.
TEST_F(SettingsTest, AFixedRunWritesTheSameBytes) {
  std::string a = Song("a.m4a"), b = Song("b.m4a");
  StartWith(
      "[Other]\r\nKey=kept\r\n[Main]\r\nLyricSiteA=https://a.example\r\nLyricLead=20\r\n"
      "Unknown=x\r\nVolume=70\r\n");
  settings_.playMode = PlayMode::kShuffle;
  StoreSetting(settings_, &Settings::playMode);
  settings_.alwaysOnTop = 1;
  StoreSetting(settings_, &Settings::alwaysOnTop);
  settings_.bitrateIndex = 1;
  StoreSetting(settings_, &Settings::bitrateIndex);
  settings_.outputMethod = OutputMethod::kUserFolder;
  settings_.outputPath = "/music/out";
  StoreSetting(settings_, &Settings::outputMethod);
  StoreSetting(settings_, &Settings::outputPath);
  SetEqualizer(settings_, effects_, 1);
  settings_.replayGainPreampSetting = -35;
  SetReplayGainMode(settings_, effects_, ReplayGainChoice::kAlbum);
  settings_.volume = 42;
  playlist_.AddEntry(a, "a.m4a", "a.lrc");
  playlist_.AddEntry(b, "b.m4a", "");
  playlist_.currentSongNo = 2;
  SaveSettings(settings_, playlist_);
  EXPECT_EQ(ReadFile(settings_.iniPath),
            "[List]\r\nFile0000=" + a + "|a.lrc\r\nFile0001=" + b +
                "\r\n\r\n[Main]\r\nAlwaysOnTop=1\r\nBitrate=24000\r\nCurrentSongNo=2\r\n"
                "Equalizer=1\r\nLyricLead=20\r\nLyricSiteA=https://a.example\r\n"
                "OutputMethod=1\r\nOutputPath=/music/out\r\nPlayMode=3\r\n"
                "ReplayGainMode=album\r\nReplayGainPreamp=-3.5\r\nTotalSongNo=2\r\n"
                "Unknown=x\r\nVolume=42\r\n\r\n[Other]\r\nKey=kept\r\n\r\n");
}

// A new install asks the lyrics service at its public address with the
// half-second lead; the file can reorder, redirect or switch it off.
TEST_F(SettingsTest, LyricSourcesServiceAndLeadDefaultsAndFileValues) {
  struct Case {
    std::string main;
    std::string sources, base;
    int lead;
  } cases[] = {
      {"", "lrclib,siteA,siteB", "https://lrclib.net", 50},
      {"LyricSources=none\r\nLyricLead=0\r\n", "none", "https://lrclib.net", 0},
      {"LyricSources=siteB lrclib\r\nLrclibBase=https://127.0.0.1:8443\r\nLyricLead=-5\r\n",
       "siteB lrclib", "https://127.0.0.1:8443", 0},
      {"LrclibBase=\r\nLyricLead=99999\r\n", "lrclib,siteA,siteB", "https://lrclib.net", 1000},
  };
  for (const Case& c : cases) {
    ResetSettingsFields(settings_);
    settings_.theIni = IniFile();
    StartWith("[Main]\r\nVolume=50\r\n" + c.main);
    EXPECT_EQ(settings_.lyricSources, c.sources) << c.main;
    EXPECT_EQ(settings_.lrclibBase, c.base) << c.main;
    EXPECT_EQ(settings_.lyricLead, c.lead) << c.main;
  }
}

TEST_F(SettingsTest, ConversionJobsFromTheFileElseTheDefault) {
  struct Case {
    std::string main;
    int jobs;  // 0: the default
  } cases[] = {{"", 0},
               {"ConversionJobs=3\r\n", 3},
               {"ConversionJobs=-2\r\n", 0},
               {"ConversionJobs=many\r\n", 0}};
  for (const Case& c : cases) {
    ResetSettingsFields(settings_);
    settings_.theIni = IniFile();
    settings_.conversionJobs = 7;  // what an earlier load left
    StartWith("[Main]\r\nVolume=50\r\n" + c.main);
    EXPECT_EQ(settings_.conversionJobs, c.jobs) << c.main;
  }
}

TEST_F(SettingsTest, LoadsEachFieldWithItsRules) {
  StartWith(
      "[Main]\r\nPlayMode=7\r\nVolume=abc\r\nAlwaysOnTop=1\r\nOutputMethod=1\r\n"
      "OutputPath=/music/out\r\nEqualizer=1\r\nBitrate=64000\r\n");
  EXPECT_EQ(settings_.playMode, PlayMode{7});  // not range-checked
  EXPECT_EQ(settings_.volume, 0);    // present but not a number
  EXPECT_EQ(settings_.alwaysOnTop, 1);
  EXPECT_EQ(settings_.outputMethod, OutputMethod::kUserFolder);
  EXPECT_EQ(settings_.outputPath, "/music/out");
  EXPECT_EQ(settings_.equalizerSetting, 1);
  EXPECT_EQ(effects_.equalizerOn.load(), 1);  // start-up hands it to the engine
  EXPECT_EQ(settings_.bitrateIndex, 4);
  EXPECT_EQ(settings_.theIni.modified, 0);
}

TEST_F(SettingsTest, ListTitlesAreTagsUnlessTheFileSaysFileNames) {
  for (const auto& [text, mode] : {std::pair{"", ListTitleMode::kTags},
                                   std::pair{"ListTitles=filename\r\n", ListTitleMode::kFileName},
                                   std::pair{"ListTitles=title\r\n", ListTitleMode::kTags},
                                   std::pair{"ListTitles=artist\r\n", ListTitleMode::kTags}}) {
    settings_.listTitles = ListTitleMode::kFileName;
    settings_.theIni = IniFile();
    StartWith(std::string("[Main]\r\n") + text);
    EXPECT_EQ(settings_.listTitles, mode) << text;
  }
  settings_.listTitles = ListTitleMode::kFileName;
  StoreSetting(settings_, &Settings::listTitles);
  EXPECT_EQ(settings_.theIni.modified, 1);
  std::string stored;
  EXPECT_TRUE(settings_.theIni.GetString(kMainSection, "ListTitles", &stored));
  EXPECT_EQ(stored, "filename");
}

TEST_F(SettingsTest, UnknownBitrateMeansTheFirstAndIsWrittenBackSo) {
  StartWith("[Main]\r\nBitrate=44100\r\n");
  EXPECT_EQ(settings_.bitrateIndex, 0);
  StoreSetting(settings_, &Settings::bitrateIndex);
  EXPECT_EQ(settings_.theIni.modified, 1);
  EXPECT_EQ(settings_.theIni.GetInt("Main", "Bitrate", 0), 16000);
}

TEST_F(SettingsTest, MissingKeysGiveDefaultsAndTheOutputLabel) {
  StartWith("[Main]\r\n");
  EXPECT_EQ(settings_.playMode, PlayMode::kListRepeat);
  EXPECT_EQ(settings_.volume, 100);
  EXPECT_EQ(settings_.bitrateIndex, 3);
  EXPECT_EQ(settings_.outputPath, "User defined");
  EXPECT_EQ(playlist_.currentSongNo, 0);  // 1, limited to the empty playlist

  StartWith("[Main]\r\nOutputPath=\r\n");
  EXPECT_EQ(settings_.outputPath, "");
}

TEST_F(SettingsTest, DropsMissingFilesAndClampsTheCurrentSong) {
  std::string a = Song("a.m4a"), c = Song("c.m4a");
  StartWith("[Main]\r\nTotalSongNo=4\r\nCurrentSongNo=7\r\n[List]\r\nFile0000=" + a +
            "|b.lrc\r\nFile0002=" + c + "\r\nFile0003=" + (dir_ / "gone.m4a") +
            "\r\nFile0004=" + a + "\r\n");
  ASSERT_EQ(playlist_.Count(), 2);  // File0001 missing, gone.m4a gone, File0004 beyond the total
  EXPECT_EQ(playlist_.EntryAt(0)->path, a);
  EXPECT_EQ(playlist_.EntryAt(0)->title, "a");
  EXPECT_EQ(playlist_.EntryAt(0)->lyricFile, "b.lrc");
  EXPECT_EQ(playlist_.EntryAt(1)->path, c);
  EXPECT_EQ(playlist_.EntryAt(1)->lyricFile, "");
  EXPECT_EQ(playlist_.currentSongNo, 2);
}

// Many songs of one folder (the folder is read once instead of looking up
// each song): the same songs are dropped and kept as with few.
TEST_F(SettingsTest, ALongListOfOneFolderDropsTheSameSongs) {
  std::string text = "[Main]\r\nTotalSongNo=30\r\n[List]\r\n";
  std::vector<std::string> kept;
  for (int i = 0; i < 30; ++i) {
    std::string name = "s" + std::to_string(i) + ".m4a";
    std::string path = dir_ / name;
    if (i % 3 == 0) {
      path = Song(name);
      kept.push_back(path);
    } else if (i == 4) {  // a link to nothing
      ASSERT_EQ(symlink((dir_ / "nothing").c_str(), path.c_str()), 0);
    } else if (i == 5) {  // a "|" inside the name, and a lyric file
      path = Song("s|5.m4a");
      kept.push_back(path);
      path += "|s5.lrc";
    }
    char key[16];
    std::snprintf(key, sizeof key, "File%04d", i);
    text += std::string(key) + "=" + path + "\r\n";
  }
  StartWith(text);
  ASSERT_EQ(playlist_.Count(), static_cast<int>(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(playlist_.EntryAt(i)->path, kept[i]);
  EXPECT_EQ(playlist_.EntryAt(2)->lyricFile, "s5.lrc");
}

// Start-up takes the first songs before the window and the rest behind
// it: in two steps the list, its current song and the saved file are what
// one step gives, wherever the first step ends.
TEST_F(SettingsTest, AListTakenInTwoStepsIsTheListTakenInOne) {
  std::string text = "[Main]\r\nTotalSongNo=10001\r\nCurrentSongNo=9\r\n[List]\r\n";
  for (int i : {10000, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    std::string name = "s" + std::to_string(i) + ".m4a";
    std::string value = dir_ / name;
    if (i % 4 != 1) value = Song(name);   // every fourth song is gone
    if (i == 2) value = Song("s|2.m4a");  // a "|" inside the name
    if (i % 3 == 0) value += "|s" + std::to_string(i) + ".lrc";
    char key[16];
    std::snprintf(key, sizeof key, "File%04d", i);
    text += std::string(key) + "=" + value + "\r\n";
  }
  StartWith(text);
  std::vector<std::pair<std::string, std::string>> whole;  // path, lyric file
  for (int i = 0; i < playlist_.Count(); ++i)
    whole.emplace_back(playlist_.EntryAt(i)->path, playlist_.EntryAt(i)->lyricFile);
  SaveSettings(settings_, playlist_);
  const std::string saved = ReadFile(settings_.iniPath);
  ASSERT_EQ(whole.size(), 11u);
  // The first step takes those of the first `limit` entries that exist.
  for (auto [limit, first] : {std::pair{0, 0}, {1, 1}, {3, 2}, {10, 7}, {11, 8}, {40, 11}}) {
    WriteFile(settings_.iniPath, text);
    playlist_ = Playlist();
    ASSERT_TRUE(LoadPlayerSettings(settings_, effects_));
    const int through = LoadPlaylist(playlist_, settings_.theIni, limit);
    EXPECT_EQ(playlist_.Count(), first) << limit;
    LoadPlaylist(playlist_, settings_.theIni, INT_MAX, through);
    ASSERT_EQ(playlist_.Count(), 11) << limit;
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(playlist_.EntryAt(i)->path, whole[i].first) << limit << " " << i;
      EXPECT_EQ(playlist_.EntryAt(i)->lyricFile, whole[i].second) << limit << " " << i;
    }
    EXPECT_EQ(playlist_.currentSongNo, 9) << limit;
    SaveSettings(settings_, playlist_);
    EXPECT_EQ(ReadFile(settings_.iniPath), saved) << limit;
  }
}

// A song whose file is missing goes from the list, but one whose folder is
// missing too (a drive or share that is not there now) is kept, in either
// step of the load, saved as it was, passed over by the rules while it is
// missing and taken again once it is back.
TEST_F(SettingsTest, SongsOfAFolderThatIsNotThereAreKept) {
  const std::string a = Song("a.m4a"), e = Song("e.m4a");
  const std::string b = dir_ / "away/b.m4a", c = dir_ / "away/deeper/c.m4a";
  const std::string text = "[Main]\r\nTotalSongNo=5\r\nCurrentSongNo=1\r\n[List]\r\nFile0000=" + a +
                           "\r\nFile0001=" + b + "|b.lrc\r\nFile0002=" + c +
                           "\r\nFile0003=" + (dir_ / "gone.m4a") + "\r\nFile0004=" + e + "\r\n";
  for (int limit : {INT_MAX, 2}) {
    WriteFile(settings_.iniPath, text);
    playlist_ = Playlist();
    ASSERT_TRUE(LoadPlayerSettings(settings_, effects_));
    const int through = LoadPlaylist(playlist_, settings_.theIni, limit);
    if (limit != INT_MAX) LoadPlaylist(playlist_, settings_.theIni, INT_MAX, through);
    ASSERT_EQ(playlist_.Count(), 4) << limit;  // gone.m4a is gone
    const std::vector<std::string> paths = {a, b, c, e};
    const std::vector<bool> absent = {false, true, true, false};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(playlist_.EntryAt(i)->path, paths[i]) << limit;
      EXPECT_EQ(EntryIsAbsent(*playlist_.EntryAt(i)), absent[i]) << limit << " " << i;
    }
    EXPECT_EQ(playlist_.EntryAt(1)->lyricFile, "b.lrc");
    SaveSettings(settings_, playlist_);
    IniFile saved;
    ASSERT_TRUE(saved.Load(settings_.iniPath));
    EXPECT_EQ(saved.sections["List"]["File0001"], b + "|b.lrc");
    EXPECT_EQ(saved.sections["List"]["File0002"], c);
    EXPECT_EQ(saved.GetInt("Main", "TotalSongNo", 0), 4);
  }
  EXPECT_EQ(NextSongNo(playlist_, PlayMode::kNormal), 4);
  playlist_.currentSongNo = 4;
  EXPECT_EQ(PreviousSongNo(playlist_, PlayMode::kNormal), 1);
  EXPECT_EQ(SongNoAfterEnd(playlist_, PlayMode::kListRepeat), 1);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::srand(seed);
    const int n = NextSongNo(playlist_, PlayMode::kShuffle);
    EXPECT_TRUE(n == 1 || n == 4) << seed << ": " << n;
  }
  // The drive is back: its songs play again.
  ASSERT_EQ(mkdir((dir_ / "away").c_str(), 0755), 0);
  WriteFile(b, "song");
  playlist_.currentSongNo = 1;
  EXPECT_FALSE(EntryIsAbsent(*playlist_.EntryAt(1)));
  EXPECT_EQ(NextSongNo(playlist_, PlayMode::kNormal), 2);
}

TEST_F(SettingsTest, RemovingEveryEntryLeavesAnEmptyList) {
  std::string a = Song("a.m4a");
  StartWith("[List]\r\nFile0000=" + a + "\r\nFile0001=" + a + "\r\n[Main]\r\nTotalSongNo=2\r\n");
  ASSERT_EQ(playlist_.Count(), 2);
  playlist_.RemoveAt(1);
  playlist_.RemoveAt(0);
  SaveSettings(settings_, playlist_);
  std::string text = ReadFile(settings_.iniPath);
  EXPECT_EQ(text.substr(0, 10), "[List]\r\n\r\n");
  EXPECT_NE(text.find("\r\nTotalSongNo=0\r\n"), std::string::npos);
}

// 0x7C ("|") is the trail byte of GBK characters such as 0x81 0x7C; the
// scans must step over them. ("/", 0x2F, is never a GBK or BIG5 trail
// byte: the lowest is 0x40.)
TEST_F(SettingsTest, SplitsGbkPathsAtSeparatorsOutsideCharacters) {
  SetAnsiCodePage(kCodePageGbk);
  const std::string chinese = "\xD6\xD0\xCE\xC4";    // 中文
  const std::string pipeTrail = "\x81\x7C\x95\x7C";  // two characters ending in 0x7C
  ASSERT_TRUE(test::FileExists(dir_.path()));
  std::string folder = dir_ / chinese;
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  std::string song = folder + "/" + pipeTrail + ".m4a";
  WriteFile(song, "song");
  std::string lyric = pipeTrail + ".lrc";
  StartWith("[List]\r\nFile0000=" + song + "|" + lyric + "\r\nFile0001=" + song +
            "\r\n[Main]\r\nTotalSongNo=2\r\n");
  ASSERT_EQ(playlist_.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(playlist_.EntryAt(i)->path, song);
    EXPECT_EQ(playlist_.EntryAt(i)->title, pipeTrail);
  }
  EXPECT_EQ(playlist_.EntryAt(0)->lyricFile, lyric);
  EXPECT_EQ(playlist_.EntryAt(1)->lyricFile, "");

  // The scan alone, on names that do not exist, decides by the code page.
  std::string path, name;
  SplitStoredEntry("/x/" + pipeTrail + ".m4a|" + lyric, &path, &name);
  EXPECT_EQ(path, "/x/" + pipeTrail + ".m4a");
  EXPECT_EQ(name, lyric);
  SplitStoredEntry("/x/" + pipeTrail + ".m4a", &path, &name);
  EXPECT_EQ(path, "/x/" + pipeTrail + ".m4a");
  EXPECT_EQ(name, "");
  SetAnsiCodePage(kCodePageUtf8);  // no lead bytes: the trail byte is taken
  SplitStoredEntry("/x/" + pipeTrail + ".m4a", &path, &name);
  EXPECT_EQ(path, "/x/\x81\x7C\x95");
}

TEST_F(SettingsTest, PipesInsideFileNamesSurviveTheRoundTrip) {
  std::string odd = Song("a|b.m4a");
  std::string odder = Song("c|d.m4a");
  playlist_.AddEntry(odd, "a|b.m4a", "");
  playlist_.AddEntry(odder, "c|d.m4a", "c|d.lrc");
  StorePlaylist(playlist_, settings_.theIni);
  EXPECT_EQ(settings_.theIni.sections["List"]["File0000"], odd + "|");
  playlist_.Clear();
  LoadPlaylist(playlist_, settings_.theIni);
  ASSERT_EQ(playlist_.Count(), 2);
  EXPECT_EQ(playlist_.EntryAt(0)->path, odd);
  EXPECT_EQ(playlist_.EntryAt(0)->lyricFile, "");
  EXPECT_EQ(playlist_.EntryAt(1)->path, odder);
  EXPECT_EQ(playlist_.EntryAt(1)->lyricFile, "c|d.lrc");
}

// The file is line-based: a path with a line break is left out when
// storing; the other entries keep their order, the numbering has no gap,
// and "CurrentSongNo" still names the same song (or the next stored one).
TEST_F(SettingsTest, PathsWithLineBreaksAreLeftOut) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;  // file name, lyric file
    int current;
    std::vector<std::string> loaded;  // "name|lyric" after the next start
    int loadedCurrent;
  } cases[] = {
      {{{"a.m4a", ""}, {"b\nb.m4a", "b.lrc"}, {"c.m4a", "c.lrc"}}, 3, {"a.m4a|", "c.m4a|c.lrc"}, 2},
      {{{"a.m4a", ""}, {"b\nb.m4a", ""}, {"c.m4a", ""}}, 2, {"a.m4a|", "c.m4a|"}, 2},
      {{{"a\r.m4a", ""}, {"b.m4a", ""}}, 2, {"b.m4a|"}, 1},
      {{{"a.m4a", ""}, {"b.m4a", ""}, {"c\r\n.m4a", ""}}, 1, {"a.m4a|", "b.m4a|"}, 1},
      {{{"a.m4a", "a\nb.lrc"}}, 1, {"a.m4a|"}, 1},  // the lyric name alone is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.front().first + " current " + std::to_string(c.current));
    TempDir dir;
    playlist_.Clear();
    settings_.theIni = IniFile();
    for (const auto& [name, lyric] : c.entries) {
      WriteFile(dir / name, "song");
      playlist_.AddEntry(dir / name, name, lyric);
    }
    playlist_.currentSongNo = c.current;
    SaveSettings(settings_, playlist_);
    std::string text = ReadFile(settings_.iniPath);
    playlist_.Clear();
    settings_.theIni = IniFile();
    StartWith(text);
    std::vector<std::string> loaded;
    for (int i = 0; i < playlist_.Count(); ++i) {
      const PlaylistEntry* e = playlist_.EntryAt(i);
      loaded.push_back(e->path.substr(dir.path().size() + 1) + "|" + e->lyricFile);
    }
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(playlist_.currentSongNo, c.loadedCurrent);
    EXPECT_EQ(settings_.theIni.GetInt("Main", "TotalSongNo", -1),
              static_cast<int>(c.loaded.size()));
    size_t keys = 0;
    for (size_t at = 0; (at = text.find("\nFile", at)) != std::string::npos; ++at) ++keys;
    EXPECT_EQ(keys, c.loaded.size()) << text;
  }
}

TEST_F(SettingsTest, AnOutputFolderWithALineBreakIsLeftOut) {
  StartWith("[Main]\r\nOutputPath=/music/out\r\nOutputMethod=1\r\nVolume=30\r\n");
  settings_.outputPath = dir_ / "new\nfolder";
  StoreSetting(settings_, &Settings::outputPath);
  SaveSettings(settings_, playlist_);
  StartWith(ReadFile(settings_.iniPath));
  EXPECT_EQ(settings_.outputPath, kUserDefinedLabel);  // as if no folder was ever chosen
  EXPECT_EQ(settings_.outputMethod, OutputMethod::kUserFolder);
  EXPECT_EQ(settings_.volume, 30);
  std::vector<std::string> keys;
  for (const auto& [key, value] : settings_.theIni.sections["Main"]) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"CurrentSongNo", "OutputMethod", "TotalSongNo", "Volume"}));
}

// Loading visits the "File" keys that exist, in number order, whatever
// "TotalSongNo" claims; only keys below it and spelled as they are
// written count.
TEST_F(SettingsTest, AHugeSongCountLoadsTheEntriesThatExist) {
  std::string a = Song("a.m4a"), b = Song("b.m4a"), c = Song("c.m4a"), d = Song("d.m4a"),
              e = Song("e.m4a");
  // File10000 comes before File9999 in the file's key order.
  StartWith("[Main]\r\nTotalSongNo=2000000000\r\nCurrentSongNo=9\r\n[List]\r\nFile10000=" + c +
            "\r\nFile0001=" + b + "\r\nFile1=" + d + "\r\nFile0000=" + a + "\r\nFile-001=" + d +
            "\r\nFile2147483648=" + d + "\r\nFile9999=" + e + "\r\nFile01000=" + d + "\r\n");
  ASSERT_EQ(playlist_.Count(), 4);
  EXPECT_EQ(*playlist_.PathOf(1), a);
  EXPECT_EQ(*playlist_.PathOf(2), b);
  EXPECT_EQ(*playlist_.PathOf(3), e);
  EXPECT_EQ(*playlist_.PathOf(4), c);
  EXPECT_EQ(playlist_.currentSongNo, 4);
  StartWith("[Main]\r\nTotalSongNo=-5\r\n[List]\r\nFile0000=" + a + "\r\n");
  EXPECT_EQ(playlist_.Count(), 0);
}

TEST_F(SettingsTest, ReadOnlySettingsFileIsReplaced) {
  StartWith("[Main]\r\nVolume=10\r\n");
  ASSERT_EQ(chmod(settings_.iniPath.c_str(), 0444), 0);
  settings_.volume = 64;
  SaveSettings(settings_, playlist_);
  IniFile back;
  ASSERT_TRUE(back.Load(settings_.iniPath));
  EXPECT_EQ(back.GetInt("Main", "Volume", 0), 64);
  struct stat st;
  ASSERT_EQ(stat(settings_.iniPath.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

// Two players' settings in one process: each reads and writes its own file
// through its own store.
TEST_F(SettingsTest, TwoSettingsObjectsKeepToTheirOwnFiles) {
  TempDir other;
  Settings second;
  LocateSettings(second, other.path(), "");
  WriteFile(settings_.iniPath, "[Main]\r\nVolume=10\r\nPlayMode=0\r\n");
  WriteFile(second.iniPath, "[Main]\r\nVolume=90\r\n");
  ASSERT_TRUE(LoadSettings(settings_));
  ASSERT_TRUE(LoadSettings(second));
  EXPECT_EQ(settings_.volume, 10);
  EXPECT_EQ(second.volume, 90);
  second.playMode = PlayMode::kShuffle;
  StoreSetting(second, &Settings::playMode);
  EXPECT_EQ(settings_.playMode, PlayMode::kNormal);
  EXPECT_EQ(settings_.theIni.modified, 0);
  SaveSettings(second, Playlist());
  EXPECT_EQ(settings_.theIni.GetInt("Main", "PlayMode", -1), 0);
  EXPECT_EQ(ReadFile(settings_.iniPath), "[Main]\r\nVolume=10\r\nPlayMode=0\r\n");
  IniFile written;
  ASSERT_TRUE(written.Load(second.iniPath));
  EXPECT_EQ(written.GetInt("Main", "PlayMode", -1), 3);
  EXPECT_EQ(written.GetInt("Main", "Volume", -1), 90);
}

TEST_F(SettingsTest, SettingsGoToTheConfigFolderWhenTheProgramFolderIsReadOnly) {
  LocateSettings(settings_, dir_.path(), dir_ / "config/lumo");
  EXPECT_EQ(settings_.programDir, dir_.path());
  EXPECT_EQ(settings_.iniPath, dir_ / "Lumo.ini");
  EXPECT_EQ(settings_.lyricsDir, dir_ / "Lyrics");
  // Nothing, not even a privileged user, may create files in /proc.
  LocateSettings(settings_, "/proc", dir_ / "config/lumo");
  EXPECT_EQ(settings_.programDir, "/proc");
  EXPECT_EQ(settings_.iniPath, dir_ / "config/lumo/Lumo.ini");
  EXPECT_EQ(settings_.lyricsDir, dir_ / "config/lumo/Lyrics");
  EXPECT_TRUE(test::FileExists(dir_ / "config/lumo"));
}

}  // namespace
}  // namespace lumo
