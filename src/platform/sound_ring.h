#pragma once
// The looping buffer that every sound back end plays: the ring of PCM, the
// play cursor, the region the engine has locked, the volume, the fades of a
// pause and a resume, and the device's progress. A back end only moves
// bytes: its device thread calls Take for each period it plays, and the
// back end starts its device at the first Play (SoundPort).
//
// What is heard changes at the next period the device takes: the volume,
// a pause and a resume are applied here, where the samples leave for the
// device, never where they are decoded, so they are as late as one device
// period whatever the size of the ring.
//
// Threads and locks: see SoundBuffer (sound_sink.h). The ring's own lock
// is held only briefly and never while `periodPlayed` runs; reportMutex_
// is held while it runs, so Detach can wait for a report under way.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound_sink.h"

namespace lumo {

// Length of the fades of a pause, a resume and a volume change.
constexpr unsigned kSoundFadeMs = 5;

// The frames of a back end's device period: about a fortieth of a second
// (1024 frames at 44.1 and 48 kHz), so that a volume change, a pause or a
// resume is heard at the next period and a device closes within one.
unsigned SoundPeriodFrames(unsigned sampleRate);

class SoundRing {
 public:
  SoundRing(const SoundBufferDesc& desc, SoundSink::PeriodPlayed periodPlayed);
  SoundRing(const SoundRing&) = delete;
  SoundRing& operator=(const SoundRing&) = delete;

  // SoundBuffer's operations (see there).
  bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region);
  void Unlock();
  // Playback goes on from the cursor; after a Stop it fades in.
  void Play();
  // The next period fades out over kSoundFadeMs and the cursor then stops.
  void Stop();
  uint32_t PlayCursor() const;
  SoundProgress Progress() const;
  bool SetVolume(int hundredthsOfDb);

  // The device's thread: fills `length` bytes at `out` from the cursor
  // (silence where the ring is stopped or locked), moves the cursor on and
  // reports the period. `heldBytes` is what the device still holds ahead of
  // the speaker (for the play clock).
  void Take(uint8_t* out, uint32_t length, uint32_t heldBytes = 0);
  // No report runs after this returns (one under way is waited for).
  void Detach();

  const SoundBufferDesc& desc() const { return desc_; }

 private:
  uint32_t CopyOut(uint8_t* out, uint32_t length);
  void Shape(int16_t* samples, uint32_t frames);
  void NoteTake(uint32_t bytes, uint32_t heldBytes);

  const SoundBufferDesc desc_;
  const uint32_t frameBytes_;
  const uint32_t fadeFrames_;
  mutable std::mutex mutex_;  // the fields below
  std::vector<uint8_t> ring_;
  uint32_t cursor_ = 0;
  uint32_t lockStart_ = 0;
  uint32_t lockedBytes_ = 0;  // 0: no region locked
  bool playing_ = false;      // taking from the ring (also while fading out)
  bool stopping_ = false;     // the next take fades out and stops
  bool fadeIn_ = false;       // the next take fades in
  float gain_ = 1.0f;         // the level asked for
  float heardGain_ = 1.0f;    // the level the last take ended at
  SoundProgress progress_;

  std::mutex reportMutex_;  // held while periodPlayed_ runs
  SoundSink::PeriodPlayed periodPlayed_;
};

// A back end's device, made for one buffer. Its destructor closes the
// device, and no Take runs after it; it may block for up to one device
// period.
class SoundPort {
 public:
  virtual ~SoundPort() = default;
  // The buffer's first Play: the device begins taking from the ring, whose
  // first bytes are written by then. False when the device refuses.
  virtual bool Start() = 0;
};

// Closes devices on a thread of its own, so that neither the user-interface
// thread nor the engine waits for a device to finish its period.
class SoundCloser {
 public:
  SoundCloser() = default;
  // Closes whatever is still waiting and ends the thread.
  ~SoundCloser();
  SoundCloser(const SoundCloser&) = delete;
  SoundCloser& operator=(const SoundCloser&) = delete;

  // Closes `port`, then frees `ring`. Any thread; never blocks on a device.
  void Close(std::unique_ptr<SoundPort> port, std::unique_ptr<SoundRing> ring);
  // Runs `then` on the closer's thread once everything handed over before
  // it is closed. Any thread; never blocks.
  void After(std::function<void()> then);
  // True while something handed over is not closed yet. Any thread.
  bool Busy();
  // Waits until everything handed over is closed.
  void Drain();

 private:
  struct Job {
    std::unique_ptr<SoundPort> port;
    std::unique_ptr<SoundRing> ring;
    std::function<void()> then;  // instead of a close
  };
  void Queue(std::unique_ptr<Job> job);
  static void Finish(Job& job);
  void Run();

  std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> jobs_;  // guarded by mutex_
  bool busy_ = false;                       // a job is being closed
  bool ending_ = false;
  std::condition_variable changed_;
  std::thread thread_;  // started with the first job
};

// The SoundBuffer of a ring and its back end's port. Destroying it stops
// the reports at once; the port is closed by the closer when there is one
// (else here).
class RingSoundBuffer final : public SoundBuffer {
 public:
  RingSoundBuffer(const SoundBufferDesc& desc, SoundSink::PeriodPlayed periodPlayed,
                  SoundCloser* closer);
  ~RingSoundBuffer() override;

  // The ring the port takes from; set the port right after construction.
  SoundRing& ring() { return *ring_; }
  void SetPort(std::unique_ptr<SoundPort> port) { port_ = std::move(port); }

  bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override;
  void Unlock(const SoundRegion& region) override;
  bool Play() override;
  void Stop() override;
  uint32_t PlayCursor() const override;
  SoundProgress Progress() const override;
  uint32_t RefillBytes() const override;
  bool SetVolume(int hundredthsOfDb) override;

 private:
  std::unique_ptr<SoundRing> ring_;
  std::unique_ptr<SoundPort> port_;
  SoundCloser* closer_;
  bool started_ = false;  // the port started (Play and Stop: one thread)
};

}  // namespace lumo
