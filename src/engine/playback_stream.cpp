// PlaybackEngine's streaming thread: every 10 ms it writes the part of the
// looping buffer that the play cursor has passed, carries out seeks, and at
// the song's end lets the queued audio play out before it closes the song
// and posts its messages.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "platform/thread_priority.h"

namespace lumo {

namespace {
constexpr auto kCycle = std::chrono::milliseconds(10);

// Fills one locked piece and zeroes what the pipeline did not reach.
uint32_t FillPiece(PlaybackEngine& engine, uint8_t* piece, uint32_t bytes) {
  if (!piece || bytes == 0) return 0;
  uint32_t got = engine.Fill(piece, bytes);
  std::memset(piece + got, 0, bytes - got);
  return got;
}
}  // namespace

// Waits for the next cycle; true when the thread is told to stop. While
// the engine is paused the thread is held here, sleeping.
bool PlaybackEngine::WaitCycle() {
  std::unique_lock<std::mutex> lock(signalMutex_);
  signal_.wait_for(lock, kCycle, [this] { return stopSignalled_; });
  signal_.wait(lock, [this] { return stopSignalled_ || !held_; });
  bool stop = stopSignalled_;
  stopSignalled_ = false;  // the stop signal resets itself
  return stop;
}

void PlaybackEngine::StreamLoop() {
  RaiseThreadToTimeCritical();
  bool songEnded = false;
  while (!WaitCycle()) {
    if (refillLock_.exchange(1) != 0) continue;  // a pause is being set up
    bool done = !held_ && RefillCycle();
    refillLock_ = 0;
    if (done) {
      songEnded = true;
      break;
    }
  }
  ReleaseSong();
  playing = 0;
  Post(kStreamClosedMessage, 0, 0);
  if (songEnded && stoppedByUser_ == 0) {
    NotifyTarget* window = NotifyWindow();
    Post(kEndOfSongMessage, 1, window ? window->Handle() : 0);
  }
}

// One refill; true when the song has run out and its last byte was played.
bool PlaybackEngine::RefillCycle() {
  if (!soundBuffer_) return false;
  uint32_t cursor = 0;
  if (soundBuffer_->GetCurrentPosition(&cursor, nullptr) != SoundResult::kOk) return false;
  if (cursor == refillPos_) return false;

  bool seeked = false;
  double target = seekRequest.load();
  if (target >= 0.0 && seekRequest.compare_exchange_strong(target, -1.0)) {
    SeekPosition p = SeekPositionFor(target, sampleRate, sbr, channels, bufferBytes_, sampleCount);
    currentSample = p.currentSample;
    bytesPlayed = p.bytesPlayed;
    pcmBytes_ = 0;
    effects_.Rewind();
    refillPos_ = cursor;
    queuedBytes_ = 0;
    ranOut_ = false;
    seeked = true;
  }

  // Everything from the last refill up to the cursor; right after a seek
  // the whole buffer, so what was queued is replaced from the new position.
  const uint32_t region =
      refillPos_ < cursor ? cursor - refillPos_ : bufferBytes_ - refillPos_ + cursor;
  SoundRegion pieces;
  SoundResult locked = soundBuffer_->Lock(refillPos_, region, &pieces);
  if (locked == SoundResult::kBufferLost) {
    soundBuffer_->Restore();
    locked = soundBuffer_->Lock(refillPos_, region, &pieces);
  }
  if (locked == SoundResult::kOk) {
    uint32_t produced = FillPiece(*this, pieces.piece1, pieces.bytes1);
    produced += FillPiece(*this, pieces.piece2, pieces.bytes2);
    soundBuffer_->Unlock(pieces);
    refillPos_ = cursor;
    bytesPlayed += region;
    queuedBytes_ = std::max<int64_t>(0, queuedBytes_ - region) + produced;
    if (produced < region) ranOut_ = true;
  }
  if (seeked) seekBarHeld = 0;
  return ranOut_ && queuedBytes_ == 0;
}

}  // namespace lumo
