#pragma once
// A sound device for synchronous engine tests. Its buffers' play cursor
// moves only when the test calls Consume(bytes); every byte the cursor
// passes while the buffer plays is recorded, as a device would play it.
// Faults can be switched on: refusing hardware buffers, refusing every
// buffer, losing the buffer at the next lock, rejecting volume changes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound_sink.h"

namespace lumo::test {

class ManualSoundSink : public SoundSink {
 public:
  std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc) override;

  // Advances the live buffer's play cursor by `bytes` (if it plays) and
  // records the bytes passed. False when there is no live buffer.
  bool Consume(uint32_t bytes);
  // Waits until the engine has written everything the cursor passed (or
  // the buffer is gone); false on timeout.
  bool WaitRefilled(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until no buffer is alive; false on timeout.
  bool WaitReleased(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  std::vector<uint8_t> Played() const;
  bool HasBuffer() const;
  bool BufferPlaying() const;
  int BufferVolume() const;                   // last attenuation set
  uint32_t BufferBytes() const;               // size of the live buffer
  std::vector<uint32_t> CreateFlags() const;  // flags of every creation attempt
  int Locks() const;

  // Faults.
  void RefuseHardware(bool on);
  void RefuseAll(bool on);
  void LoseBufferAtNextLock();
  void RejectVolume(bool on);

 private:
  class Buffer;
  friend class Buffer;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Buffer* live_ = nullptr;
  std::vector<uint8_t> ring_;
  uint32_t cursor_ = 0;
  uint32_t writtenTo_ = 0;  // end of the last unlocked region
  bool pendingRefill_ = false;
  bool playing_ = false;
  bool lost_ = false;
  bool locked_ = false;
  int volume_ = 0;
  int locks_ = 0;
  std::vector<uint8_t> played_;
  std::vector<uint32_t> createFlags_;
  bool refuseHardware_ = false;
  bool refuseAll_ = false;
  bool loseAtNextLock_ = false;
  bool rejectVolume_ = false;
};

}  // namespace lumo::test
