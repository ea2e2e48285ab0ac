// The Windows build has no sound output yet: the engine reports that there
// is no sound device, as it does on a system without one.
#include "platform/sound_sink_sdl.h"

namespace lumo {

std::unique_ptr<SoundSink> OpenDefaultSoundSink(unsigned sampleRate, std::string* error) {
  if (error) *error = "no sound output in this Windows build";
  return nullptr;
}

std::string SoundDriverName() { return {}; }

}  // namespace lumo
