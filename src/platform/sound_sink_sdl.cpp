#include "platform/sound_sink_sdl.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/shared_library.h"
#include "platform/sound_ring.h"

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

// One SDL playback device in the ring's format, taking from the ring.
class SdlPort : public SoundPort {
 public:
  // `closer` (may be null): where the devices closed before this one go.
  SdlPort(SoundRing& ring, SoundCloser* closer) : ring_(ring), closer_(closer) {}

  ~SdlPort() override {
    if (device_ != 0) claim_.audio().CloseAudioDevice(device_);  // waits for the callback
  }

  bool Claim(std::string* error) { return claim_.Take(error); }

  // Opens the device, paused. `periodFrames` 0: the playing period
  // (SoundPeriodFrames). False, and *error says why, when it does not open.
  bool Open(std::string* error, Uint16 periodFrames = 0) {
    if (!claim_.Take(error)) return false;
    const SdlAudio& sdl = claim_.audio();
    const SoundBufferDesc& desc = ring_.desc();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(desc.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(desc.channels);
    // The device's thread only copies from the ring; the engine's
    // half-second ring never runs dry.
    want.samples =
        periodFrames != 0 ? periodFrames : static_cast<Uint16>(SoundPeriodFrames(desc.sampleRate));
    want.callback = &SdlPort::Callback;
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
    return true;
  }

  // The device opens only now that the ring holds the song's first bytes,
  // so its first period is the song's, not silence. While the last song's
  // device is still closing, the file driver (whose devices all write one
  // file: the closing one's last bytes would land in the new one's) opens
  // after that close, on the closer's thread; drivers that have one device
  // only (the null driver) refuse a second one, and the close is waited
  // for.
  bool Start() override {
    if (closer_ != nullptr && WritesOneFile() && closer_->Busy()) {
      closer_->After([this] {
        if (Open(nullptr)) Run();
      });
      return true;
    }
    if (device_ == 0 && !Open(nullptr)) {
      if (closer_ == nullptr) return false;
      closer_->Drain();
      if (!Open(nullptr)) return false;
    }
    Run();
    return true;
  }

 private:
  void Run() { claim_.audio().PauseAudioDevice(device_, 0); }

  bool WritesOneFile() const {
    const char* driver = claim_.audio().GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, "disk") == 0;
  }

  static void Callback(void* userData, Uint8* stream, int length) {
    auto* port = static_cast<SdlPort*>(userData);
    port->ring_.Take(stream, static_cast<uint32_t>(length), port->heldBytes_);
  }

  SdlClaim claim_;  // first: SDL stays until the device has closed
  SoundRing& ring_;
  SoundCloser* closer_;
  uint32_t heldBytes_ = 0;  // written before the device runs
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
    auto buffer = std::make_unique<RingSoundBuffer>(desc, std::move(periodPlayed), &closer_);
    auto port = std::make_unique<SdlPort>(buffer->ring(), &closer_);
    if (!port->Claim(nullptr)) return nullptr;
    buffer->SetPort(std::move(port));
    return buffer;
  }

  // With no buffer open, SDL goes; the next buffer loads it again. Devices
  // still closing are waited for (at start-up, when the player rests, there
  // are none).
  void Rest() override {
    closer_.Drain();
    claim_.DropIfLast();
  }

 private:
  SdlClaim claim_;
  SoundCloser closer_;  // after the claim: closed devices go before the sink lets SDL go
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
  SoundRing ring(probe, nullptr);
  SdlPort check(ring, nullptr);
  if (!check.Open(error, kProbePeriodFrames)) return nullptr;
  return sink;
}

std::string SoundDriverName() {
  std::lock_guard<std::mutex> lock(sdlMutex);
  const char* name = sdlLoaded != nullptr ? sdlLoaded->GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

}  // namespace lumo
