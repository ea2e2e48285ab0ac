#include "platform/sound_sink_sdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/shared_library.h"

namespace lumo {

namespace {

// SDL's audio functions, from the library opened when the sound device is
// first wanted (after the window has shown its first picture).
struct SdlAudio {
  SharedLibrary library{"libSDL2-2.0.so.0"};
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
  bool ok = false;

  SdlAudio() {
    ok = library.Load("SDL_SetHint", &SetHint) &&
         library.Load("SDL_InitSubSystem", &InitSubSystem) &&
         library.Load("SDL_QuitSubSystem", &QuitSubSystem) &&
         library.Load("SDL_GetError", &GetError) &&
         library.Load("SDL_OpenAudioDevice", &OpenAudioDevice) &&
         library.Load("SDL_CloseAudioDevice", &CloseAudioDevice) &&
         library.Load("SDL_PauseAudioDevice", &PauseAudioDevice) &&
         library.Load("SDL_GetCurrentAudioDriver", &GetCurrentAudioDriver);
  }
};

// Opened once, by whichever thread first asks; never changed afterwards.
const SdlAudio& Sdl() {
  static const SdlAudio sdl;
  return sdl;
}

// Device periods of about a sixth of a second (8192 frames at 44.1 and
// 48 kHz): a third of the engine's half-second ring, so the ring never runs
// dry, and few wake-ups of the device's and the engine's threads, which is
// what playback costs beside the decoding itself.
Uint16 PeriodFrames(unsigned sampleRate) {
  Uint16 frames = 256;
  while (frames < 8192 && frames * 6u < sampleRate) frames *= 2;
  return frames;
}

class SdlSoundBuffer : public SoundBuffer {
 public:
  SdlSoundBuffer(const SoundBufferDesc& desc, SoundSink::PeriodPlayed periodPlayed)
      : ring_(desc.bytes, 0), periodPlayed_(std::move(periodPlayed)) {}

  ~SdlSoundBuffer() override {
    if (device_ != 0) Sdl().CloseAudioDevice(device_);  // waits for the callback
  }

  // `periodFrames` 0: the playing period (PeriodFrames).
  bool OpenDevice(const SoundBufferDesc& desc, Uint16 periodFrames = 0) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(desc.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(desc.channels);
    want.samples = periodFrames != 0 ? periodFrames : PeriodFrames(desc.sampleRate);
    want.callback = &SdlSoundBuffer::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = Sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // A sound server or card plays the period before the one it asks for
    // while it takes that one; the file and null drivers hold nothing.
    const char* driver = Sdl().GetCurrentAudioDriver();
    const bool holdsNothing =
        driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    heldBytes_ = holdsNothing ? 0 : have.samples * desc.channels * 2u;
    Sdl().PauseAudioDevice(device_, 0);  // silence until Play
    return true;
  }

  // The region is only marked: the device thread keeps away from it, so
  // the engine writes without holding the ring's lock.
  bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override {
    const uint32_t size = static_cast<uint32_t>(ring_.size());
    if (offset >= size || bytes > size || bytes == 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (lockedBytes_ != 0) return false;
    lockStart_ = offset;
    lockedBytes_ = bytes;
    uint32_t first = std::min(bytes, size - offset);
    region->piece1 = ring_.data() + offset;
    region->bytes1 = first;
    region->piece2 = first < bytes ? ring_.data() : nullptr;
    region->bytes2 = bytes - first;
    return true;
  }

  void Unlock(const SoundRegion&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lockedBytes_ = 0;
  }

  bool Play() override {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = true;
    return true;
  }

  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
  }

  uint32_t PlayCursor() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
  }

  SoundProgress Progress() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }

  bool SetVolume(int hundredthsOfDb) override {
    if (hundredthsOfDb > kSoundVolumeMax || hundredthsOfDb < kSoundVolumeMin) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = hundredthsOfDb <= kSoundVolumeMin
                ? 0.0f
                : static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
    return true;
  }

 private:
  static void Callback(void* userData, Uint8* stream, int length) {
    static_cast<SdlSoundBuffer*>(userData)->Consume(stream, static_cast<uint32_t>(length));
  }

  // SDL's audio thread: copies up to `length` bytes from the cursor, never
  // into a locked region, then tells the engine.
  void Consume(Uint8* out, uint32_t length) {
    uint32_t done = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const uint32_t size = static_cast<uint32_t>(ring_.size());
      uint32_t allowed = playing_ && size > 0 ? length : 0;
      if (lockedBytes_ != 0) allowed = std::min(allowed, (lockStart_ + size - cursor_) % size);
      while (done < allowed) {
        uint32_t piece = std::min(allowed - done, size - cursor_);
        std::memcpy(out + done, ring_.data() + cursor_, piece);
        done += piece;
        cursor_ = (cursor_ + piece) % size;
      }
      if (gain_ != 1.0f) ApplyGain(reinterpret_cast<int16_t*>(out), done / 2);
      if (done > 0) {
        progress_.bytesTaken += done;
        progress_.lastTakeBytes = done;
        progress_.takenAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
        progress_.heldBytes = heldBytes_;
      }
    }
    std::memset(out + done, 0, length - done);
    if (done > 0 && periodPlayed_) periodPlayed_();
  }

  void ApplyGain(int16_t* samples, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i) {
      float v = std::nearbyint(samples[i] * gain_);
      samples[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
  }

  mutable std::mutex mutex_;  // the fields below, never held while the engine decodes
  std::vector<uint8_t> ring_;
  uint32_t cursor_ = 0;
  uint32_t lockStart_ = 0;
  uint32_t lockedBytes_ = 0;  // 0: no region locked
  bool playing_ = false;
  float gain_ = 1.0f;
  SoundProgress progress_;
  uint32_t heldBytes_ = 0;
  const SoundSink::PeriodPlayed periodPlayed_;
  SDL_AudioDeviceID device_ = 0;
};

class SdlSoundSink : public SoundSink {
 public:
  ~SdlSoundSink() override { Sdl().QuitSubSystem(SDL_INIT_AUDIO); }

  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc,
                                                 PeriodPlayed periodPlayed) override {
    if (desc.bytes == 0 || desc.sampleRate == 0 || desc.channels == 0 || desc.channels > 2) {
      return nullptr;
    }
    auto buffer = std::make_unique<SdlSoundBuffer>(desc, std::move(periodPlayed));
    if (!buffer->OpenDevice(desc)) return nullptr;
    return buffer;
  }
};

}  // namespace

std::unique_ptr<SoundSink> OpenDefaultSoundSink(unsigned sampleRate, std::string* error) {
  // SDL would otherwise take SIGINT and SIGTERM for an event queue this
  // program never reads, and Ctrl+C would no longer end it.
  const SdlAudio& sdl = Sdl();
  if (!sdl.ok) {
    if (error) *error = sdl.library.error();
    return nullptr;
  }
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = sdl.GetError();
    return nullptr;
  }
  auto sink = std::make_unique<SdlSoundSink>();  // quits the subsystem when dropped
  // The check opens the device with a short period: closing it waits for
  // the device's thread to end its current period, which with the playing
  // period would hold the first song back by up to a sixth of a second.
  SoundBufferDesc probe;
  probe.bytes = sampleRate * 4 / 10;
  probe.sampleRate = sampleRate;
  probe.channels = 2;
  constexpr Uint16 kProbePeriodFrames = 256;
  SdlSoundBuffer check(probe, nullptr);
  if (!check.OpenDevice(probe, kProbePeriodFrames)) {
    if (error) *error = sdl.GetError();
    return nullptr;
  }
  return sink;
}

std::string SoundDriverName() {
  if (!Sdl().ok) return "";
  const char* name = Sdl().GetCurrentAudioDriver();
  return name ? name : "";
}

}  // namespace lumo
