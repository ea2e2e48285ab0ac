// settings: what start-up makes of a settings file.
#include <cstdio>

#include "command.h"
#include "engine/effect_values.h"
#include "platform/file_system.h"
#include "playlist/playlist.h"
#include "playlist/playlist_store.h"
#include "settings/settings.h"
#include "shell/wiring/wiring.h"

namespace lumo::tool {
namespace {

// Prints the fields after LoadSettings and LoadPlaylist, then one line per
// playlist entry: "entry=PATH<TAB>LYRICFILE". Status 1 when the file could
// not be read (the values printed are then the defaults).
int RunSettings(const Args& args) {
  if (args.size() != 1) return Usage("settings");
  Settings settings;
  settings.iniPath = args[0];
  EffectValues effects;
  bool loaded = LoadPlayerSettings(settings, effects);
  Playlist playlist;
  LoadPlaylist(playlist, settings.theIni);
  std::printf(
      "playMode=%d\nvolume=%d\nalwaysOnTop=%d\noutputMethod=%d\noutputPath=%s\n"
      "equalizerOn=%d\nbitrateIndex=%d\nbitrate=%d\ncurrentSongNo=%d\n",
      static_cast<int>(settings.playMode), settings.volume, settings.alwaysOnTop,
      static_cast<int>(settings.outputMethod), settings.outputPath.c_str(),
      effects.equalizerOn.load(), settings.bitrateIndex,
      BitrateTable[settings.bitrateIndex].bitsPerSecond, playlist.currentSongNo);
  for (int i = 0; i < playlist.Count(); ++i) {
    const PlaylistEntry* entry = playlist.EntryAt(i);
    std::printf("entry=%s\t%s\n", entry->path.c_str(), entry->lyricFile.c_str());
  }
  if (!loaded && PathExists(args[0])) {
    // Something is there, but no file start-up would read (a FIFO, a
    // device, a file far too large).
    return Fail(args[0] + ": not a settings file; defaults shown", 1);
  }
  if (!loaded) return Fail(args[0] + ": no settings file; defaults shown", 1);
  return 0;
}

ToolCommand settings{"settings", "FILE",
                     "print the settings and playlist that start-up loads from FILE", &RunSettings};

}  // namespace
}  // namespace lumo::tool
