/*
 * Connects settings, effects, playlist, playback engine and conversion worker by copying values
 * and installing callbacks. Changes to an effect go to the settings, the live effects and the
 * store together. The conversion service gives the worker its hooks and the playlist a source of
 * running jobs, and stopping it undoes both.
 */
#include "shell/wiring/wiring.h"

#include "engine/effect_values.h"
#include "platform/path_form.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "text/lyric_store.h"

namespace lumo {

bool LoadPlayerSettings(Settings& settings, EffectValues& effects) {
  // A failed load doesn't end the function: the effects then take whatever values the settings
  // hold.
  bool loaded = LoadSettings(settings);
  effects.equalizerOn = settings.equalizerSetting;
  effects.replayGainMode = static_cast<int>(settings.replayGainSetting);
  effects.replayGainPreampTenths = settings.replayGainPreampSetting;
  return loaded;
}

// The remembered choice and the engine's mode are the same numbers.
static_assert(static_cast<int>(ReplayGainChoice::kOff) == kReplayGainOff &&
              static_cast<int>(ReplayGainChoice::kTrack) == kReplayGainTrack &&
              static_cast<int>(ReplayGainChoice::kAlbum) == kReplayGainAlbum);

void SetReplayGainMode(Settings& settings, EffectValues& effects, ReplayGainChoice mode) {
  // Assigned before StoreSetting, which receives the settings and the member to store, not the
  // value.
  settings.replayGainSetting = mode;
  effects.replayGainMode = static_cast<int>(mode);
  StoreSetting(settings, &Settings::replayGainSetting);
}

void SetEqualizer(Settings& settings, EffectValues& effects, int on) {
  settings.equalizerSetting = on;
  effects.equalizerOn = on;
  StoreSetting(settings, &Settings::equalizerSetting);
}

ConversionOptions ConversionOptionsFromSettings(const Settings& settings) {
  ConversionOptions options;
  // An index outside the table leaves the bitrate that ConversionOptions starts with.
  if (settings.bitrateIndex >= 0 && settings.bitrateIndex < kBitrateCount) {
    options.bitrate = BitrateTable[settings.bitrateIndex].bitsPerSecond;
  }
  if (settings.outputMethod == OutputMethod::kUserFolder &&
      IsAbsolutePath(InnerPath(settings.outputPath)))
    options.outputFolder = InnerPath(settings.outputPath);
  return options;
}

int ConversionJobCount(const Settings& settings) {
  // Zero and negative counts both mean the default; a setting of 3 gives 3.
  return settings.conversionJobs > 0 ? settings.conversionJobs : DefaultConversionJobs();
}

void AddIncomingFile(Playlist& playlist, const Settings& settings, const std::string& path) {
  // QueueConversion may rewrite the name through the pointer, so it works on a copy of the
  // caller's path.
  std::string narrow = path;
  // A file that is not an M4A file is queued for conversion and listed
  // under the name of the M4A file it becomes.
  QueueConversion(&narrow, ConversionOptionsFromSettings(settings));
  AddFileToPlaylist(playlist, narrow);
}

void StopPlaybackOf(PlaybackEngine& engine, const std::string& target) {
  // The check for an empty target keeps it from matching an engine whose path is empty too.
  if (!target.empty() && engine.filePath() == target) engine.Stop();
}

bool StartConversionService(ConversionWiring wiring) {
  ConversionHooks hooks;
  if (wiring.engine) {
    // The hook keeps this bare pointer, not the wiring, whose members are moved from below. The
    // engine must therefore outlive the worker: stop the service before destroying it.
    PlaybackEngine* engine = wiring.engine;
    hooks.releaseTarget = [engine](const std::string& target) { StopPlaybackOf(*engine, target); };
  }
  hooks.listChanged = std::move(wiring.listChanged);
  hooks.finished = std::move(wiring.finished);
  // Set before the worker starts, so the source is in place for the first job. Each call builds a
  // new list of the jobs running at that moment.
  SetConversionSource([] {
    std::vector<ConvertingFile> files;
    for (const RunningConversion& job : RunningConversions())
      files.push_back({job.targetPath, job.percent});
    return files;
  });
  return StartConversionWorker(std::move(hooks), wiring.jobs);
}

void StopConversionService() {
  // The worker ends first, so the source stays in place for as long as jobs may run.
  StopConversionWorker();
  SetConversionSource({});
}

}  // namespace lumo
