#include "platform/sound_sink_sdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/shared_library.h"

namespace lumo {

namespace {

// SDL's audio functions, from the library opened when the sound device is
// first wanted (after the window has shown its first picture).
struct SdlAudio {
  SharedLibrary library{"libSDL2-2.0.so.0", SharedLibrary::Closing::kUnmaps};
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_Quit) Quit = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
  bool ok = false;

  SdlAudio() {
    ok = library.Load("SDL_SetHint", &SetHint) &&
         library.Load("SDL_InitSubSystem", &InitSubSystem) &&
         library.Load("SDL_QuitSubSystem", &QuitSubSystem) && library.Load("SDL_Quit", &Quit) &&
         library.Load("SDL_GetError", &GetError) &&
         library.Load("SDL_OpenAudioDevice", &OpenAudioDevice) &&
         library.Load("SDL_CloseAudioDevice", &CloseAudioDevice) &&
         library.Load("SDL_PauseAudioDevice", &PauseAudioDevice) &&
         library.Load("SDL_GetCurrentAudioDriver", &GetCurrentAudioDriver);
  }
};

// SDL is loaded and its audio started while anything claims it: the sink
// (from the device check until it rests) and every open buffer. With the
// last claim it is stopped and unloaded, and with it the libraries it
// brought (ALSA's, the window systems'), all but PulseAudio's client
// library and those it needs, which mark themselves never to be unloaded.
// Plain values, never destroyed: a claim may be dropped by the exit
// handlers.
constinit std::mutex sdlMutex;            // the two below
constinit SdlAudio* sdlLoaded = nullptr;  // set while sdlClaims > 0
constinit int sdlClaims = 0;

// ALSA keeps the configuration it parsed until it is told to free it; SDL
// never does. Called while SDL, which brought ALSA's library, is loaded.
void FreeAlsaConfiguration() {
  SharedLibrary alsa("libasound.so.2", SharedLibrary::Closing::kUnmaps);
  int (*freeGlobal)() = nullptr;
  if (alsa.Load("snd_config_update_free_global", &freeGlobal)) freeGlobal();
}

// Under sdlMutex, with the last claim gone.
void UnloadSdl() {
  sdlLoaded->QuitSubSystem(SDL_INIT_AUDIO);
  sdlLoaded->Quit();
  FreeAlsaConfiguration();
  delete sdlLoaded;
  sdlLoaded = nullptr;
}

// One claim on SDL's audio: the first loads and starts it, the last stops
// and unloads it. Whoever holds a claim may call SDL through audio().
class SdlClaim {
 public:
  SdlClaim() = default;
  ~SdlClaim() { Drop(); }
  SdlClaim(const SdlClaim&) = delete;
  SdlClaim& operator=(const SdlClaim&) = delete;

  // False, and *error says why, when the library is missing or its audio
  // does not start.
  bool Take(std::string* error) {
    if (audio_ != nullptr) return true;
    std::lock_guard<std::mutex> lock(sdlMutex);
    if (sdlClaims == 0) {
      auto loaded = std::make_unique<SdlAudio>();
      if (!loaded->ok) {
        if (error) *error = loaded->library.error();
        return false;
      }
      // SDL would otherwise take SIGINT and SIGTERM for an event queue this
      // program never reads, and Ctrl+C would no longer end it.
      loaded->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (loaded->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = loaded->GetError();
        loaded->Quit();
        FreeAlsaConfiguration();
        return false;
      }
      sdlLoaded = loaded.release();
    }
    ++sdlClaims;
    audio_ = sdlLoaded;
    return true;
  }

  void Drop() {
    if (audio_ == nullptr) return;
    std::lock_guard<std::mutex> lock(sdlMutex);
    DropLocked();
  }

  // Drops the claim only when it is the last one.
  void DropIfLast() {
    if (audio_ == nullptr) return;
    std::lock_guard<std::mutex> lock(sdlMutex);
    if (sdlClaims == 1) DropLocked();
  }

  const SdlAudio& audio() const { return *audio_; }

 private:
  void DropLocked() {
    audio_ = nullptr;
    if (--sdlClaims == 0) UnloadSdl();
  }

  const SdlAudio* audio_ = nullptr;
};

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
    if (device_ != 0) claim_.audio().CloseAudioDevice(device_);  // waits for the callback
  }

  // `periodFrames` 0: the playing period (PeriodFrames). False, and *error
  // says why, when the device does not open.
  bool OpenDevice(const SoundBufferDesc& desc, std::string* error, Uint16 periodFrames = 0) {
    if (!claim_.Take(error)) return false;
    const SdlAudio& sdl = claim_.audio();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(desc.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(desc.channels);
    want.samples = periodFrames != 0 ? periodFrames : PeriodFrames(desc.sampleRate);
    want.callback = &SdlSoundBuffer::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      if (error) *error = sdl.GetError();
      return false;
    }
    // A sound server or card plays the period before the one it asks for
    // while it takes that one; the file and null drivers hold nothing.
    const char* driver = sdl.GetCurrentAudioDriver();
    const bool holdsNothing =
        driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    heldBytes_ = holdsNothing ? 0 : have.samples * desc.channels * 2u;
    sdl.PauseAudioDevice(device_, 0);  // silence until Play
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

  SdlClaim claim_;            // first: SDL stays until the device has closed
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
  // The sink's own claim keeps SDL between songs.
  bool Start(std::string* error) { return claim_.Take(error); }

  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc,
                                                 PeriodPlayed periodPlayed) override {
    if (desc.bytes == 0 || desc.sampleRate == 0 || desc.channels == 0 || desc.channels > 2) {
      return nullptr;
    }
    if (!claim_.Take(nullptr)) return nullptr;  // after a rest: SDL loads again
    auto buffer = std::make_unique<SdlSoundBuffer>(desc, std::move(periodPlayed));
    if (!buffer->OpenDevice(desc, nullptr)) return nullptr;
    return buffer;
  }

  // With no buffer open, SDL goes; the next buffer loads it again.
  void Rest() override { claim_.DropIfLast(); }

 private:
  SdlClaim claim_;
};

}  // namespace

std::unique_ptr<SoundSink> OpenDefaultSoundSink(unsigned sampleRate, std::string* error) {
  auto sink = std::make_unique<SdlSoundSink>();
  if (!sink->Start(error)) return nullptr;
  // The check opens the device with a short period: closing it waits for
  // the device's thread to end its current period, which with the playing
  // period would hold the first song back by up to a sixth of a second.
  SoundBufferDesc probe;
  probe.bytes = sampleRate * 4 / 10;
  probe.sampleRate = sampleRate;
  probe.channels = 2;
  constexpr Uint16 kProbePeriodFrames = 256;
  SdlSoundBuffer check(probe, nullptr);
  if (!check.OpenDevice(probe, error, kProbePeriodFrames)) return nullptr;
  return sink;
}

std::string SoundDriverName() {
  std::lock_guard<std::mutex> lock(sdlMutex);
  const char* name = sdlLoaded != nullptr ? sdlLoaded->GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

}  // namespace lumo
