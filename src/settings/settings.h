#pragma once
// The seven remembered user choices, the settings file's place, and the
// operations that copy each choice between its variable and `theIni`.
// The file is read once at start-up (LoadSettings) and written once at exit
// (SaveSettings, in playlist/playlist_store.h, as it also stores the
// playlist); a change during the run calls its Store operation at once.
//
// User-interface thread only.
#include <string>

#include "settings/ini_file.h"

namespace lumo {

// 0 normal, 1 list repeat, 2 single repeat, 3 shuffle.
extern int playMode;
// Output volume, 0 to 100.
extern int volume;
// 1 keeps the main window above all others.
extern int alwaysOnTop;
// 0: output beside the source file; 1: into `outputPath` (shown only).
extern int outputMethod;
// The folder chosen in the popup menu, also its menu label.
extern std::string outputPath;
// 1 when the equalizer is on: the remembered choice. The switch the
// streaming threads read is the engine's `equalizerOn`; start-up copies
// this field into it, and a change sets both (see shell/wiring).
extern int equalizerSetting;
// ReplayGain: 0 off, 1 track gain, 2 album gain ("ReplayGainMode" off /
// track / album), and the pre-amp in tenths of a decibel
// ("ReplayGainPreamp", in dB). The engine's replayGainMode and
// replayGainPreampTenths are what the streaming threads read.
extern int replayGainSetting;
extern int replayGainPreampSetting;
// Index 0 to 4 into BitrateTable.
extern int bitrateIndex;

// The lyric search: the base addresses of the two lyrics sites
// ("https://host" or "https://host:port"; empty: that site is not asked)
// and a certificate file trusted besides the system's store (empty: none).
// Read from the file only; nothing in the program changes them.
extern std::string lyricSiteA;
extern std::string lyricSiteB;
extern std::string lyricCaFile;
// The order in which the lyric search asks its sources ("LyricSources"):
// names among "lrclib", "siteA" and "siteB", separated by commas or
// blanks; "none" (or a list naming nothing known) turns online search off.
// A site without a base address is passed over.
extern std::string lyricSources;
inline constexpr const char* kDefaultLyricSources = "lrclib,siteA,siteB";
// The lyrics service's base address ("LrclibBase").
extern std::string lrclibBase;
inline constexpr const char* kDefaultLrclibBase = "https://lrclib.net";
// Centiseconds a lyric line becomes current before its time ("LyricLead",
// 0 to 1000; 0 allowed).
extern int lyricLead;
inline constexpr int kDefaultLyricLead = 50;

// The conversion bitrates with the popup-menu command of each.
struct BitrateChoice {
  int bitsPerSecond;
  int menuCommand;
};
inline constexpr BitrateChoice BitrateTable[5] = {
    {16000, 40013}, {24000, 40014}, {32000, 40015}, {48000, 40016}, {64000, 40017}};
inline constexpr int kBitrateCount = 5;

// The label of the output-folder entry while no folder was ever chosen.
inline constexpr const char* kUserDefinedLabel = "User defined";

// The settings file's section and key names.
inline constexpr const char* kMainSection = "Main";
inline constexpr const char* kListSection = "List";

// The folder of the running program; the settings file and the lyrics
// folder; set by LocateSettings.
extern std::string programDir;
extern std::string iniPath;
extern std::string lyricsDir;

// Sets programDir to `programFolder` and places "Lumo.ini" and "Lyrics"
// there when the folder is writable, else in `configFolder` (created when
// missing). Start-up passes ExecutableDir() and UserConfigDir() + "/lumo";
// tests pass folders of their own.
void LocateSettings(const std::string& programFolder, const std::string& configFolder);
// LocateSettings with the executable's folder and the user's configuration;
// an installed player (IsInstalledProgramDir) always uses the latter.
void LocateSettings();
// True when `folder` is the "bin" folder of an installation: its prefix
// holds share/applications/lumo.desktop.
bool IsInstalledProgramDir(const std::string& folder);

// Puts every field back to its value before any loading.
void ResetSettingsFields();

// Store -> field. Missing keys give the field's default.
void LoadPlayMode();
void LoadVolume();
void LoadAlwaysOnTop();
void LoadOutputMethod();
void LoadOutputPath();
void LoadEqualizer();
void LoadReplayGain();
void LoadBitrate();
// "LyricSiteA", "LyricSiteB" and "LyricCaFile"; missing keys give "".
// Also "LyricSources", "LrclibBase" and "LyricLead" (missing keys give
// their defaults).
void LoadLyricSites();

// Field -> store, marking it modified.
void StorePlayMode();
void StoreVolume();
void StoreAlwaysOnTop();
void StoreOutputMethod();
void StoreOutputPath();  // a path with a line break is left out
void StoreEqualizer();
void StoreReplayGain();
// Stores `bitsPerSecond`; callers pass BitrateTable[bitrateIndex].
void StoreBitrate(int bitsPerSecond);

// Start-up: loads `iniPath` into theIni and the fields from it, or, when
// there is no usable file, stores the fields' current values. True when
// the file was read.
bool LoadSettings();

}  // namespace lumo
