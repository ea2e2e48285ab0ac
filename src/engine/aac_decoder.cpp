#include "engine/aac_decoder.h"

#include <fdk-aac/aacdecoder_lib.h>

#include <cstring>
#include <vector>

namespace lumo {

namespace {
HANDLE_AACDECODER Handle(void* h) { return static_cast<HANDLE_AACDECODER>(h); }
}  // namespace

AacDecoder::~AacDecoder() { Close(); }

int AacDecoder::Open(const uint8_t* config, uint32_t length) {
  Close();
  HANDLE_AACDECODER h = aacDecoder_Open(TT_MP4_RAW, 1);
  if (!h) return 1;
  handle_ = h;
  // Streams with more channels are mixed down to stereo by the decoder.
  aacDecoder_SetParam(h, AAC_PCM_MAX_OUTPUT_CHANNELS, 2);
  // The library's output limiter delays every sample by its look-ahead,
  // which would shift the song against its declared delay and cut off its
  // end; the samples are wanted exactly as encoded.
  aacDecoder_SetParam(h, AAC_PCM_LIMITER_ENABLE, 0);
  if (config && length > 0) {
    UCHAR* buffers[1] = {const_cast<UCHAR*>(config)};
    UINT lengths[1] = {length};
    aacDecoder_ConfigRaw(h, buffers, lengths);
  }
  return 0;
}

int AacDecoder::DecodeFirstFrame(const uint8_t* unit, uint32_t length, uint8_t* sbr,
                                 uint8_t* ps, unsigned* sampleRate, uint8_t* channels) {
  if (Fill(unit, length) != 0) return 1;
  std::vector<INT_PCM> scratch(kOutputSamples);
  AAC_DECODER_ERROR err = aacDecoder_DecodeFrame(Handle(handle_), scratch.data(), kOutputSamples, 0);
  const CStreamInfo* info = aacDecoder_GetStreamInfo(Handle(handle_));
  if (info) {
    // The library reports an SBR extension object type for plain AAC-LC
    // streams too (a "no SBR" signal in their configuration), so SBR is
    // judged by its effect: an output frame twice the core frame.
    *sbr = (info->aacSamplesPerFrame > 0 && info->frameSize == 2 * info->aacSamplesPerFrame) ? 1 : 0;
    *sampleRate = info->sampleRate > 0 ? static_cast<unsigned>(info->sampleRate) : 0;
    *channels = info->numChannels > 0 ? static_cast<uint8_t>(info->numChannels) : 0;
    *ps = *sbr && info->aacNumChannels == 1 && info->numChannels == 2 ? 1 : 0;
  } else {
    *sbr = 0;
    *ps = 0;
    *sampleRate = 0;
    *channels = 0;
  }
  return err == AAC_DEC_OK ? 0 : 1;
}

int AacDecoder::Fill(const uint8_t* unit, uint32_t length) {
  if (!handle_) return 1;
  UCHAR* buffers[1] = {const_cast<UCHAR*>(unit)};
  UINT sizes[1] = {length};
  UINT valid = length;
  return aacDecoder_Fill(Handle(handle_), buffers, sizes, &valid) == AAC_DEC_OK ? 0 : 1;
}

uint32_t AacDecoder::FrameBytes() const {
  const CStreamInfo* info = aacDecoder_GetStreamInfo(Handle(handle_));
  if (!info || info->frameSize <= 0 || info->numChannels <= 0) return 0;
  long samples = static_cast<long>(info->frameSize) * info->numChannels;
  if (samples > kOutputSamples) samples = kOutputSamples;
  return static_cast<uint32_t>(samples * 2);
}

uint32_t AacDecoder::Decode(int16_t* output) {
  if (!handle_) return 0;
  AAC_DECODER_ERROR err = aacDecoder_DecodeFrame(Handle(handle_), output, kOutputSamples, 0);
  uint32_t bytes = FrameBytes();
  // A frame the library neither decoded nor concealed leaves the buffer as
  // it was; play silence rather than stale samples.
  if (!IS_OUTPUT_VALID(err)) std::memset(output, 0, bytes);
  return bytes;
}

uint32_t AacDecoder::OutputDelay() const {
  const CStreamInfo* info = handle_ ? aacDecoder_GetStreamInfo(Handle(handle_)) : nullptr;
  return info ? info->outputDelay : 0;
}

uint32_t AacDecoder::DecodeFlush(int16_t* output) {
  if (!handle_) return 0;
  AAC_DECODER_ERROR err =
      aacDecoder_DecodeFrame(Handle(handle_), output, kOutputSamples, AACDEC_FLUSH);
  return IS_OUTPUT_VALID(err) ? FrameBytes() : 0;
}

void AacDecoder::Close() {
  if (handle_) aacDecoder_Close(Handle(handle_));
  handle_ = nullptr;
}

}  // namespace lumo
