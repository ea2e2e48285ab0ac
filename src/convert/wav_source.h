#pragma once
// What the encoder takes as it is: a RIFF/WAVE file of 16-bit PCM in two
// channels at 16 kHz or more (HE-AAC v2 has no lower rates). Any other
// source (another format, mono, 8/24/32-bit or float samples, 8 kHz
// speech) goes through the decoder first.
#include <cstdint>
#include <string>

namespace lumo {

// The lowest sample rate the HE-AAC v2 encoder accepts.
inline constexpr uint32_t kMinEncoderRate = 16000;

struct WavFormat {
  bool pcm = false;  // integer PCM (plain or in the extensible form)
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
};

// Reads the format chunk of a WAV file; false when it is none.
bool ReadWavFormat(const std::string& path, WavFormat* format);

// True when the file is a WAV file the encoder takes as it is.
bool IsEncoderReadyWav(const std::string& path);

}  // namespace lumo
