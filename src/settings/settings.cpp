#include "settings/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"

namespace lumo {

int playMode = 1;
int volume = 100;
int alwaysOnTop = 0;
int outputMethod = 0;
std::string outputPath;
int equalizerSetting = 0;
int replayGainSetting = 1;
int replayGainPreampSetting = 0;
int bitrateIndex = 3;
std::string lyricSiteA;
std::string lyricSiteB;
std::string lyricCaFile;
std::string lyricSources = kDefaultLyricSources;
std::string lrclibBase = kDefaultLrclibBase;
int lyricLead = kDefaultLyricLead;

std::string programDir;
std::string iniPath;
std::string lyricsDir;

namespace {
constexpr int kDefaultBitrate = 48000;
}  // namespace

void LocateSettings(const std::string& programFolder, const std::string& configFolder) {
  programDir = programFolder;
  std::string home = programFolder;
  if (!IsWritableDir(programFolder) && !configFolder.empty()) {
    MakeDirs(configFolder);
    home = configFolder;
  }
  iniPath = home + "/Lumo.ini";
  lyricsDir = home + "/Lyrics";
}

bool IsInstalledProgramDir(const std::string& folder) {
  const std::string bin = "/bin";
  if (folder.size() < bin.size() ||
      folder.compare(folder.size() - bin.size(), bin.size(), bin) != 0) {
    return false;
  }
  std::string prefix = folder.substr(0, folder.size() - bin.size());
  return PathExists(prefix + "/share/applications/lumo.desktop");
}

void LocateSettings() {
  std::string config = UserConfigDir();
  std::string configFolder = config.empty() ? std::string() : config + "/lumo";
  std::string folder = ExecutableDir();
  if (IsInstalledProgramDir(folder) && !configFolder.empty()) {
    // An installed player never writes beside itself, even when it may.
    programDir = folder;
    MakeDirs(configFolder);
    iniPath = configFolder + "/Lumo.ini";
    lyricsDir = configFolder + "/Lyrics";
    return;
  }
  LocateSettings(folder, configFolder);
}

void ResetSettingsFields() {
  playMode = 1;
  volume = 100;
  alwaysOnTop = 0;
  outputMethod = 0;
  outputPath.clear();
  equalizerSetting = 0;
  replayGainSetting = 1;
  replayGainPreampSetting = 0;
  bitrateIndex = 3;
  lyricSiteA.clear();
  lyricSiteB.clear();
  lyricCaFile.clear();
  lyricSources = kDefaultLyricSources;
  lrclibBase = kDefaultLrclibBase;
  lyricLead = kDefaultLyricLead;
}

void LoadPlayMode() { playMode = theIni.GetInt(kMainSection, "PlayMode", 1); }
void LoadVolume() { volume = theIni.GetInt(kMainSection, "Volume", 100); }
void LoadAlwaysOnTop() { alwaysOnTop = theIni.GetInt(kMainSection, "AlwaysOnTop", 0); }
void LoadOutputMethod() { outputMethod = theIni.GetInt(kMainSection, "OutputMethod", 0); }
void LoadEqualizer() { equalizerSetting = theIni.GetInt(kMainSection, "Equalizer", 0); }

namespace {
constexpr const char* kReplayGainNames[3] = {"off", "track", "album"};
}  // namespace

// An unknown mode or a pre-amp that is no number keeps the default.
void LoadReplayGain() {
  std::string text;
  replayGainSetting = 1;
  if (theIni.GetString(kMainSection, "ReplayGainMode", &text)) {
    for (int i = 0; i < 3; ++i) {
      if (text == kReplayGainNames[i]) replayGainSetting = i;
    }
  }
  replayGainPreampSetting = 0;
  if (theIni.GetString(kMainSection, "ReplayGainPreamp", &text)) {
    char* end = nullptr;
    double db = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0' && db >= -20.0 && db <= 20.0) {
      replayGainPreampSetting = static_cast<int>(std::lround(db * 10));
    }
  }
}

void StoreReplayGain() {
  const int mode = replayGainSetting >= 0 && replayGainSetting < 3 ? replayGainSetting : 1;
  theIni.SetString(kMainSection, "ReplayGainMode", kReplayGainNames[mode]);
  char preamp[32];
  std::snprintf(preamp, sizeof preamp, "%.1f", replayGainPreampSetting / 10.0);
  theIni.SetString(kMainSection, "ReplayGainPreamp", preamp);
  theIni.modified = 1;
}

void LoadOutputPath() {
  if (!theIni.GetString(kMainSection, "OutputPath", &outputPath)) outputPath = kUserDefinedLabel;
}

void LoadBitrate() {
  int bitrate = theIni.GetInt(kMainSection, "Bitrate", kDefaultBitrate);
  bitrateIndex = 0;  // a rate that is not in the table means the first one
  for (int i = 0; i < kBitrateCount; ++i) {
    if (BitrateTable[i].bitsPerSecond == bitrate) {
      bitrateIndex = i;
      break;
    }
  }
}

void LoadLyricSites() {
  if (!theIni.GetString(kMainSection, "LyricSiteA", &lyricSiteA)) lyricSiteA.clear();
  if (!theIni.GetString(kMainSection, "LyricSiteB", &lyricSiteB)) lyricSiteB.clear();
  if (!theIni.GetString(kMainSection, "LyricCaFile", &lyricCaFile)) lyricCaFile.clear();
  if (!theIni.GetString(kMainSection, "LyricSources", &lyricSources))
    lyricSources = kDefaultLyricSources;
  if (!theIni.GetString(kMainSection, "LrclibBase", &lrclibBase) || lrclibBase.empty())
    lrclibBase = kDefaultLrclibBase;
  lyricLead = std::clamp(theIni.GetInt(kMainSection, "LyricLead", kDefaultLyricLead), 0, 1000);
}

namespace {
void StoreInt(const char* key, int value) {
  theIni.SetInt(kMainSection, key, value);
  theIni.modified = 1;
}
}  // namespace

void StorePlayMode() { StoreInt("PlayMode", playMode); }
void StoreVolume() { StoreInt("Volume", volume); }
void StoreAlwaysOnTop() { StoreInt("AlwaysOnTop", alwaysOnTop); }
void StoreOutputMethod() { StoreInt("OutputMethod", outputMethod); }
void StoreEqualizer() { StoreInt("Equalizer", equalizerSetting); }
void StoreBitrate(int bitsPerSecond) { StoreInt("Bitrate", bitsPerSecond); }

void StoreOutputPath() {
  // The file is line-based: a folder whose name holds a line break cannot
  // be stored, and is left out (the next start shows the label again).
  if (FitsOnALine(outputPath)) {
    theIni.SetString(kMainSection, "OutputPath", outputPath);
  } else {
    theIni.sections[kMainSection].erase("OutputPath");
  }
  theIni.modified = 1;
}

bool LoadSettings() {
  if (theIni.Load(iniPath)) {
    LoadAlwaysOnTop();
    LoadBitrate();
    LoadEqualizer();
    LoadReplayGain();
    LoadVolume();
    LoadPlayMode();
    LoadOutputMethod();
    LoadOutputPath();
    LoadLyricSites();
    return true;
  }
  StoreAlwaysOnTop();
  StoreBitrate(BitrateTable[bitrateIndex].bitsPerSecond);
  StoreEqualizer();
  StoreReplayGain();
  StoreVolume();
  StorePlayMode();
  StoreOutputMethod();
  StoreOutputPath();
  return false;
}

}  // namespace lumo
