#pragma once
// What the encoder takes as it is: a RIFF/WAVE file of 16-bit PCM in two
// channels. Any other source (another format, mono, 8/24/32-bit or float
// samples) goes through the decoder first.
#include <string>

namespace lumo {

// True when the file is a WAV file whose format chunk says integer PCM
// (plain or in the extensible form), 2 channels, 16 bits per sample.
bool IsStereo16BitWav(const std::string& path);

}  // namespace lumo
