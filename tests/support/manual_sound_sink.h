#pragma once
// A sound device for synchronous engine tests. Its buffers' play cursor
// moves only when the test calls Consume(bytes), which then reports a
// played period as a device would; every byte the cursor passes while the
// buffer plays is recorded. Faults can be switched on: refusing every
// buffer, rejecting volume changes, holding the release of a buffer (as a
// real device does while its thread finishes a period).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound_sink.h"

namespace lumo::test {

class ManualSoundSink : public SoundSink {
 public:
  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc,
                                                 PeriodPlayed periodPlayed) override;

  // Advances the live buffer's play cursor by `bytes` (if it plays),
  // records the bytes passed and reports the period. False when there is
  // no live buffer.
  bool Consume(uint32_t bytes);
  // Waits until the engine has written everything the cursor passed (or
  // the buffer is gone); false on timeout.
  bool WaitRefilled(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Waits until no buffer is alive; false on timeout.
  bool WaitReleased(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The device's report (SoundProgress): every Consume is a take at the
  // time set here (the steady clock's nanoseconds; until set, the real
  // steady clock), with `heldBytes` still ahead of the speaker.
  void SetTakeTime(int64_t nowNs);
  void SetHeldBytes(uint32_t bytes);
  // What the buffers ask the engine to let go by between refills
  // (SoundBuffer::RefillBytes; 0 until set: a refill after every period).
  void SetRefillBytes(uint32_t bytes);

  std::vector<uint8_t> Played() const;
  bool HasBuffer() const;
  bool BufferPlaying() const;
  int BufferVolume() const;      // last attenuation set
  uint32_t BufferBytes() const;  // size of the live buffer
  int Creations() const;         // creation attempts
  int Locks() const;

  // Faults.
  void RefuseAll(bool on);
  void RejectVolume(bool on);
  // While on, a buffer being released waits in its destructor until it is
  // switched off. WaitReleaseHeld waits until a release is waiting.
  void HoldRelease(bool on);
  bool WaitReleaseHeld(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  class Buffer;
  friend class Buffer;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Buffer* live_ = nullptr;
  PeriodPlayed periodPlayed_;
  std::vector<uint8_t> ring_;
  uint32_t cursor_ = 0;
  bool pendingRefill_ = false;
  bool playing_ = false;
  bool locked_ = false;
  int volume_ = 0;
  int locks_ = 0;
  int creations_ = 0;
  std::vector<uint8_t> played_;
  SoundProgress progress_;
  int64_t takeTime_ = 0;
  uint32_t heldBytes_ = 0;
  uint32_t refillBytes_ = 0;
  bool refuseAll_ = false;
  bool rejectVolume_ = false;
  bool holdRelease_ = false;
  bool releaseHeld_ = false;
};

}  // namespace lumo::test
