// PlaybackEngine: opening a song, stopping, pausing, closing and volume.
#include "engine/playback_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/sound_output.h"

namespace lumo {

uint32_t BufferBytesFor(unsigned sampleRate, unsigned channels) {
  const uint32_t perSecond = sampleRate * channels * 2;
  uint32_t bytes = perSecond > 44099 ? perSecond / 2 : 22050;
  const uint32_t frame = channels > 0 ? channels * 2 : 1;
  return bytes - bytes % frame;  // the cursor must stay on frame boundaries
}

SeekPosition SeekPositionFor(double seconds, unsigned sampleRate, int channels,
                             uint32_t bufferBytes, uint64_t songFrames) {
  double frame = std::floor(seconds * sampleRate);
  // A target past the end lands on the end (the song then runs out).
  frame = std::clamp(frame, 0.0, static_cast<double>(songFrames));
  SeekPosition p;
  p.frame = static_cast<uint64_t>(frame);
  p.bytesPlayed = static_cast<int64_t>(p.frame) * 2 * channels - static_cast<int64_t>(bufferBytes);
  return p;
}

PlaybackEngine::PlaybackEngine(EffectValues& effects, SoundSink* sink, EngineEventHandler events)
    : effectValues_(effects), sink_(sink), events_(std::move(events)), pipeline_(effects, this) {}

void PlaybackEngine::SetSoundSink(SoundSink* sink) {
  std::lock_guard<std::mutex> lock(controlMutex_);
  sink_ = sink;
}

void PlaybackEngine::Notify(EngineEvent event) const {
  if (events_) events_(event);
}

PlaybackEngine::~PlaybackEngine() {
  std::lock_guard<std::mutex> lock(controlMutex_);
  StopLocked();
}

std::string PlaybackEngine::filePath() const {
  std::lock_guard<std::mutex> lock(pathMutex_);
  return filePath_;
}

int64_t PlaybackEngine::PositionMicrosAt(int64_t nowNs) const {
  if (!IsOpen() || sampleRate_ == 0) return 0;
  const double target = seekRequest_.load();
  if (target >= 0.0) return static_cast<int64_t>(target * 1e6);
  SoundProgress progress;
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    if (soundBuffer_) progress = soundBuffer_->Progress();
  }
  const double frame = clock_.SongFrameAt(progress, nowNs);
  return static_cast<int64_t>(frame * 1e6 / sampleRate_);
}

int64_t PlaybackEngine::PlaySeconds() const { return PositionMicros() / 1000000; }

int64_t PlaybackEngine::DurationSeconds() const {
  if (sampleRate_ == 0) return 0;
  return static_cast<int64_t>(songFrames_.load() / sampleRate_);
}

int PlaybackEngine::OpenSong(std::string* reason) {
  auto song = std::make_unique<SongDecoder>();
  if (song->Open(filePath()) != 0) {
    openFailure_ = song->failure();
    *reason = song->error();
    return -1;
  }
  PublishFormat(song->format());
  sampleRate_ = song->format().sampleRate;
  channels_ = song->format().channels;
  pipeline_.Start(std::move(song));
  playedOut_ = 0;
  nextWanted_ = false;
  return 0;
}

void PlaybackEngine::PublishFormat(const StreamFormat& f) {
  sbr_ = f.sbr;
  averageBitrate_ = f.averageBitrate;
  currentSample_ = 0;
  sampleCount_ = f.sampleCount;
  songFrames_ = f.frames;
}

PlayResult PlaybackEngine::Play(const std::string& path) {
  std::lock_guard<std::mutex> lock(controlMutex_);
  // A thread that ended by itself is joined here; one still running is
  // stopped, so two streams never share the engine.
  if (streamThread_.joinable()) StopLocked();
  {
    std::lock_guard<std::mutex> pathLock(pathMutex_);
    filePath_ = path;
  }
  seekRequest_ = -1.0;
  PlayResult result;
  if (OpenAndStart(&result.reason) != 0) {
    ReleaseSong();
    state_ = State::kClosed;
    result.failure = openFailure_.load();
    return result;
  }
  result.started = true;
  return result;
}

int PlaybackEngine::OpenAndStart(std::string* reason) {
  stoppedByUser_ = 0;
  openFailure_ = OpenFailure::kNoDevice;
  *reason = "no sound device";
  SoundSink* device = sink_;
  if (!device) return -1;
  if (OpenSong(reason) != 0) return -1;

  std::unique_ptr<SoundBuffer> buffer = OpenBuffer(*device);
  if (!buffer) {
    *reason = "the sound device refused the buffer";
    return -1;
  }
  FillFirst(*buffer);
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    soundBuffer_ = std::move(buffer);
  }

  // At the engine's volume from the first sample: the device opens with
  // the first Play and takes the song's first period at once (a volume
  // set after it could leave those frames silent).
  SetVolumeLocked(effectValues_.masterVolume.load(), volume_.load());
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    if (!soundBuffer_->Play()) {
      openFailure_ = OpenFailure::kNoDevice;
      *reason = "the sound device does not play";
      return -1;
    }
  }
  // Only now has the song started.
  openFailure_ = OpenFailure::kNone;

  state_ = State::kPlaying;
  seekBarHeld_ = false;
  try {
    streamThread_ = std::thread(&PlaybackEngine::StreamLoop, this);
  } catch (const std::system_error&) {
    *reason = "no thread to stream the song";
    return -1;
  }
  reason->clear();
  return 0;
}

// A looping buffer for the song's format, its wake-up flags reset.
std::unique_ptr<SoundBuffer> PlaybackEngine::OpenBuffer(SoundSink& device) {
  bufferBytes_ = BufferBytesFor(sampleRate_, channels_);
  SoundBufferDesc desc;
  desc.bytes = bufferBytes_;
  desc.sampleRate = sampleRate_;
  desc.channels = channels_;
  std::unique_ptr<SoundBuffer> buffer =
      device.CreateSoundBuffer(desc, [this](uint32_t bytes) { PeriodPlayed(bytes); });
  if (!buffer) return nullptr;
  // Nothing reports a period before the buffer plays.
  std::lock_guard<std::mutex> lock(signalMutex_);
  stopSignalled_ = false;
  periodPlayed_ = false;
  held_ = false;
  takenSinceWake_ = 0;
  refillBytes_ = buffer->RefillBytes();
  return buffer;
}

// Fills the whole of a new buffer from the song's start, before anyone
// else can reach it.
void PlaybackEngine::FillFirst(SoundBuffer& buffer) {
  clock_.Reset(sampleRate_ * channels_ * 2, sampleRate_);
  clockJoin_ = ClockJoin();
  SoundRegion region;
  uint32_t filled = 0;
  if (buffer.Lock(0, bufferBytes_, &region)) {
    const double songBefore = pipeline_.NextOutputSongFrame();
    filled = pipeline_.Fill(region.piece1, region.bytes1);
    clock_.Wrote(0, filled, songBefore, pipeline_.NextOutputSongFrame());
    std::memset(region.piece1 + filled, 0, region.bytes1 - filled);
    buffer.Unlock(region);
  }
  refillPos_ = 0;
  writeIndex_ = bufferBytes_;
  bytesPlayed_ = 0;
  queuedBytes_ = filled;
  ranOut_ = filled < bufferBytes_;
}

// The device's thread, after each period it played: wake the streaming
// thread once the device has taken what the buffer lets go by, or at once
// for a seek. Only flags under the leaf lock, so the device never waits.
void PlaybackEngine::PeriodPlayed(uint32_t bytesTaken) {
  {
    std::lock_guard<std::mutex> lock(signalMutex_);
    takenSinceWake_ += bytesTaken;
    if (takenSinceWake_ < refillBytes_ && seekRequest_.load() < 0.0) return;
    takenSinceWake_ = 0;
    periodPlayed_ = true;
  }
  signal_.notify_one();
}

void PlaybackEngine::SignalStop() {
  {
    std::lock_guard<std::mutex> lock(signalMutex_);
    stopSignalled_ = true;
  }
  signal_.notify_one();
}

void PlaybackEngine::SetHeld(bool held) {
  {
    std::lock_guard<std::mutex> lock(signalMutex_);
    held_ = held;
  }
  signal_.notify_one();
}

void PlaybackEngine::EndStreamThread() {
  if (!streamThread_.joinable()) return;
  if (streamThread_.get_id() == std::this_thread::get_id()) return;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (state_ == State::kPaused) state_ = State::kPlaying;
  }
  SetHeld(false);
  SignalStop();
  streamThread_.join();
  std::lock_guard<std::mutex> lock(signalMutex_);
  stopSignalled_ = false;
}

void PlaybackEngine::Stop() {
  std::lock_guard<std::mutex> lock(controlMutex_);
  StopLocked();
}

void PlaybackEngine::StopLocked() {
  stoppedByUser_ = 1;
  EndStreamThread();
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    if (soundBuffer_) soundBuffer_->Stop();
  }
  state_ = State::kClosed;
  ReleaseSong();
}

// Pause and resume never wait for a refill or for the device: the thread
// finishes a refill that is under way and then sleeps until resumed. The
// decision is taken under stateMutex_, which the thread also takes when it
// decides to end, so a pause racing the song's end leaves the engine
// either paused with its song or closed.
void PlaybackEngine::TogglePause() {
  std::lock_guard<std::mutex> lock(controlMutex_);
  std::lock_guard<std::mutex> state(stateMutex_);
  if (state_ == State::kPaused) {
    state_ = State::kPlaying;
    {
      std::lock_guard<std::mutex> bufferLock(bufferMutex_);
      if (soundBuffer_) soundBuffer_->Play();
    }
    clock_.Resume();
    SetHeld(false);
    return;
  }
  if (state_ == State::kClosed) return;
  {
    std::lock_guard<std::mutex> bufferLock(bufferMutex_);
    clock_.Pause(soundBuffer_ ? soundBuffer_->Progress() : SoundProgress{}, SteadyNanos());
    if (soundBuffer_) soundBuffer_->Stop();
  }
  SetHeld(true);
  state_ = State::kPaused;
}

void PlaybackEngine::Close() {
  std::lock_guard<std::mutex> lock(controlMutex_);
  EndStreamThread();
  ReleaseSong();
}

void PlaybackEngine::ReleaseSong() {
  std::unique_ptr<SoundBuffer> buffer;
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    buffer = std::move(soundBuffer_);
  }
  buffer.reset();  // waits for the device: outside every lock
  pipeline_.Release();
  changes_.clear();
  {
    std::lock_guard<std::mutex> lock(nextMutex_);
    next_.reset();
    nextPaths_.clear();
    nextFailed_.clear();
  }
}

void PlaybackEngine::Seek(double seconds) { seekRequest_ = seconds; }

int PlaybackEngine::SetVolume(int master, int volume) {
  std::lock_guard<std::mutex> lock(controlMutex_);
  return SetVolumeLocked(master, volume);
}

int PlaybackEngine::SetVolumeLocked(int master, int volume) {
  if (!sink_) return -1;
  master = std::clamp(master, 0, 100);
  volume = std::clamp(volume, 0, 100);
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    if (soundBuffer_) {
      int level = master * volume / 100;
      if (!soundBuffer_->SetVolume(VolumeToAttenuation(level))) return -1;
    }
  }
  volume_ = volume;
  effectValues_.masterVolume = master;
  return 0;
}

int PlaybackEngine::ResetVolume() {
  volume_ = 100;
  return 0;
}

}  // namespace lumo
