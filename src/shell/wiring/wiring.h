#pragma once
// The composition root's wiring: what start-up connects between the
// subsystems, so that none of them reaches into another above or beside
// it. The window shell and lumo-tool call these; the subsystems only offer
// hooks.
//
// Start-up, on the user-interface thread:
//   LocateSettings(settings);
//   LoadPlayerSettings(settings, effects);  // the settings, the equalizer switch
//   ... sound, the program's PlaybackEngine ...
//   StartConversionService({&engine, listChanged, finished});
//   AddIncomingFile(playlist, settings, argument)
//     or LoadPlaylist(playlist, settings.theIni);
// During the run:
//   AddIncomingFile(playlist, settings, path)  // drops, the open dialog
//   SetEqualizer(settings, effects, on)        // the equalizer command
//   playlist.IsConverting(path)                // answered by the running jobs
// Shut-down:
//   StopConversionService();                   // ends the running jobs at once
//   ... stop and destroy the engine ...
//   if (no file argument) SaveSettings(settings, playlist);
//   playlist.Clear();
#include <functional>
#include <string>

#include "convert/conversion_queue.h"
#include "convert/conversion_worker.h"
#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "settings/settings.h"

namespace lumo {

class Playlist;

// LoadSettings, then the remembered equalizer and ReplayGain choices become
// the engines' `effects`. True when the settings file was read.
bool LoadPlayerSettings(Settings& settings, EffectValues& effects);

// Switches the equalizer (0/1) for the streaming threads and remembers it
// in the settings and their store.
void SetEqualizer(Settings& settings, EffectValues& effects, int on);
// The ReplayGain menu items (off, track, album), for the streaming threads
// and stored at once.
void SetReplayGainMode(Settings& settings, EffectValues& effects, ReplayGainChoice mode);

// The conversion options the settings give now: the bitrate of
// `bitrateIndex`, and `outputPath` as the output folder when
// `outputMethod` is kUserFolder and it is an absolute path (until a folder is
// chosen, `outputPath` holds the menu's label).
ConversionOptions ConversionOptionsFromSettings(const Settings& settings);

// Adds a file given from outside (command line, drop, open dialog): its
// path as the bytes the system gave (never re-encoded), queued for conversion with the
// settings' options unless it is an M4A file (the entry then names the M4A
// file to come), listed in `playlist` under the name after its last "/".
void AddIncomingFile(Playlist& playlist, const Settings& settings, const std::string& path);

// Stops `engine` when it plays `target`. Paths are compared byte for byte:
// on this system "Song.m4a" and "song.m4a" are two files, so one being
// written is no reason to stop the other.
void StopPlaybackOf(PlaybackEngine& engine, const std::string& target);

struct ConversionWiring {
  // The program's player: a job stops it when it plays the job's target.
  // None: nothing is stopped.
  PlaybackEngine* engine = nullptr;
  // On the worker thread when a job starts and ends: the list is redrawn.
  std::function<void()> listChanged;
  // On the worker thread after each job (see ConversionHooks::finished).
  std::function<void(const ConversionJob& job, int result, const std::string& error)> finished;
  // Jobs run side by side (ConversionJobCount).
  int jobs = 1;
};

// The setting's count of conversions side by side, or DefaultConversionJobs
// when it asks for none in particular.
int ConversionJobCount(const Settings& settings);

// Lets the playlist see the jobs in progress (Playlist::IsConverting,
// Playlist::ConversionPercent) and starts the conversion worker with these hooks; false when it
// already runs. Call after the engine exists.
bool StartConversionService(ConversionWiring wiring);

// Shut-down: ends the running jobs at once (its programs end, its
// temporary files go, no M4A file is left, the source stays), drops the
// queued jobs, waits for the worker and detaches the playlist from it.
// Harmless when it does not run.
void StopConversionService();

}  // namespace lumo
