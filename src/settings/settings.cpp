#include "settings/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/file_system.h"

namespace lumo {

void LocateSettings(Settings& settings, const std::string& programFolder,
                    const std::string& configFolder) {
  settings.programDir = programFolder;
  std::string home = programFolder;
  // With no configuration folder to turn to, the program folder stays home even when it is not
  // writable. Both paths below come from the one choice, so they share a folder.
  if (!IsWritableDir(programFolder) && !configFolder.empty()) {
    MakeDirs(configFolder);
    home = configFolder;
  }
  settings.iniPath = home + "/Lumo.ini";
  settings.lyricsDir = home + "/Lyrics";
}

bool IsInstalledProgramDir(const std::string& folder) {
  const std::string bin = "/bin";
  // The length test comes first: for a shorter folder the unsigned subtraction would wrap around.
  // "/usr/bin" passes and gives the prefix "/usr"; "/usr/sbin" fails because the slash belongs to
  // the suffix.
  if (folder.size() < bin.size() ||
      folder.compare(folder.size() - bin.size(), bin.size(), bin) != 0) {
    return false;
  }
  std::string prefix = folder.substr(0, folder.size() - bin.size());
  return PathExists(prefix + "/share/applications/lumo.desktop");
}

void LocateSettings(Settings& settings) { LocateSettingsOf(settings, ExecutableDir()); }

void LocateSettingsOf(Settings& settings, const std::string& folder) {
  const std::string configFolder = UserSettingsDir();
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

namespace {

// One stored setting of the "Main" section: its key, how it is read from
// the store into its member (a missing or unusable value gives the
// member's default, from a Settings that was never loaded) and written
// back, and whether a start without a settings file writes it.
struct SettingRow {
  const char* key;
  bool storedAtFirstStart;
  std::function<void(Settings&)> load;
  std::function<void(Settings&)> store;
  std::function<void(Settings&)> reset;
  std::function<const void*(const Settings&)> field;
};

const Settings& Defaults() {
  static const Settings defaults;
  return defaults;
}

template <typename T>
SettingRow Row(const char* key, bool atStart, T Settings::*member,
               std::function<void(Settings&)> load, std::function<void(Settings&)> store) {
  return {key,
          atStart,
          std::move(load),
          std::move(store),
          [member](Settings& s) { s.*member = Defaults().*member; },
          [member](const Settings& s) -> const void* { return &(s.*member); }};
}

void Modified(Settings& s) { s.theIni.modified = 1; }

// A number, kept within [low, high].
SettingRow IntRow(const char* key, bool atStart, int Settings::*member, int low = INT_MIN,
                  int high = INT_MAX) {
  return Row(
      key, atStart, member,
      [=](Settings& s) {
        s.*member = std::clamp(s.theIni.GetInt(kMainSection, key, Defaults().*member), low, high);
      },
      [=](Settings& s) {
        s.theIni.SetInt(kMainSection, key, s.*member);
        Modified(s);
      });
}

// A mode stored as its number, kept as it stands (not range-checked).
template <typename Mode>
SettingRow ModeRow(const char* key, Mode Settings::*member) {
  return Row(
      key, true, member,
      [=](Settings& s) {
        s.*member = static_cast<Mode>(
            s.theIni.GetInt(kMainSection, key, static_cast<int>(Defaults().*member)));
      },
      [=](Settings& s) {
        s.theIni.SetInt(kMainSection, key, static_cast<int>(s.*member));
        Modified(s);
      });
}

// An on/off switch: any number but 0 is on.
SettingRow FlagRow(const char* key, int Settings::*member) {
  SettingRow row = IntRow(key, false, member);
  row.load = [=](Settings& s) {
    s.*member = s.theIni.GetInt(kMainSection, key, Defaults().*member) != 0 ? 1 : 0;
  };
  return row;
}

// A text; `missing` (when given) stands for a missing key instead of the
// default, and an empty text means the default when `emptyIsDefault`.
SettingRow TextRow(const char* key, std::string Settings::*member, const char* missing = nullptr,
                   bool emptyIsDefault = false) {
  return Row(
      key, false, member,
      [=](Settings& s) {
        if (!s.theIni.GetString(kMainSection, key, &(s.*member)))
          s.*member = missing ? missing : Defaults().*member;
        else if (emptyIsDefault && (s.*member).empty())
          s.*member = Defaults().*member;
      },
      [=](Settings& s) {
        s.theIni.SetString(kMainSection, key, s.*member);
        Modified(s);
      });
}

// One of a few names, stored as the name of the member's value.
template <typename T, size_t N>
SettingRow ChoiceRow(const char* key, bool atStart, T Settings::*member,
                     const char* const (&names)[N]) {
  return Row(
      key, atStart, member,
      [=, &names](Settings& s) {
        s.*member = Defaults().*member;
        std::string text;
        if (!s.theIni.GetString(kMainSection, key, &text)) return;
        for (size_t i = 0; i < N; ++i) {
          if (text == names[i]) s.*member = static_cast<T>(i);
        }
      },
      [=, &names](Settings& s) {
        const auto i = static_cast<size_t>(s.*member);
        s.theIni.SetString(kMainSection, key,
                           names[i < N ? i : static_cast<size_t>(Defaults().*member)]);
        Modified(s);
      });
}

constexpr const char* kReplayGainNames[3] = {"off", "track", "album"};
constexpr const char* kListTitleNames[2] = {"filename", "title"};

// The pre-amp: decibels in the file (-20 to 20), tenths in the member.
SettingRow PreampRow() {
  constexpr const char* key = "ReplayGainPreamp";
  auto member = &Settings::replayGainPreampSetting;
  return Row(
      key, true, member,
      [=](Settings& s) {
        s.*member = Defaults().*member;
        std::string text;
        if (!s.theIni.GetString(kMainSection, key, &text)) return;
        char* end = nullptr;
        const double db = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && *end == '\0' && db >= -20.0 && db <= 20.0)
          s.*member = static_cast<int>(std::lround(db * 10));
      },
      [=](Settings& s) {
        char preamp[32];
        std::snprintf(preamp, sizeof preamp, "%.1f", s.*member / 10.0);
        s.theIni.SetString(kMainSection, key, preamp);
        Modified(s);
      });
}

// The conversion bitrate: bits per second in the file, an index into
// BitrateTable in the member (a rate not in the table means the first).
SettingRow BitrateRow() {
  constexpr const char* key = "Bitrate";
  auto member = &Settings::bitrateIndex;
  return Row(
      key, true, member,
      [=](Settings& s) {
        const int bitrate =
            s.theIni.GetInt(kMainSection, key, BitrateTable[Defaults().*member].bitsPerSecond);
        s.*member = 0;
        for (int i = 0; i < kBitrateCount; ++i) {
          if (BitrateTable[i].bitsPerSecond == bitrate) s.*member = i;
        }
      },
      [=](Settings& s) {
        s.theIni.SetInt(kMainSection, key,
                        BitrateTable[std::clamp(s.*member, 0, kBitrateCount - 1)].bitsPerSecond);
        Modified(s);
      });
}

// The output folder: the label when never chosen; the file is line-based,
// so a folder whose name holds a line break is left out (the next start
// shows the label again).
SettingRow OutputPathRow() {
  SettingRow row = TextRow("OutputPath", &Settings::outputPath, kUserDefinedLabel);
  row.storedAtFirstStart = true;
  row.store = [](Settings& s) {
    if (FitsOnALine(s.outputPath)) {
      s.theIni.SetString(kMainSection, "OutputPath", s.outputPath);
    } else {
      s.theIni.sections[kMainSection].erase("OutputPath");
    }
    Modified(s);
  };
  return row;
}

// Every stored setting, in the order a first start writes them.
const std::vector<SettingRow>& Rows() {
  static const std::vector<SettingRow> rows = {
      IntRow("AlwaysOnTop", true, &Settings::alwaysOnTop),
      BitrateRow(),
      IntRow("Equalizer", true, &Settings::equalizerSetting),
      ChoiceRow("ReplayGainMode", true, &Settings::replayGainSetting, kReplayGainNames),
      PreampRow(),
      IntRow("Volume", true, &Settings::volume),
      ModeRow("PlayMode", &Settings::playMode),
      ModeRow("OutputMethod", &Settings::outputMethod),
      OutputPathRow(),
      TextRow("LyricSiteA", &Settings::lyricSiteA),
      TextRow("LyricSiteB", &Settings::lyricSiteB),
      TextRow("LyricCaFile", &Settings::lyricCaFile),
      TextRow("LyricSources", &Settings::lyricSources),
      TextRow("LrclibBase", &Settings::lrclibBase, nullptr, true),
      IntRow("LyricLead", false, &Settings::lyricLead, 0, 1000),
      ChoiceRow("ListTitles", false, &Settings::listTitles, kListTitleNames),
      IntRow("ConversionJobs", false, &Settings::conversionJobs, 0),
      TextRow("TextMode", &Settings::textMode),
      FlagRow("LyricTranslations", &Settings::lyricTranslations),
      FlagRow("LyricSearch", &Settings::lyricSearch),
  };
  return rows;
}

}  // namespace

void ResetSettingsFields(Settings& settings) {
  for (const SettingRow& row : Rows()) row.reset(settings);
}

void StoreSettingField(Settings& settings, const void* field) {
  for (const SettingRow& row : Rows()) {
    if (row.field(settings) == field) row.store(settings);
  }
  // The pre-amp travels with the ReplayGain mode, as it always was stored.
  if (field == &settings.replayGainSetting)
    StoreSetting(settings, &Settings::replayGainPreampSetting);
}

bool LoadSettings(Settings& settings) {
  if (settings.theIni.Load(settings.iniPath, kListSection)) {
    for (const SettingRow& row : Rows()) row.load(settings);
    return true;
  }
  for (const SettingRow& row : Rows()) {
    if (row.storedAtFirstStart) row.store(settings);
  }
  return false;
}

}  // namespace lumo
