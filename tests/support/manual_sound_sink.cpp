/*
 * Plays the part of an audio device for tests, with the test itself deciding when sound is taken.
 * The sink keeps the ring, the cursor and the flags, and the buffer it hands out works on them
 * under the sink's one mutex. A round starts when Consume records bytes from the ring and reports
 * them; Lock and Unlock then refill the ring, and WaitRefilled returns once the refill reaches the
 * cursor. State changes that a waiting thread may need are announced through one shared condition
 * variable.
 */
#include "support/manual_sound_sink.h"

#include <algorithm>
#include <chrono>

namespace lumo::test {

// Holds a plain pointer to the sink and uses it even while being destroyed, so the sink must
// outlive the buffer.
class ManualSoundSink::Buffer : public SoundBuffer {
 public:
  explicit Buffer(ManualSoundSink* sink) : sink_(sink) {}
  ~Buffer() override {
    {
      std::unique_lock<std::mutex> lock(sink_->mutex_);
      if (sink_->holdRelease_) {
        sink_->releaseHeld_ = true;
        sink_->changed_.notify_all();
        // The wait gives up the mutex, so WaitReleaseHeld can see the flag and HoldRelease(false)
        // can end the hold.
        sink_->changed_.wait(lock, [this] { return !sink_->holdRelease_; });
        sink_->releaseHeld_ = false;
      }
      sink_->live_ = nullptr;
      sink_->periodPlayed_ = nullptr;
      sink_->playing_ = false;
      sink_->ring_.clear();
    }
    sink_->changed_.notify_all();
  }

  bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    ++sink_->locks_;
    const uint32_t size = static_cast<uint32_t>(sink_->ring_.size());
    // An empty ring fails the offset test, so the modulo below never divides by zero. Refused
    // calls have already been counted in locks_.
    if (offset >= size || bytes == 0 || bytes > size || sink_->locked_) return false;
    // A region past the end wraps: with a ring of 100, offset 80 and 50 bytes, piece1 gets 20,
    // piece2 gets 30 from the start, and lockEnd_ is 30.
    uint32_t first = std::min(bytes, size - offset);
    region->piece1 = sink_->ring_.data() + offset;
    region->bytes1 = first;
    region->piece2 = first < bytes ? sink_->ring_.data() : nullptr;
    region->bytes2 = bytes - first;
    sink_->locked_ = true;
    lockEnd_ = (offset + bytes) % size;
    return true;
  }

  // The engine hands a region back after its bookkeeping: a region that
  // reaches the cursor completes the refill.
  void Unlock(const SoundRegion&) override {
    {
      std::lock_guard<std::mutex> lock(sink_->mutex_);
      sink_->locked_ = false;
      // Needs an exact match: a region that ends before or beyond the cursor leaves the refill
      // pending.
      if (lockEnd_ == sink_->cursor_) sink_->pendingRefill_ = false;
    }
    sink_->changed_.notify_all();
  }

  bool Play() override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    sink_->playing_ = true;
    return true;
  }

  void Stop() override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    sink_->playing_ = false;
  }

  uint32_t PlayCursor() const override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    return sink_->cursor_;
  }

  SoundProgress Progress() const override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    return sink_->progress_;
  }

  uint32_t RefillBytes() const override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    return sink_->refillBytes_;
  }

  bool SetVolume(int hundredthsOfDb) override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    if (sink_->rejectVolume_) return false;
    sink_->volume_ = hundredthsOfDb;
    return true;
  }

 private:
  ManualSoundSink* sink_;
  uint32_t lockEnd_ = 0;
};

std::unique_ptr<SoundBuffer> ManualSoundSink::CreateSoundBuffer(const SoundBufferDesc& desc,
                                                                PeriodPlayed periodPlayed) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++creations_;
  // One buffer may live at a time; refused attempts still count in creations_.
  if (refuseAll_ || live_ || desc.bytes == 0) return nullptr;
  auto buffer = std::make_unique<Buffer>(this);
  live_ = buffer.get();
  periodPlayed_ = std::move(periodPlayed);
  ring_.assign(desc.bytes, 0xAA);  // garbage until written
  // Only per-buffer state starts over. Played bytes, counters and the configured take time, held
  // bytes and refill size carry over to the next buffer.
  cursor_ = 0;
  pendingRefill_ = false;
  playing_ = false;
  locked_ = false;
  volume_ = 0;
  progress_ = {};
  return buffer;
}

// Returns false only when there is no buffer; a stopped buffer or zero bytes gives true with
// nothing taken or reported.
bool ManualSoundSink::Consume(uint32_t bytes) {
  PeriodPlayed report;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!live_) return false;
    if (!playing_ || bytes == 0) return true;
    const uint32_t size = static_cast<uint32_t>(ring_.size());
    // May lap the ring: with 4 bytes, cursor 1 and a take of 6, it records indexes 1, 2, 3, 0, 1,
    // 2 and stops at 3.
    for (uint32_t i = 0; i < bytes; ++i) {
      played_.push_back(ring_[cursor_]);
      cursor_ = (cursor_ + 1) % size;
    }
    // Set before the report goes out, so a refill made inside the callback can clear it.
    pendingRefill_ = true;
    progress_.bytesTaken += bytes;
    progress_.lastTakeBytes = bytes;
    progress_.heldBytes = heldBytes_;
    progress_.takenAtNs = takeTime_ != 0
                              ? takeTime_
                              : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    report = periodPlayed_;
  }
  changed_.notify_all();
  // The callback may call Lock, which takes the same non-recursive mutex.
  if (report) report(bytes);  // as the device's thread does, outside its lock
  return true;
}

// Also returns true when the buffer is gone or no refill was due; false means the timeout passed.
bool ManualSoundSink::WaitRefilled(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !live_ || !pendingRefill_; });
}

bool ManualSoundSink::WaitReleased(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !live_; });
}

// Zero returns to the steady clock.
void ManualSoundSink::SetTakeTime(int64_t nowNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  takeTime_ = nowNs;
}

void ManualSoundSink::SetRefillBytes(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  refillBytes_ = bytes;
}

void ManualSoundSink::SetHeldBytes(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  heldBytes_ = bytes;
}

std::vector<uint8_t> ManualSoundSink::Played() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return played_;
}

bool ManualSoundSink::HasBuffer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_ != nullptr;
}

bool ManualSoundSink::BufferPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_;
}

int ManualSoundSink::BufferVolume() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

uint32_t ManualSoundSink::BufferBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(ring_.size());
}

int ManualSoundSink::Creations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return creations_;
}

int ManualSoundSink::Locks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return locks_;
}

void ManualSoundSink::RefuseAll(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseAll_ = on;
}

void ManualSoundSink::RejectVolume(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  rejectVolume_ = on;
}

void ManualSoundSink::HoldRelease(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holdRelease_ = on;
  }
  changed_.notify_all();
}

bool ManualSoundSink::WaitReleaseHeld(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return releaseHeld_; });
}

}  // namespace lumo::test
