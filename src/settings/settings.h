#pragma once
// The seven remembered user choices (and the lyric search's settings), the
// settings file's place, gathered in one Settings object with their store
// `theIni`, and the operations that copy each choice between its member
// and the store.
// The file is read once at start-up (LoadSettings) and written once at exit
// (SaveSettings, in playlist/playlist_store.h, as it also stores the
// playlist); a change during the run calls its Store operation at once.
//
// User-interface thread only.
#include <string>

#include "settings/ini_file.h"

namespace lumo {

// The defaults of the lyric search's settings.
inline constexpr const char* kDefaultLyricSources = "lrclib,siteA,siteB";
inline constexpr const char* kDefaultLrclibBase = "https://lrclib.net";
inline constexpr int kDefaultLyricLead = 50;

// The order songs follow ("PlayMode", stored as its number): normal stops
// after the last song, list repeat goes round, single repeat plays the song
// again, shuffle draws one. A number from the file is kept as it stands;
// an unknown one repeats the song at its end like single repeat.
enum class PlayMode { kNormal = 0, kListRepeat = 1, kSingleRepeat = 2, kShuffle = 3 };

// Where conversions write ("OutputMethod", stored as its number): beside
// the source file, or into `outputPath`. A number from the file is kept as
// it stands (the menu checks the folder for any but 0; only 1 writes there).
enum class OutputMethod { kBesideSource = 0, kUserFolder = 1 };

// The remembered ReplayGain choice ("ReplayGainMode": off / track /
// album); the engine's values (engine/effect_values.h) are the same
// numbers.
enum class ReplayGainChoice { kOff = 0, kTrack = 1, kAlbum = 2 };

// How the list names its songs ("ListTitles"): by their tags ("artist -
// title", or the title alone; "title") or by their file names ("filename").
enum class ListTitleMode { kFileName = 0, kTags = 1 };

// Every stored setting, the places derived at start-up, and the store they
// are kept in. The composition root (or a tool, a benchmark, a test) makes
// one and hands it to whatever reads or changes a setting; its members
// start with their values before any loading.
struct Settings {
  PlayMode playMode = PlayMode::kListRepeat;
  // Output volume, 0 to 100.
  int volume = 100;
  // 1 keeps the main window above all others.
  int alwaysOnTop = 0;
  // Beside the source file, or into `outputPath` (shown only).
  OutputMethod outputMethod = OutputMethod::kBesideSource;
  // The folder chosen in the popup menu, also its menu label.
  std::string outputPath;
  // 1 when the equalizer is on: the remembered choice. The switch the
  // streaming threads read is the engine's `equalizerOn`; start-up copies
  // this field into it, and a change sets both (see shell/wiring).
  int equalizerSetting = 0;
  // ReplayGain: off, track gain or album gain, and the pre-amp in tenths
  // of a decibel ("ReplayGainPreamp", in dB). The engine's replayGainMode
  // and replayGainPreampTenths are what the streaming threads read.
  ReplayGainChoice replayGainSetting = ReplayGainChoice::kTrack;
  int replayGainPreampSetting = 0;
  // Index 0 to 4 into BitrateTable.
  int bitrateIndex = 3;
  // How many conversions run side by side ("ConversionJobs"); 0: as many
  // as the processor has cores, less one. Read from the file only.
  int conversionJobs = 0;

  // What the list's rows show; stored only once changed.
  ListTitleMode listTitles = ListTitleMode::kTags;

  // The lyric search: the base addresses of the two lyrics sites
  // ("https://host" or "https://host:port"; empty: that site is not asked)
  // and a certificate file trusted besides the system's store (empty: none).
  // Read from the file only; nothing in the program changes them.
  std::string lyricSiteA;
  std::string lyricSiteB;
  std::string lyricCaFile;
  // The order in which the lyric search asks its sources ("LyricSources"):
  // names among "lrclib", "siteA" and "siteB", separated by commas or
  // blanks; "none" (or a list naming nothing known) turns online search off.
  // A site without a base address is passed over.
  std::string lyricSources = kDefaultLyricSources;
  // The lyrics service's base address ("LrclibBase").
  std::string lrclibBase = kDefaultLrclibBase;
  // Centiseconds a lyric line becomes current before its time ("LyricLead",
  // 0 to 1000; 0 allowed).
  int lyricLead = kDefaultLyricLead;
  // 1: a lyric line's translation is shown under it ("LyricTranslations").
  int lyricTranslations = 1;
  // 0: no online lyric search, whatever the sources ("LyricSearch").
  int lyricSearch = 1;
  // How Chinese texts are shown ("TextMode"): "auto" (by the listener's
  // language), "simplified" or "traditional" (text/text_mode.h).
  std::string textMode = "auto";

  // The folder of the running program; the settings file and the lyrics
  // folder; set by LocateSettings.
  std::string programDir;
  std::string iniPath;
  std::string lyricsDir;

  // The store `theIni`: the file's sections as read at start-up, every
  // change of a setting (and the playlist, playlist/playlist_store.h)
  // copied in at once, written back at exit. A member, so that the
  // settings and the store they are copied to always travel together.
  IniFile theIni;
};

// The conversion bitrates (the popup menu's item of each is in
// shell/frame/menu_ids.h).
struct BitrateChoice {
  int bitsPerSecond;
};
inline constexpr BitrateChoice BitrateTable[5] = {{16000}, {24000}, {32000}, {48000}, {64000}};
inline constexpr int kBitrateCount = 5;

// The label of the output-folder entry while no folder was ever chosen.
inline constexpr const char* kUserDefinedLabel = "User defined";

// The settings file's section and key names.
inline constexpr const char* kMainSection = "Main";
inline constexpr const char* kListSection = "List";

// Sets programDir to `programFolder` and places "Lumo.ini" and "Lyrics"
// (iniPath, lyricsDir) there when the folder is writable, else in
// `configFolder` (created when missing). Start-up passes ExecutableDir() and
// UserSettingsDir(); tests pass folders of their own.
void LocateSettings(Settings& settings, const std::string& programFolder,
                    const std::string& configFolder);
// LocateSettings with the executable's folder and the user's configuration;
// an installed player (IsInstalledProgramDir) always uses the latter.
void LocateSettings(Settings& settings);
// The same for the player in `programFolder` (lumo-tool names the folders
// of the player beside it).
void LocateSettingsOf(Settings& settings, const std::string& programFolder);
// True when `folder` is the "bin" folder of an installation: its prefix
// holds share/applications/lumo.desktop.
bool IsInstalledProgramDir(const std::string& folder);

// Puts every stored setting (not the places, not the store) back to its
// value before any loading.
void ResetSettingsFields(Settings& settings);

// Field -> store, marking it modified: the setting kept in `member`
// (&Settings::playMode, &Settings::bitrateIndex, ...). Storing the
// ReplayGain mode stores the pre-amp with it; a folder whose name holds a
// line break is left out of "OutputPath".
void StoreSettingField(Settings& settings, const void* field);
template <typename T>
void StoreSetting(Settings& settings, T Settings::*member) {
  StoreSettingField(settings, &(settings.*member));
}

// Start-up: loads `iniPath` into theIni and every setting from it (a
// missing or unusable value gives the member's default; "OutputPath" gives
// the label), or, when there is no usable file, stores the fields' current
// values of those a first start writes. True when
// the file was read. The playlist's section waits unparsed in theIni
// until LoadPlaylist reads it.
bool LoadSettings(Settings& settings);

}  // namespace lumo
