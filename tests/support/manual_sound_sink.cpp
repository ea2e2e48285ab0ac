#include "support/manual_sound_sink.h"

#include <algorithm>

namespace lumo::test {

class ManualSoundSink::Buffer : public SoundBuffer {
 public:
  explicit Buffer(ManualSoundSink* sink) : sink_(sink) {}
  ~Buffer() override {
    {
      std::lock_guard<std::mutex> lock(sink_->mutex_);
      sink_->live_ = nullptr;
      sink_->playing_ = false;
      sink_->ring_.clear();
    }
    sink_->changed_.notify_all();
  }

  SoundResult SetCurrentPosition(uint32_t offset) override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    if (offset >= sink_->ring_.size()) return SoundResult::kFailed;
    sink_->cursor_ = offset;
    return SoundResult::kOk;
  }

  SoundResult Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    ++sink_->locks_;
    if (sink_->loseAtNextLock_) {
      sink_->loseAtNextLock_ = false;
      sink_->lost_ = true;
    }
    if (sink_->lost_) return SoundResult::kBufferLost;
    const uint32_t size = static_cast<uint32_t>(sink_->ring_.size());
    if (offset >= size || bytes == 0 || bytes > size || sink_->locked_) return SoundResult::kFailed;
    uint32_t first = std::min(bytes, size - offset);
    region->piece1 = sink_->ring_.data() + offset;
    region->bytes1 = first;
    region->piece2 = first < bytes ? sink_->ring_.data() : nullptr;
    region->bytes2 = bytes - first;
    sink_->locked_ = true;
    lockEnd_ = (offset + bytes) % size;
    return SoundResult::kOk;
  }

  void Unlock(const SoundRegion&) override {
    {
      std::lock_guard<std::mutex> lock(sink_->mutex_);
      sink_->locked_ = false;
      sink_->writtenTo_ = lockEnd_;
      if (lockEnd_ == sink_->cursor_) sink_->pendingRefill_ = false;
    }
    sink_->changed_.notify_all();
  }

  SoundResult Play() override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    sink_->playing_ = true;
    return SoundResult::kOk;
  }

  void Stop() override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    sink_->playing_ = false;
  }

  SoundResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    if (playCursor) *playCursor = sink_->cursor_;
    if (writeCursor) *writeCursor = sink_->cursor_;
    return SoundResult::kOk;
  }

  SoundResult Restore() override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    sink_->lost_ = false;
    return SoundResult::kOk;
  }

  SoundResult SetVolume(int hundredthsOfDb) override {
    std::lock_guard<std::mutex> lock(sink_->mutex_);
    if (sink_->rejectVolume_) return SoundResult::kFailed;
    sink_->volume_ = hundredthsOfDb;
    return SoundResult::kOk;
  }

 private:
  ManualSoundSink* sink_;
  uint32_t lockEnd_ = 0;
};

std::unique_ptr<SoundBuffer> ManualSoundSink::CreateSoundBuffer(const SoundBufferDesc& desc) {
  std::lock_guard<std::mutex> lock(mutex_);
  createFlags_.push_back(desc.flags);
  if (refuseAll_ || live_ || desc.bytes == 0) return nullptr;
  if (refuseHardware_ && (desc.flags & kSoundLocHardware)) return nullptr;
  auto buffer = std::make_unique<Buffer>(this);
  live_ = buffer.get();
  ring_.assign(desc.bytes, 0xAA);  // garbage until written
  cursor_ = 0;
  writtenTo_ = 0;
  pendingRefill_ = false;
  playing_ = false;
  lost_ = false;
  locked_ = false;
  volume_ = 0;
  return buffer;
}

bool ManualSoundSink::Consume(uint32_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!live_) return false;
    if (!playing_ || bytes == 0) return true;
    const uint32_t size = static_cast<uint32_t>(ring_.size());
    for (uint32_t i = 0; i < bytes; ++i) {
      played_.push_back(ring_[cursor_]);
      cursor_ = (cursor_ + 1) % size;
    }
    pendingRefill_ = true;
  }
  changed_.notify_all();
  return true;
}

bool ManualSoundSink::WaitRefilled(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !live_ || !pendingRefill_; });
}

bool ManualSoundSink::WaitReleased(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !live_; });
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

std::vector<uint32_t> ManualSoundSink::CreateFlags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return createFlags_;
}

int ManualSoundSink::Locks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return locks_;
}

void ManualSoundSink::RefuseHardware(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseHardware_ = on;
}

void ManualSoundSink::RefuseAll(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseAll_ = on;
}

void ManualSoundSink::LoseBufferAtNextLock() {
  std::lock_guard<std::mutex> lock(mutex_);
  loseAtNextLock_ = true;
}

void ManualSoundSink::RejectVolume(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  rejectVolume_ = on;
}

}  // namespace lumo::test
