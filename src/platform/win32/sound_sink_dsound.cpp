// The sound device on Windows: DirectSound. The engine's looping buffer is
// the shared SoundRing (sound_ring.h), which applies the volume, the pause
// and the resume and keeps the play cursor; this back end only moves its
// bytes into a DirectSound stream of a few device periods.
// clang-format off
#include <windows.h>
// After windows.h: the wave format (left out by WIN32_LEAN_AND_MEAN), then
// DirectSound, which needs it.
#include <mmsystem.h>
#include <dsound.h>
// clang-format on

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/sound_ring.h"
#include "platform/sound_sink_sdl.h"
#include "platform/thread_priority.h"

namespace lumo {

namespace {

// The device stream: periods of SoundPeriodFrames, of which the device
// holds this many (about a quarter of a second at 44.1 kHz: a late wake-up
// still finds most of it ahead of the cursor), and how often its cursor is
// looked at: about once a period (under wine, looks every 10 ms made its
// own mixer miss frames more often).
constexpr uint32_t kDevicePeriods = 10;
constexpr DWORD kWakeMs = 25;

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

// One DirectSound stream per SoundBuffer, taking from the ring: a looping
// device buffer of a few periods, whose thread fills each period the
// device's play cursor has left with the ring's next bytes.
class DirectSoundPort : public SoundPort {
 public:
  DirectSoundPort(DirectSound device, SoundRing& ring)
      : device_(std::move(device)),
        ring_(ring),
        periodBytes_(SoundPeriodFrames(ring.desc().sampleRate) * ring.desc().channels * 2u),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  // What was written plays out before the stream stops.
  ~DirectSoundPort() override {
    if (thread_.joinable()) {
      SetEvent(stop_);
      thread_.join();
      PlayOut();
    }
    if (buffer_) buffer_->Stop();
    CloseHandle(stop_);
  }

  // The ring holds the song's first bytes: the stream starts with them.
  bool Start() override {
    SoundBufferDesc desc = ring_.desc();
    desc.bytes = periodBytes_ * kDevicePeriods;
    buffer_ = MakeBuffer(device_.get(), desc, nullptr);
    if (!buffer_ || stop_ == nullptr) return false;
    for (uint32_t period = 0; period < kDevicePeriods; ++period) {
      FillPeriod(period, period * periodBytes_);
    }
    if (FAILED(buffer_->Play(0, 0, DSBPLAY_LOOPING))) return false;
    try {
      thread_ = std::thread(&DirectSoundPort::Run, this);
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

 private:
  uint32_t PlayCursor() const {
    DWORD play = 0, write = 0;
    if (FAILED(buffer_->GetCurrentPosition(&play, &write))) return 0;
    return play % (periodBytes_ * kDevicePeriods);
  }

  // Each period the cursor has left is filled again; what the device still
  // holds ahead of the speaker is what was written after the cursor.
  void Run() {
    RaiseThreadToTimeCritical();
    const uint32_t size = periodBytes_ * kDevicePeriods;
    uint32_t last = PlayCursor();
    while (WaitForSingleObject(stop_, kWakeMs) == WAIT_TIMEOUT) {
      const uint32_t cursor = PlayCursor();
      // A cursor a little behind the last one read (a period's edge read
      // twice) is not a round ahead: the periods ahead of it still play.
      if ((cursor + size - last) % size > size - periodBytes_) continue;
      last = cursor;
      const uint32_t playing = cursor / periodBytes_;
      while (next_ != playing) {
        FillPeriod(next_, (next_ * periodBytes_ + size - cursor) % size);
        next_ = (next_ + 1) % kDevicePeriods;
      }
    }
  }

  void FillPeriod(uint32_t period, uint32_t heldBytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD b1 = 0, b2 = 0;
    HRESULT r = buffer_->Lock(period * periodBytes_, periodBytes_, &p1, &b1, &p2, &b2, 0);
    if (r == DSERR_BUFFERLOST && SUCCEEDED(buffer_->Restore())) {
      r = buffer_->Lock(period * periodBytes_, periodBytes_, &p1, &b1, &p2, &b2, 0);
    }
    if (FAILED(r)) return;
    if (silent_) {
      std::memset(p1, 0, b1);
    } else {
      ring_.Take(static_cast<uint8_t*>(p1), b1, heldBytes);
    }
    buffer_->Unlock(p1, b1, p2, b2);
  }

  // After the last fill the cursor is in period next_: the periods after it
  // hold what is still to be heard. Once the cursor has left next_, that
  // period is silenced, and the stream is stopped when the cursor is back
  // in it (or after a round of periods, should the cursor stand).
  void PlayOut() {
    silent_ = true;
    const uint32_t last = next_;
    const DWORD round = kDevicePeriods * PeriodMs() + kWakeMs;
    const DWORD start = GetTickCount();
    while (PlayCursor() / periodBytes_ == last && GetTickCount() - start < round) Sleep(kWakeMs);
    FillPeriod(last, 0);
    while (PlayCursor() / periodBytes_ != last && GetTickCount() - start < 2 * round) {
      Sleep(kWakeMs);
    }
  }

  DWORD PeriodMs() const {
    const SoundBufferDesc& desc = ring_.desc();
    return static_cast<DWORD>(periodBytes_ * 1000ull / (desc.sampleRate * desc.channels * 2u));
  }

  DirectSound device_;  // first: the buffer goes before its device
  DirectBuffer buffer_;
  SoundRing& ring_;
  const uint32_t periodBytes_;
  uint32_t next_ = 0;    // the period filled next (the streaming thread's)
  bool silent_ = false;  // playing out: no more takes from the ring
  HANDLE stop_;
  std::thread thread_;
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
    auto buffer = std::make_unique<RingSoundBuffer>(desc, std::move(periodPlayed), &closer_);
    buffer->SetPort(std::make_unique<DirectSoundPort>(device_, buffer->ring()));
    return buffer;
  }

 private:
  DirectSound device_;
  SoundCloser closer_;  // after the device: streams play out before it goes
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
