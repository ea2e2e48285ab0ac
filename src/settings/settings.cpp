#include "settings/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"

namespace lumo {

namespace {
constexpr int kDefaultBitrate = 48000;
}  // namespace

void LocateSettings(Settings& settings, const std::string& programFolder,
                    const std::string& configFolder) {
  settings.programDir = programFolder;
  std::string home = programFolder;
  if (!IsWritableDir(programFolder) && !configFolder.empty()) {
    MakeDirs(configFolder);
    home = configFolder;
  }
  settings.iniPath = home + "/Lumo.ini";
  settings.lyricsDir = home + "/Lyrics";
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

void LocateSettings(Settings& settings) { LocateSettingsOf(settings, ExecutableDir()); }

void LocateSettingsOf(Settings& settings, const std::string& folder) {
  std::string config = UserConfigDir();
  std::string configFolder = config.empty() ? std::string() : config + "/lumo";
  if (IsInstalledProgramDir(folder) && !configFolder.empty()) {
    // An installed player never writes beside itself, even when it may.
    settings.programDir = folder;
    MakeDirs(configFolder);
    settings.iniPath = configFolder + "/Lumo.ini";
    settings.lyricsDir = configFolder + "/Lyrics";
    return;
  }
  LocateSettings(settings, folder, configFolder);
}

void ResetSettingsFields(Settings& settings) {
  const Settings fresh;
  settings.playMode = fresh.playMode;
  settings.volume = fresh.volume;
  settings.alwaysOnTop = fresh.alwaysOnTop;
  settings.outputMethod = fresh.outputMethod;
  settings.outputPath = fresh.outputPath;
  settings.equalizerSetting = fresh.equalizerSetting;
  settings.replayGainSetting = fresh.replayGainSetting;
  settings.replayGainPreampSetting = fresh.replayGainPreampSetting;
  settings.bitrateIndex = fresh.bitrateIndex;
  settings.lyricSiteA = fresh.lyricSiteA;
  settings.lyricSiteB = fresh.lyricSiteB;
  settings.lyricCaFile = fresh.lyricCaFile;
  settings.lyricSources = fresh.lyricSources;
  settings.lrclibBase = fresh.lrclibBase;
  settings.lyricLead = fresh.lyricLead;
}

void LoadPlayMode(Settings& settings) {
  settings.playMode = settings.theIni.GetInt(kMainSection, "PlayMode", 1);
}
void LoadVolume(Settings& settings) {
  settings.volume = settings.theIni.GetInt(kMainSection, "Volume", 100);
}
void LoadAlwaysOnTop(Settings& settings) {
  settings.alwaysOnTop = settings.theIni.GetInt(kMainSection, "AlwaysOnTop", 0);
}
void LoadOutputMethod(Settings& settings) {
  settings.outputMethod = settings.theIni.GetInt(kMainSection, "OutputMethod", 0);
}
void LoadEqualizer(Settings& settings) {
  settings.equalizerSetting = settings.theIni.GetInt(kMainSection, "Equalizer", 0);
}

namespace {
constexpr const char* kReplayGainNames[3] = {"off", "track", "album"};
}  // namespace

// An unknown mode or a pre-amp that is no number keeps the default.
void LoadReplayGain(Settings& settings) {
  std::string text;
  settings.replayGainSetting = 1;
  if (settings.theIni.GetString(kMainSection, "ReplayGainMode", &text)) {
    for (int i = 0; i < 3; ++i) {
      if (text == kReplayGainNames[i]) settings.replayGainSetting = i;
    }
  }
  settings.replayGainPreampSetting = 0;
  if (settings.theIni.GetString(kMainSection, "ReplayGainPreamp", &text)) {
    char* end = nullptr;
    double db = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0' && db >= -20.0 && db <= 20.0) {
      settings.replayGainPreampSetting = static_cast<int>(std::lround(db * 10));
    }
  }
}

void StoreReplayGain(Settings& settings) {
  const int mode = settings.replayGainSetting >= 0 && settings.replayGainSetting < 3
                       ? settings.replayGainSetting
                       : 1;
  settings.theIni.SetString(kMainSection, "ReplayGainMode", kReplayGainNames[mode]);
  char preamp[32];
  std::snprintf(preamp, sizeof preamp, "%.1f", settings.replayGainPreampSetting / 10.0);
  settings.theIni.SetString(kMainSection, "ReplayGainPreamp", preamp);
  settings.theIni.modified = 1;
}

void LoadOutputPath(Settings& settings) {
  if (!settings.theIni.GetString(kMainSection, "OutputPath", &settings.outputPath))
    settings.outputPath = kUserDefinedLabel;
}

void LoadBitrate(Settings& settings) {
  int bitrate = settings.theIni.GetInt(kMainSection, "Bitrate", kDefaultBitrate);
  settings.bitrateIndex = 0;  // a rate that is not in the table means the first one
  for (int i = 0; i < kBitrateCount; ++i) {
    if (BitrateTable[i].bitsPerSecond == bitrate) {
      settings.bitrateIndex = i;
      break;
    }
  }
}

void LoadLyricSites(Settings& settings) {
  if (!settings.theIni.GetString(kMainSection, "LyricSiteA", &settings.lyricSiteA))
    settings.lyricSiteA.clear();
  if (!settings.theIni.GetString(kMainSection, "LyricSiteB", &settings.lyricSiteB))
    settings.lyricSiteB.clear();
  if (!settings.theIni.GetString(kMainSection, "LyricCaFile", &settings.lyricCaFile))
    settings.lyricCaFile.clear();
  if (!settings.theIni.GetString(kMainSection, "LyricSources", &settings.lyricSources))
    settings.lyricSources = kDefaultLyricSources;
  if (!settings.theIni.GetString(kMainSection, "LrclibBase", &settings.lrclibBase) ||
      settings.lrclibBase.empty())
    settings.lrclibBase = kDefaultLrclibBase;
  settings.lyricLead =
      std::clamp(settings.theIni.GetInt(kMainSection, "LyricLead", kDefaultLyricLead), 0, 1000);
}

namespace {
void StoreInt(Settings& settings, const char* key, int value) {
  settings.theIni.SetInt(kMainSection, key, value);
  settings.theIni.modified = 1;
}
}  // namespace

void StorePlayMode(Settings& settings) { StoreInt(settings, "PlayMode", settings.playMode); }
void StoreVolume(Settings& settings) { StoreInt(settings, "Volume", settings.volume); }
void StoreAlwaysOnTop(Settings& settings) {
  StoreInt(settings, "AlwaysOnTop", settings.alwaysOnTop);
}
void StoreOutputMethod(Settings& settings) {
  StoreInt(settings, "OutputMethod", settings.outputMethod);
}
void StoreEqualizer(Settings& settings) {
  StoreInt(settings, "Equalizer", settings.equalizerSetting);
}
void StoreBitrate(Settings& settings, int bitsPerSecond) {
  StoreInt(settings, "Bitrate", bitsPerSecond);
}

void StoreOutputPath(Settings& settings) {
  // The file is line-based: a folder whose name holds a line break cannot
  // be stored, and is left out (the next start shows the label again).
  if (FitsOnALine(settings.outputPath)) {
    settings.theIni.SetString(kMainSection, "OutputPath", settings.outputPath);
  } else {
    settings.theIni.sections[kMainSection].erase("OutputPath");
  }
  settings.theIni.modified = 1;
}

bool LoadSettings(Settings& settings) {
  if (settings.theIni.Load(settings.iniPath, kListSection)) {
    LoadAlwaysOnTop(settings);
    LoadBitrate(settings);
    LoadEqualizer(settings);
    LoadReplayGain(settings);
    LoadVolume(settings);
    LoadPlayMode(settings);
    LoadOutputMethod(settings);
    LoadOutputPath(settings);
    LoadLyricSites(settings);
    return true;
  }
  StoreAlwaysOnTop(settings);
  StoreBitrate(settings, BitrateTable[settings.bitrateIndex].bitsPerSecond);
  StoreEqualizer(settings);
  StoreReplayGain(settings);
  StoreVolume(settings);
  StorePlayMode(settings);
  StoreOutputMethod(settings);
  StoreOutputPath(settings);
  return false;
}

}  // namespace lumo
