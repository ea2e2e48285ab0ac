// The sound device on Windows: DirectSound. Each SoundBuffer is one
// looping DirectSound buffer of the ring's size, so the engine's ring is
// the device's own memory and its play cursor the device's. A thread per
// buffer wakes every period, and when the cursor moved it counts what was
// taken and tells the engine.
// clang-format off
#include <windows.h>
// After windows.h: the wave format (left out by WIN32_LEAN_AND_MEAN), then
// DirectSound, which needs it.
#include <mmsystem.h>
#include <dsound.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sound_sink_sdl.h"

namespace lumo {

namespace {

// How often the cursor is looked at. The engine refills what the cursor
// passed at each look: with a tenth of the half-second ring per look, a
// look that comes late still finds most of the ring ahead of the cursor.
constexpr DWORD kPeriodMs = 50;

template <typename T>
struct Released {
  void operator()(T* p) const {
    if (p != nullptr) p->Release();
  }
};
using DirectSound = std::shared_ptr<IDirectSound8>;
using DirectBuffer = std::unique_ptr<IDirectSoundBuffer, Released<IDirectSoundBuffer>>;

std::string Failure(const char* what, HRESULT result) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (0x%08lX)", what, static_cast<unsigned long>(result));
  return text;
}

DirectSound OpenDevice(std::string* error) {
  IDirectSound8* device = nullptr;
  HRESULT r = DirectSoundCreate8(nullptr, &device, nullptr);
  if (FAILED(r)) {
    if (error) *error = Failure("DirectSoundCreate8", r);
    return nullptr;
  }
  DirectSound owned(device, Released<IDirectSound8>());
  // DSSCL_PRIORITY would need a window of ours; normal suits one stream.
  r = owned->SetCooperativeLevel(GetDesktopWindow(), DSSCL_NORMAL);
  if (FAILED(r)) {
    if (error) *error = Failure("SetCooperativeLevel", r);
    return nullptr;
  }
  return owned;
}

DirectBuffer MakeBuffer(IDirectSound8* device, const SoundBufferDesc& desc, std::string* error) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(desc.channels);
  format.nSamplesPerSec = desc.sampleRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(desc.channels * 2);
  format.nAvgBytesPerSec = desc.sampleRate * format.nBlockAlign;
  DSBUFFERDESC want{};
  want.dwSize = sizeof want;
  want.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
  want.dwBufferBytes = desc.bytes;
  want.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  HRESULT r = device->CreateSoundBuffer(&want, &buffer, nullptr);
  if (FAILED(r)) {
    if (error) *error = Failure("CreateSoundBuffer", r);
    return nullptr;
  }
  return DirectBuffer(buffer);
}

class DirectSoundBuffer : public SoundBuffer {
 public:
  DirectSoundBuffer(DirectSound device, DirectBuffer buffer, const SoundBufferDesc& desc,
                    SoundSink::PeriodPlayed periodPlayed)
      : device_(std::move(device)),
        buffer_(std::move(buffer)),
        size_(desc.bytes),
        periodPlayed_(std::move(periodPlayed)),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    watcher_ = std::thread(&DirectSoundBuffer::Watch, this);
  }

  ~DirectSoundBuffer() override {
    buffer_->Stop();
    SetEvent(stop_);
    watcher_.join();
    CloseHandle(stop_);
  }

  bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override {
    if (offset >= size_ || bytes > size_ || bytes == 0) return false;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD b1 = 0, b2 = 0;
    HRESULT r = buffer_->Lock(offset, bytes, &p1, &b1, &p2, &b2, 0);
    if (r == DSERR_BUFFERLOST && SUCCEEDED(buffer_->Restore())) {
      r = buffer_->Lock(offset, bytes, &p1, &b1, &p2, &b2, 0);
    }
    if (FAILED(r)) return false;
    region->piece1 = static_cast<uint8_t*>(p1);
    region->bytes1 = b1;
    region->piece2 = static_cast<uint8_t*>(p2);
    region->bytes2 = b2;
    return true;
  }

  void Unlock(const SoundRegion& region) override {
    buffer_->Unlock(region.piece1, region.bytes1, region.piece2, region.bytes2);
  }

  bool Play() override { return SUCCEEDED(buffer_->Play(0, 0, DSBPLAY_LOOPING)); }

  void Stop() override { buffer_->Stop(); }

  uint32_t PlayCursor() const override {
    DWORD play = 0, write = 0;
    if (FAILED(buffer_->GetCurrentPosition(&play, &write))) return 0;
    return play % size_;
  }

  SoundProgress Progress() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }

  // DirectSound's volume is attenuation in hundredths of a decibel too.
  bool SetVolume(int hundredthsOfDb) override {
    if (hundredthsOfDb > kSoundVolumeMax || hundredthsOfDb < kSoundVolumeMin) return false;
    return SUCCEEDED(buffer_->SetVolume(hundredthsOfDb));
  }

 private:
  // Every period: what the cursor passed since the last look was taken.
  void Watch() {
    uint32_t last = PlayCursor();
    while (WaitForSingleObject(stop_, kPeriodMs) == WAIT_TIMEOUT) {
      const uint32_t now = PlayCursor();
      const uint32_t taken = (now + size_ - last) % size_;
      last = now;
      if (taken == 0) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        progress_.bytesTaken += taken;
        progress_.lastTakeBytes = taken;
        progress_.takenAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
        // The play cursor is what the speaker plays: nothing is held.
        progress_.heldBytes = 0;
      }
      if (periodPlayed_) periodPlayed_(taken);
    }
  }

  DirectSound device_;  // first: the buffer goes before its device
  DirectBuffer buffer_;
  const uint32_t size_;
  const SoundSink::PeriodPlayed periodPlayed_;
  mutable std::mutex mutex_;  // progress_
  SoundProgress progress_;
  HANDLE stop_;
  std::thread watcher_;
};

// One device for every buffer: it stays open (and its output running)
// between songs, so that a song's first moments are not spent opening it.
class DirectSoundSink : public SoundSink {
 public:
  explicit DirectSoundSink(DirectSound device) : device_(std::move(device)) {}

  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc,
                                                 PeriodPlayed periodPlayed) override {
    if (desc.bytes == 0 || desc.sampleRate == 0 || desc.channels == 0 || desc.channels > 2) {
      return nullptr;
    }
    DirectBuffer buffer = MakeBuffer(device_.get(), desc, nullptr);
    if (!buffer) return nullptr;
    return std::make_unique<DirectSoundBuffer>(device_, std::move(buffer), desc,
                                               std::move(periodPlayed));
  }

 private:
  DirectSound device_;
};

std::atomic<bool> soundStarted{false};

}  // namespace

std::unique_ptr<SoundSink> OpenDefaultSoundSink(unsigned sampleRate, std::string* error) {
  // The check makes a short buffer on the default device.
  DirectSound device = OpenDevice(error);
  if (!device) return nullptr;
  SoundBufferDesc probe;
  probe.bytes = sampleRate * 4 / 10;
  probe.sampleRate = sampleRate;
  probe.channels = 2;
  if (!MakeBuffer(device.get(), probe, error)) return nullptr;
  soundStarted = true;
  return std::make_unique<DirectSoundSink>(std::move(device));
}

std::string SoundDriverName() { return soundStarted ? "directsound" : ""; }

}  // namespace lumo
