/*
 * Turns loaded settings into a drawable skin and a silent engine: the Settings and EffectValues
 * filled by the first step feed the later two, and a failed skin is reported as text, not thrown.
 */
#include "shell/frame/shell_start.h"

#include <cstdlib>
#include <ctime>

#include "lyrics/lyric_panel.h"
#include "platform/file_system.h"
#include "platform/glyph_rasterizer.h"
#include "shell/frame/player_frame.h"
#include "shell/wiring/wiring.h"

namespace lumo {

void StartSettings(Settings& settings, EffectValues& effects) {
  // Takes lyricsDir as the caller set it, since the load comes after.
  MakeDirs(settings.lyricsDir);
  LoadPlayerSettings(settings, effects);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

std::string StartSkin(const Settings& settings, Skin& skin) {
  // Keeps the slash: "conf/a.ini" gives "conf/FontMatches.cache". Without a slash, npos + 1 wraps
  // to 0 and the bare file name remains.
  UseFontMatchCache(settings.iniPath.substr(0, settings.iniPath.rfind('/') + 1) +
                    "FontMatches.cache");
  const char* failedImage = "";
  // A failure that leaves failedImage empty is reported as the surface's.
  if (!SetUpFrameGraphics(skin, kFormat565, &failedImage))
    return *failedImage ? std::string("Cannot Load ") + failedImage + " File!"
                        : std::string("Create primary surface failure!");
  CaptureLyricPanelBackground(*skin.compositionSurface, skin.gameTool);
  return {};
}

std::unique_ptr<PlaybackEngine> StartEngine(EffectValues& effects, const Settings& settings,
                                            EngineEventHandler events) {
  // The sound device comes later (SetSoundSink), once the window shows.
  auto engine = std::make_unique<PlaybackEngine>(effects, nullptr, std::move(events));
  engine->ResetVolume();
  // Read once here, so StartSettings must have run.
  engine->SetVolume(effects.masterVolume, settings.volume);
  return engine;
}

}  // namespace lumo
