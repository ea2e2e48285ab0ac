#pragma once
// Encodes the WAV input with FDK-AAC into the M4A writer, with the
// encoder's delay and padding recorded for gapless playback.
#include <string>

#include "m4a_writer.h"
#include "options.h"
#include "wav_reader.h"

namespace aac_encoder {

// False with `error` set when the encoder refuses the input or the
// options, or reading or writing fails.
bool EncodeWav(const Options& options, WavReader& wav, M4aWriter& m4a, std::string* error);

}  // namespace aac_encoder
