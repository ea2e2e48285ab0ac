/*
 * Holds the one sound device behind an atomic pointer, so other threads can read it without a
 * lock. SoundStartup either borrows the caller's device or opens and owns one, and SoundShutdown
 * destroys only an owned one.
 */
#include "engine/sound_output.h"

#include <cmath>
#include <memory>

#include "platform/sound_sink_sdl.h"

namespace lumo {

namespace {
std::atomic<SoundSink*> soundDevice{nullptr};
std::atomic<bool> soundReady{false};
std::unique_ptr<SoundSink> ownedDevice;  // set when the set-up opened the device
}  // namespace

int SoundStartup(const SoundConfig& config) {
  soundReady = false;
  if (config.device) {
    soundDevice = config.device;
  } else {
    ownedDevice = OpenDefaultSoundSink(config.sampleRate);
    if (!ownedDevice) return -1;
    soundDevice = ownedDevice.get();
  }
  soundReady = true;
  return 0;
}

void SoundShutdown() {
  soundReady = false;
  soundDevice = nullptr;
  ownedDevice.reset();
}

void SoundRest() {
  if (SoundSink* device = soundDevice.load()) device->Rest();
}

SoundSink* SoundDevice() { return soundDevice.load(); }

bool SoundReady() { return soundReady.load(); }

int VolumeToAttenuation(int level) {
  if (level <= 0) return kSoundVolumeMin;
  if (level >= 100) return kSoundVolumeMax;
  // Level 50 gives -3000 x log10(2), about -903.09, cut to -903. Level 1 gives -6000, so silence
  // at 0 is a separate step down.
  return static_cast<int>(-3000.0 * std::log10(100.0 / level));
}

}  // namespace lumo
