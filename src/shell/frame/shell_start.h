#pragma once
// The start-up steps both shells take before their window, in this order:
// StartSettings once the settings are located, StartSkin once the script
// shown is known (its fonts), StartEngine. Each shell then makes the frame
// over them, its window, and takes the first rows of the saved list.
// User-interface thread only.
#include <memory>
#include <string>
#include <utility>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "settings/settings.h"

namespace lumo {

// The lyric folder made, the settings and the effect values loaded, the
// random draw (shuffle) seeded.
void StartSettings(Settings& settings, EffectValues& effects);
// The skin, the composition surface and the fonts (the faces the first
// picture needs from the matches remembered beside the settings), the
// lyric panel's background captured. "" when done, else the text of the
// fatal error ("Cannot Load HighL.pcx File!", ...).
std::string StartSkin(const Settings& settings, Skin& skin);
// The engine at the settings' volume, its events to `events` (on its
// streaming thread); the sound device is handed to it later (SetSoundSink).
std::unique_ptr<PlaybackEngine> StartEngine(EffectValues& effects, const Settings& settings,
                                            EngineEventHandler events);

}  // namespace lumo
