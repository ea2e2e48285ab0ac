#pragma once
// The program's sound device and the mapping of a 0..100 volume to a
// buffer attenuation. Set up once by the shell after its main window exists
// (or by lumo-tool), torn down at exit after the engine is gone.
#include <atomic>

#include "engine/engine_events.h"
#include "platform/sound_sink.h"

namespace lumo {

struct SoundConfig {
  unsigned sampleRate = 44100;   // the rate the device is checked with
  unsigned sampleRate2 = 44100;  // not read
  SoundSink* device = nullptr;   // an existing device to use (tests); null: the default one
};

// Records `notify` as the receiver of the engine's events and opens the
// device; 0 ok, -1 failure (no handler, or no device: songs then do not
// play, and nothing else is affected). Called on the user-interface thread.
int SoundStartup(EngineEventHandler notify, const SoundConfig& config);
// Releases the device if the set-up opened it and forgets the handler.
// Called after the playback engine is gone.
void SoundShutdown();

// Nothing plays for a while (start-up is over and no song started): the
// device may let go of what it holds while idle (see SoundSink::Rest) until
// the next song opens. Called on the user-interface thread.
void SoundRest();

// The device, null while there is none.
SoundSink* SoundDevice();
// Hands `event` to the registered handler (nothing before the set-up or
// after the shut-down). Called by the engine's streaming threads.
void NotifyEngineEvent(EngineEvent event);
// 1 after a complete set-up.
bool SoundReady();

// Hundredths of a decibel for a level of 0..100: 0 is silence (-10000),
// 100 full level (0), otherwise -3000 x log10(100 / level) truncated.
int VolumeToAttenuation(int level);

}  // namespace lumo
