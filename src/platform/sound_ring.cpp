#include "platform/sound_ring.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

namespace lumo {

namespace {

float GainOf(int hundredthsOfDb) {
  if (hundredthsOfDb <= kSoundVolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

// Scales interleaved frames by a level going from `from` to `to` over the
// first `rampFrames` frames, then staying at `to`.
void Ramp(int16_t* samples, uint32_t frames, unsigned channels, float from, float to,
          uint32_t rampFrames) {
  for (uint32_t i = 0; i < frames; ++i) {
    const float g =
        i < rampFrames ? from + (to - from) * static_cast<float>(i + 1) / rampFrames : to;
    for (unsigned c = 0; c < channels; ++c) {
      int16_t& s = samples[i * channels + c];
      s = static_cast<int16_t>(std::clamp(std::nearbyint(s * g), -32768.0f, 32767.0f));
    }
  }
}

}  // namespace

SoundRing::SoundRing(const SoundBufferDesc& desc, SoundSink::PeriodPlayed periodPlayed)
    : desc_(desc),
      frameBytes_(std::max(desc.channels, 1u) * 2u),
      fadeFrames_(std::max(desc.sampleRate * kSoundFadeMs / 1000, 1u)),
      ring_(desc.bytes, 0),
      periodPlayed_(std::move(periodPlayed)) {}

// The region is only marked: Take keeps away from it, so the engine writes
// without holding the ring's lock.
bool SoundRing::Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) {
  const uint32_t size = static_cast<uint32_t>(ring_.size());
  if (offset >= size || bytes > size || bytes == 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (lockedBytes_ != 0) return false;
  lockStart_ = offset;
  lockedBytes_ = bytes;
  const uint32_t first = std::min(bytes, size - offset);
  region->piece1 = ring_.data() + offset;
  region->bytes1 = first;
  region->piece2 = first < bytes ? ring_.data() : nullptr;
  region->bytes2 = bytes - first;
  return true;
}

void SoundRing::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  lockedBytes_ = 0;
}

void SoundRing::Play() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) {  // resumed before the fade-out was taken: nothing was cut
    stopping_ = false;
    return;
  }
  if (playing_) return;
  playing_ = true;
  fadeIn_ = progress_.bytesTaken > 0;  // a song's own first sample is not faded
}

void SoundRing::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  fadeIn_ = false;
  if (playing_) stopping_ = true;
}

uint32_t SoundRing::PlayCursor() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cursor_;
}

SoundProgress SoundRing::Progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

bool SoundRing::SetVolume(int hundredthsOfDb) {
  if (hundredthsOfDb > kSoundVolumeMax || hundredthsOfDb < kSoundVolumeMin) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  gain_ = GainOf(hundredthsOfDb);
  return true;
}

void SoundRing::Take(uint8_t* out, uint32_t length, uint32_t heldBytes) {
  uint32_t done = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done = CopyOut(out, length);
    if (done > 0) NoteTake(done, heldBytes);
  }
  std::memset(out + done, 0, length - done);
  if (done == 0) return;
  std::lock_guard<std::mutex> lock(reportMutex_);
  if (periodPlayed_) periodPlayed_(done);
}

void SoundRing::Detach() {
  std::lock_guard<std::mutex> lock(reportMutex_);
  periodPlayed_ = nullptr;
}

// Under mutex_: copies up to `length` bytes from the cursor, never into the
// locked region, and shapes them; the bytes copied.
uint32_t SoundRing::CopyOut(uint8_t* out, uint32_t length) {
  const uint32_t size = static_cast<uint32_t>(ring_.size());
  uint32_t allowed = playing_ && size > 0 ? length - length % frameBytes_ : 0;
  if (stopping_) allowed = std::min(allowed, fadeFrames_ * frameBytes_);
  if (lockedBytes_ != 0) allowed = std::min(allowed, (lockStart_ + size - cursor_) % size);
  uint32_t done = 0;
  while (done < allowed) {
    const uint32_t piece = std::min(allowed - done, size - cursor_);
    std::memcpy(out + done, ring_.data() + cursor_, piece);
    done += piece;
    cursor_ = (cursor_ + piece) % size;
  }
  Shape(reinterpret_cast<int16_t*>(out), done / frameBytes_);
  return done;
}

// Under mutex_: the level of the frames taken. A fade-out ends the take and
// stops the ring; a resume fades in; a new volume is reached over a fade.
void SoundRing::Shape(int16_t* samples, uint32_t frames) {
  const unsigned channels = desc_.channels;
  if (stopping_) {
    if (frames == 0) return;  // the cursor is at the locked region: nothing is heard
    Ramp(samples, frames, channels, heardGain_, 0.0f, frames);
    stopping_ = false;
    playing_ = false;
    heardGain_ = gain_;
    return;
  }
  const float from = fadeIn_ ? 0.0f : heardGain_;
  if (frames == 0) return;
  fadeIn_ = false;
  if (from == 1.0f && gain_ == 1.0f) return;  // full level: the bytes as written
  Ramp(samples, frames, channels, from, gain_, fadeFrames_);
  heardGain_ = frames >= fadeFrames_
                   ? gain_
                   : from + (gain_ - from) * static_cast<float>(frames) / fadeFrames_;
}

void SoundRing::NoteTake(uint32_t bytes, uint32_t heldBytes) {
  progress_.bytesTaken += bytes;
  progress_.lastTakeBytes = bytes;
  progress_.takenAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  progress_.heldBytes = heldBytes;
}

unsigned SoundPeriodFrames(unsigned sampleRate) {
  constexpr unsigned kPeriodsPerSecond = 40;
  unsigned frames = 256;
  while (frames < 8192 && frames * 2u * kPeriodsPerSecond <= sampleRate) frames *= 2;
  return frames;
}

// --- Closing devices off the caller's thread ---

SoundCloser::~SoundCloser() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SoundCloser::Close(std::unique_ptr<SoundPort> port, std::unique_ptr<SoundRing> ring) {
  Queue(std::make_unique<Job>(Job{std::move(port), std::move(ring), nullptr}));
}

void SoundCloser::After(std::function<void()> then) {
  Queue(std::make_unique<Job>(Job{nullptr, nullptr, std::move(then)}));
}

bool SoundCloser::Busy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !jobs_.empty() || busy_;
}

void SoundCloser::Queue(std::unique_ptr<Job> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(&SoundCloser::Run, this);
      } catch (const std::system_error&) {
        // No thread: the job is done here, below.
      }
    }
    if (thread_.joinable()) jobs_.push_back(std::move(job));
  }
  if (job) {
    Finish(*job);
    return;
  }
  changed_.notify_all();
}

// The device first: it takes from the ring until it is closed.
void SoundCloser::Finish(Job& job) {
  if (job.then) job.then();
  job.port.reset();
  job.ring.reset();
}

void SoundCloser::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SoundCloser::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    std::unique_ptr<Job> job = std::move(jobs_.front());
    jobs_.erase(jobs_.begin());
    busy_ = true;
    lock.unlock();
    Finish(*job);
    job.reset();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

// --- The buffer ---

RingSoundBuffer::RingSoundBuffer(const SoundBufferDesc& desc, SoundSink::PeriodPlayed periodPlayed,
                                 SoundCloser* closer)
    : ring_(std::make_unique<SoundRing>(desc, std::move(periodPlayed))), closer_(closer) {}

RingSoundBuffer::~RingSoundBuffer() {
  ring_->Stop();  // what the device takes while it closes fades out
  ring_->Detach();
  if (closer_ != nullptr && port_ != nullptr) {
    closer_->Close(std::move(port_), std::move(ring_));
    return;
  }
  port_.reset();
}

bool RingSoundBuffer::Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) {
  return ring_->Lock(offset, bytes, region);
}

void RingSoundBuffer::Unlock(const SoundRegion&) { ring_->Unlock(); }

bool RingSoundBuffer::Play() {
  ring_->Play();
  if (!started_) started_ = port_ != nullptr && port_->Start();
  return started_;
}

void RingSoundBuffer::Stop() { ring_->Stop(); }

uint32_t RingSoundBuffer::PlayCursor() const { return ring_->PlayCursor(); }

SoundProgress RingSoundBuffer::Progress() const { return ring_->Progress(); }

// A third of the ring: the engine refills about as often as with periods
// of a sixth of a second, and the ring never runs dry.
uint32_t RingSoundBuffer::RefillBytes() const { return ring_->desc().bytes / 3; }

bool RingSoundBuffer::SetVolume(int hundredthsOfDb) { return ring_->SetVolume(hundredthsOfDb); }

}  // namespace lumo
