#include "platform/sound_sink_sdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace lumo {

namespace {

// Device periods of about 40 ms: a tenth of the engine's half-second ring,
// so the cursor moves often enough, and few enough wake-ups to be cheap.
Uint16 PeriodFrames(unsigned sampleRate) {
  Uint16 frames = 256;
  while (frames < 4096 && frames * 25u < sampleRate) frames *= 2;
  return frames;
}

class SdlSoundBuffer : public SoundBuffer {
 public:
  explicit SdlSoundBuffer(const SoundBufferDesc& desc) : ring_(desc.bytes, 0) {}

  ~SdlSoundBuffer() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback
  }

  bool OpenDevice(const SoundBufferDesc& desc) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(desc.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(desc.channels);
    want.samples = PeriodFrames(desc.sampleRate);
    want.callback = &SdlSoundBuffer::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);  // silence until Play
    return true;
  }

  SoundResult SetCurrentPosition(uint32_t offset) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (offset >= ring_.size()) return SoundResult::kFailed;
    cursor_ = offset;
    return SoundResult::kOk;
  }

  // The ring stays locked against the device thread from Lock to Unlock,
  // so the device never reads bytes that are being written.
  SoundResult Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override {
    if (offset >= ring_.size() || bytes > ring_.size() || bytes == 0) return SoundResult::kFailed;
    mutex_.lock();
    uint32_t first = std::min<uint32_t>(bytes, static_cast<uint32_t>(ring_.size()) - offset);
    region->piece1 = ring_.data() + offset;
    region->bytes1 = first;
    region->piece2 = first < bytes ? ring_.data() : nullptr;
    region->bytes2 = bytes - first;
    return SoundResult::kOk;
  }

  void Unlock(const SoundRegion&) override { mutex_.unlock(); }

  SoundResult Play() override {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = true;
    return SoundResult::kOk;
  }

  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
  }

  SoundResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (playCursor) *playCursor = cursor_;
    if (writeCursor) *writeCursor = cursor_;
    return SoundResult::kOk;
  }

  SoundResult Restore() override { return SoundResult::kOk; }

  SoundResult SetVolume(int hundredthsOfDb) override {
    if (hundredthsOfDb > kSoundVolumeMax || hundredthsOfDb < kSoundVolumeMin) {
      return SoundResult::kFailed;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = hundredthsOfDb <= kSoundVolumeMin
                ? 0.0f
                : static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
    return SoundResult::kOk;
  }

 private:
  static void Callback(void* userData, Uint8* stream, int length) {
    static_cast<SdlSoundBuffer*>(userData)->Consume(stream, static_cast<uint32_t>(length));
  }

  void Consume(Uint8* out, uint32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playing_ || ring_.empty()) {
      std::memset(out, 0, length);
      return;
    }
    uint32_t done = 0;
    while (done < length) {
      uint32_t piece =
          std::min<uint32_t>(length - done, static_cast<uint32_t>(ring_.size()) - cursor_);
      std::memcpy(out + done, ring_.data() + cursor_, piece);
      done += piece;
      cursor_ = (cursor_ + piece) % static_cast<uint32_t>(ring_.size());
    }
    if (gain_ != 1.0f) ApplyGain(reinterpret_cast<int16_t*>(out), length / 2);
  }

  void ApplyGain(int16_t* samples, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i) {
      float v = std::nearbyint(samples[i] * gain_);
      samples[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
  }

  std::mutex mutex_;
  std::vector<uint8_t> ring_;
  uint32_t cursor_ = 0;
  bool playing_ = false;
  float gain_ = 1.0f;
  SDL_AudioDeviceID device_ = 0;
};

class SdlSoundSink : public SoundSink {
 public:
  ~SdlSoundSink() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc) override {
    if (desc.bytes == 0 || desc.sampleRate == 0 || desc.channels == 0 || desc.channels > 2) {
      return nullptr;
    }
    auto buffer = std::make_unique<SdlSoundBuffer>(desc);
    if (!buffer->OpenDevice(desc)) return nullptr;
    return buffer;
  }
};

}  // namespace

std::unique_ptr<SoundSink> OpenDefaultSoundSink(unsigned sampleRate, std::string* error) {
  // SDL would otherwise take SIGINT and SIGTERM for an event queue this
  // program never reads, and Ctrl+C would no longer end it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  auto sink = std::make_unique<SdlSoundSink>();  // quits the subsystem when dropped
  SoundBufferDesc probe;
  probe.bytes = sampleRate * 4 / 10;
  probe.sampleRate = sampleRate;
  probe.channels = 2;
  if (!sink->CreateSoundBuffer(probe)) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return sink;
}

std::string SoundDriverName() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

}  // namespace lumo
