#pragma once
// The program's sound device and the mapping of a 0..100 volume to a
// buffer attenuation. Set up once by the shell after its main window exists
// (or by lumo-tool), which hands the device to its engine; torn down at
// exit after the engine is gone.
#include <atomic>

#include "platform/sound_sink.h"

namespace lumo {

struct SoundConfig {
  unsigned sampleRate = 44100;   // the rate the device is checked with
  SoundSink* device = nullptr;   // an existing device to use (tests); null: the default one
};

// Opens the device (or takes the one `config` names); 0 ok, -1 failure (no
// device: songs then do not play, and nothing else is affected). Called on
// the user-interface thread or on a start-up thread it joins.
int SoundStartup(const SoundConfig& config);
// Releases the device if the set-up opened it. Called after the playback
// engine is gone.
void SoundShutdown();

// Nothing plays for a while (start-up is over and no song started): the
// device may let go of what it holds while idle (see SoundSink::Rest) until
// the next song opens. Called on the user-interface thread.
void SoundRest();

// The device, null while there is none.
SoundSink* SoundDevice();
// 1 after a complete set-up.
bool SoundReady();

// Hundredths of a decibel for a level of 0..100: 0 is silence (-10000),
// 100 full level (0), otherwise -3000 x log10(100 / level) truncated.
int VolumeToAttenuation(int level);

}  // namespace lumo
