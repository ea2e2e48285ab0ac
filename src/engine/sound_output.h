#pragma once
// The program's sound device and the mapping of a 0..100 volume to a
// buffer attenuation. Set up once by the shell after its main window exists
// (or by lumo-tool), torn down at exit after the engine is gone.
#include <atomic>

#include "platform/notify_target.h"
#include "platform/sound_sink.h"

namespace lumo {

struct SoundConfig {
  unsigned sampleRate = 44100;   // the rate the device is checked with
  unsigned sampleRate2 = 44100;  // not read
  SoundSink* device = nullptr;   // an existing device to use (tests); null: the default one
};

// Records `window` as the target of the engine's messages and opens the
// device; 0 ok, -1 failure (a null window, or no device: songs then do not
// play, and nothing else is affected).
int SoundStartup(NotifyTarget* window, const SoundConfig& config);
// Releases the device if the set-up opened it; clears the pointers.
void SoundShutdown();

// The device, null while there is none.
SoundSink* SoundDevice();
// Where the engine posts its messages; null before the set-up.
NotifyTarget* NotifyWindow();
// 1 after a complete set-up.
bool SoundReady();

// 0..100, the first argument of every PlaybackEngine::SetVolume call.
extern std::atomic<int> masterVolume;

// Hundredths of a decibel for a level of 0..100: 0 is silence (-10000),
// 100 full level (0), otherwise -3000 x log10(100 / level) truncated.
int VolumeToAttenuation(int level);

}  // namespace lumo
