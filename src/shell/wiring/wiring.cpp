/*
 * Connects the settings store, the effect values, the playlist and the conversion worker through
 * plain functions that keep no state of their own. Setting changes go to both the store's globals
 * and the live effects, and incoming paths pass through the conversion queue before they are
 * listed.
 */
#include "shell/wiring/wiring.h"

#include "engine/effect_values.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "text/lyric_store.h"

namespace lumo {

bool LoadPlayerSettings(EffectValues& effects) {
  bool loaded = LoadSettings();
  // Copied even when loading failed, so the effects always match the settings globals.
  effects.equalizerOn = equalizerSetting;
  effects.replayGainMode = replayGainSetting;
  effects.replayGainPreampTenths = replayGainPreampSetting;
  return loaded;
}

void SetReplayGainMode(EffectValues& effects, int mode) {
  replayGainSetting = mode;
  effects.replayGainMode = mode;
  StoreReplayGain();
}

void SetEqualizer(EffectValues& effects, int on) {
  equalizerSetting = on;
  effects.equalizerOn = on;
  StoreEqualizer();
}

ConversionOptions ConversionOptionsFromSettings() {
  ConversionOptions options;
  // An index outside the table leaves the default bitrate of ConversionOptions.
  if (bitrateIndex >= 0 && bitrateIndex < kBitrateCount) {
    options.bitrate = BitrateTable[bitrateIndex].bitsPerSecond;
  }
  if (outputMethod == 1 && outputPath.rfind('/', 0) == 0) options.outputFolder = outputPath;
  return options;
}

void AddIncomingFile(Playlist& playlist, const std::u16string& path) {
  std::string narrow = ConvertNameToBig5(path);
  // A file that is not an M4A file is queued for conversion and listed
  // under the name of the M4A file it becomes.
  QueueConversion(&narrow, ConversionOptionsFromSettings());
  AddFileToPlaylist(playlist, narrow);
}

void StopPlaybackOf(PlaybackEngine& engine, const std::string& target) {
  // Without the empty check, an empty target would match an engine whose path is empty.
  if (!target.empty() && engine.filePath() == target) engine.Stop();
}

bool StartConversionService(ConversionWiring wiring) {
  ConversionHooks hooks;
  if (wiring.engine) {
    PlaybackEngine* engine = wiring.engine;
    // Holds a bare pointer, so the engine must outlive the worker.
    hooks.releaseTarget = [engine](const std::string& target) { StopPlaybackOf(*engine, target); };
  }
  hooks.listChanged = std::move(wiring.listChanged);
  hooks.finished = std::move(wiring.finished);
  hooks.progress = wiring.progress;
  SetConversionTargetSource(ConversionTarget);
  return StartConversionWorker(std::move(hooks));
}

void StopConversionService() {
  // The worker ends first, so the target source stays in place while a job is still winding down.
  StopConversionWorker();
  SetConversionTargetSource({});
}

}  // namespace lumo
