/*
 * Turns 16-bit PCM from a WAV reader into raw AAC frames and hands them to an M4A writer, then
 * gives that writer the figures a player needs to trim the result. EncodeWav drives it: the
 * encoder is opened and configured, the whole input is fed through EncodeOnce, and the encoder is
 * flushed until it reports its end. Only after that are the frame count and the padding known, so
 * the track's description is built last and passed to Finish. Errors travel as a false result with
 * a message in `error`.
 */
#include "aac_encode.h"

#include <fdk-aac/aacenc_lib.h>

#include <vector>

#include "progress_line.h"

namespace aac_encoder {

namespace {

constexpr int kRawTransport = 0;        // frames without headers, for MP4
constexpr int kExplicitCompatible = 1;  // SBR and PS signalled after an LC config
constexpr int kWavChannelOrder = 1;

// The FDK encoder's handle, closed when it goes out of scope.
class FdkEncoder {
 public:
  // Also covers an Open that failed halfway: the handle is closed whichever step refused.
  ~FdkEncoder() {
    if (handle_ != nullptr) aacEncClose(&handle_);
  }
  bool Open(const Options& options, const WavFormat& format, std::string* error);
  HANDLE_AACENCODER Handle() const { return handle_; }
  const AACENC_InfoStruct& Info() const { return info_; }

 private:
  HANDLE_AACENCODER handle_ = nullptr;
  AACENC_InfoStruct info_{};
};

// The order matters: the handle is opened, the parameters are set, an empty encode call applies
// them, and only then does aacEncInfo describe the configured encoder. EncodeAll sizes its buffers
// from that description.
bool FdkEncoder::Open(const Options& options, const WavFormat& format, std::string* error) {
  if (aacEncOpen(&handle_, 0, 0) != AACENC_OK) {
    *error = "cannot open the AAC encoder";
    return false;
  }
  // Each value carries a name so that a refusal can say which setting failed. Input that is not
  // mono is set up as two channels, so the format must have one or two.
  const struct {
    AACENC_PARAM param;
    UINT value;
    const char* name;
  } settings[] = {
      {AACENC_AOT, static_cast<UINT>(options.profile), "profile"},
      {AACENC_BITRATE, static_cast<UINT>(options.bitrate), "bitrate"},
      {AACENC_SAMPLERATE, format.sampleRate, "sample rate"},
      {AACENC_CHANNELMODE, static_cast<UINT>(format.channels == 1 ? MODE_1 : MODE_2),
       "channel mode"},
      {AACENC_CHANNELORDER, kWavChannelOrder, "channel order"},
      {AACENC_TRANSMUX, kRawTransport, "transport"},
      {AACENC_SIGNALING_MODE, kExplicitCompatible, "signaling mode"},
      {AACENC_AFTERBURNER, 1, "afterburner"},
  };
  for (const auto& s : settings) {
    if (aacEncoder_SetParam(handle_, s.param, s.value) != AACENC_OK) {
      *error = std::string("the AAC encoder refuses the ") + s.name + " " + std::to_string(s.value);
      return false;
    }
  }
  // With null buffers aacEncEncode encodes nothing; it initialises the encoder with the parameters
  // set above. Combinations that were accepted one by one can still be refused here, hence the
  // message listing all of them.
  if (aacEncEncode(handle_, nullptr, nullptr, nullptr, nullptr) != AACENC_OK ||
      aacEncInfo(handle_, &info_) != AACENC_OK) {
    *error = "the AAC encoder refuses these settings (profile " + std::to_string(options.profile) +
             ", " + std::to_string(format.sampleRate) + " Hz, " + std::to_string(format.channels) +
             " channels, " + std::to_string(options.bitrate) + " bit/s)";
    return false;
  }
  return true;
}

// One call of the encoder: `count` samples (-1: flush); the frame it
// gives, if any, goes to the writer. Returns the encoder's status.
AACENC_ERROR EncodeOnce(HANDLE_AACENCODER handle, int16_t* samples, int count,
                        std::vector<uint8_t>& out, M4aWriter& m4a, int* consumed,
                        std::string* error) {
  void* inPtr = samples;
  // Sizes are in bytes and samples take two: 2048 samples give 4096. A flush has no input, so its
  // size is 0.
  INT inId = IN_AUDIO_DATA, inSize = count > 0 ? count * 2 : 0, inElement = 2;
  AACENC_BufDesc in{1, &inPtr, &inId, &inSize, &inElement};
  void* outPtr = out.data();
  INT outId = OUT_BITSTREAM_DATA, outSize = static_cast<INT>(out.size()), outElement = 1;
  AACENC_BufDesc outDesc{1, &outPtr, &outId, &outSize, &outElement};
  // The count covers the samples of all channels together, and `consumed` comes back in the same
  // unit. A count of -1 tells the encoder that the input has ended.
  AACENC_InArgs inArgs{count, 0};
  AACENC_OutArgs outArgs{};
  AACENC_ERROR status = aacEncEncode(handle, &in, &outDesc, &inArgs, &outArgs);
  *consumed = outArgs.numInSamples;
  // No output bytes is normal while the encoder is still filling its buffers. A failed write is
  // returned as an encoder error so that the callers' loops stop; the writer's own message stays
  // in `error`.
  if (status == AACENC_OK && outArgs.numOutBytes > 0 &&
      !m4a.WriteFrame(out.data(), static_cast<size_t>(outArgs.numOutBytes), error)) {
    return AACENC_ENCODE_ERROR;
  }
  // The end of a flush is not a failure and leaves no message.
  if (status != AACENC_OK && status != AACENC_ENCODE_EOF && error->empty()) {
    *error = "the AAC encoder failed (error " + std::to_string(status) + ")";
  }
  return status;
}

// Feeds the whole input, then flushes; returns the input frames read.
bool EncodeAll(const FdkEncoder& encoder, WavReader& wav, M4aWriter& m4a, uint64_t* frames,
               std::string* error) {
  const WavFormat& format = wav.Format();
  const AACENC_InfoStruct& info = encoder.Info();
  // frameLength counts samples per channel, so stereo needs twice as many: 1024 gives room for
  // 2048.
  std::vector<int16_t> samples(info.frameLength * format.channels);
  std::vector<uint8_t> out(info.maxOutBufBytes);
  ProgressLine progress(format.sampleRate, format.knownLength, format.frames);
  progress.Update(0);
  *frames = 0;
  for (;;) {
    size_t got = wav.Read(samples.data(), info.frameLength);
    // Zero means the end of the input or a read error; Failed() below tells them apart.
    if (got == 0) break;
    *frames += got;
    int count = static_cast<int>(got * format.channels), offset = 0, consumed = 0;
    // The encoder may take only part of the block, so the rest is offered again from where it
    // stopped.
    while (offset < count) {
      if (EncodeOnce(encoder.Handle(), samples.data() + offset, count - offset, out, m4a, &consumed,
                     error) != AACENC_OK) {
        return false;
      }
      offset += consumed;
    }
    progress.Update(*frames);
  }
  if (wav.Failed()) {
    *error = "reading the WAV input failed";
    return false;
  }
  int consumed = 0;
  AACENC_ERROR status = AACENC_OK;
  // Each call can bring out one more buffered frame; the loop ends when the status turns to
  // AACENC_ENCODE_EOF, and any other status is a failure. Without the flush the last samples would
  // be lost.
  while (status == AACENC_OK) {
    status = EncodeOnce(encoder.Handle(), samples.data(), -1, out, m4a, &consumed, error);
  }
  if (status != AACENC_ENCODE_EOF) return false;
  progress.Finish(*frames);
  return true;
}

}  // namespace

// The writer must already be open and hold no frames, since its frame count is used for the
// padding below. On failure the output is left unfinished for the caller to deal with.
bool EncodeWav(const Options& options, WavReader& wav, M4aWriter& m4a, std::string* error) {
  FdkEncoder encoder;
  if (!encoder.Open(options, wav.Format(), error)) return false;
  uint64_t frames = 0;
  if (!EncodeAll(encoder, wav, m4a, &frames, error)) return false;
  const AACENC_InfoStruct& info = encoder.Info();
  // With SBR at two rates the core, and the media's clock, run at half
  // the input's rate.
  const unsigned scale = info.frameLength >= 2048 ? 2 : 1;
  M4aTrack track;
  // For 44100 Hz input and a frameLength of 2048 the scale is 2: the clock runs at 22050 and a
  // frame lasts 1024 ticks.
  track.timescale = wav.Format().sampleRate / scale;
  track.frameTicks = info.frameLength / scale;
  track.channels = wav.Format().channels;
  track.config.assign(info.confBuf, info.confBuf + info.confSize);
  // Read back from the encoder, which may have settled on another rate than the one asked for.
  track.bitrate = static_cast<uint32_t>(aacEncoder_GetParam(encoder.Handle(), AACENC_BITRATE));
  // The core's delay: a decoder's SBR stage makes up for its own.
  track.delay = info.nDelayCore / scale;
  // Rounded up so that an odd last frame is kept: 100001 input frames at scale 2 give 50001 ticks.
  track.length = (frames + scale - 1) / scale;
  const uint64_t ticks = uint64_t{m4a.Frames()} * track.frameTicks;
  // What the coded frames hold beyond delay and audio: 100 frames of 1024 ticks, a delay of 2048
  // and a length of 100000 leave 352. The comparison keeps the unsigned subtraction from wrapping
  // below zero.
  track.padding = ticks > track.delay + track.length ? ticks - track.delay - track.length : 0;
  track.encoder =
      "Lumo AAC encoder, libfdk-aac, CBR " + std::to_string(track.bitrate / 1000) + "kbps";
  return m4a.Finish(track, error);
}

}  // namespace aac_encoder
