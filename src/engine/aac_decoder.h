#pragma once
// A thin adapter over the FDK-AAC decoder in raw access-unit mode: it is
// configured once from the AudioSpecificConfig of the track, then each
// access unit is filled and decoded as one frame of interleaved 16-bit PCM.
// Used by one thread at a time.
#include <cstdint>

namespace lumo {

class AacDecoder {
 public:
  // Room (in 16-bit samples) that Decode may write into.
  static constexpr int kOutputSamples = 8192;

  AacDecoder() = default;
  ~AacDecoder();
  AacDecoder(const AacDecoder&) = delete;
  AacDecoder& operator=(const AacDecoder&) = delete;

  // Creates the decoder instance and configures it; 1 only when no
  // instance could be made. A rejected configuration is not reported here:
  // the first frame then fails to decode. Output is capped at two channels.
  int Open(const uint8_t* config, uint32_t length);

  // Decodes the first access unit to learn the stream's output format.
  // `sbr` is 1 when the output frame is twice the core frame (spectral band
  // replication doubles the rate); `ps` is 1 when, with SBR, a mono core
  // decodes to two channels (parametric stereo). Returns 1 when the fill or
  // the decode failed; the outputs are written only when the fill succeeded.
  int DecodeFirstFrame(const uint8_t* unit, uint32_t length, uint8_t* sbr, uint8_t* ps,
                       unsigned* sampleRate, uint8_t* channels);

  // Hands over one whole access unit; 1 on any library error.
  int Fill(const uint8_t* unit, uint32_t length);

  // Decodes one frame into `output` (room for kOutputSamples samples) and
  // returns the bytes of the frame: frameSize x channels x 2. A frame the
  // library could not conceal is returned as silence of the same length.
  uint32_t Decode(int16_t* output);

  // Samples per channel by which the library delays its output behind the
  // stream (known after the first frame); the stream's own encoder delay
  // comes on top.
  uint32_t OutputDelay() const;
  // With no more access units: pushes out one frame of the delayed output
  // (as Decode); 0 when the library has nothing more.
  uint32_t DecodeFlush(int16_t* output);

  // Safe to call repeatedly.
  void Close();

  bool IsOpen() const { return handle_ != nullptr; }

 private:
  uint32_t FrameBytes() const;
  void* handle_ = nullptr;  // HANDLE_AACDECODER
};

}  // namespace lumo
