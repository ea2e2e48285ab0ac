#pragma once
// The sound device of this system: SDL2 audio. Each looping buffer opens
// one SDL playback device in the buffer's own format; SDL's audio thread
// takes the bytes at the play cursor and advances it, so the cursor moves
// exactly as the device consumes. SDL's driver choice applies
// (SDL_AUDIODRIVER=dummy and =disk run without a sound card).
#include <memory>
#include <string>

#include "platform/sound_sink.h"

namespace lumo {

// Starts SDL audio and checks that a 16-bit stereo device of `sampleRate`
// opens. Null when there is no usable device; `error` then says why.
std::unique_ptr<SoundSink> OpenDefaultSoundSink(unsigned sampleRate, std::string* error = nullptr);

// The name of the audio driver in use, empty when SDL audio is not started.
std::string SoundDriverName();

}  // namespace lumo
