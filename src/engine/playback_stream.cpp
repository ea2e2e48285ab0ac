// PlaybackEngine's streaming thread: each time the device has played a
// period it writes the part of the looping buffer that the play cursor has
// passed, carries out seeks, and at the song's end lets the queued audio
// play out before it closes the song and reports its events.
#include <algorithm>
#include <cstring>

#include "engine/playback_engine.h"
#include "platform/thread_priority.h"

namespace lumo {

// Fills one locked piece and zeroes what the pipeline did not reach.
uint32_t PlaybackEngine::FillPiece(uint8_t* piece, uint32_t bytes) {
  if (!piece || bytes == 0) return 0;
  uint32_t got = pipeline_.Fill(piece, bytes);
  std::memset(piece + got, 0, bytes - got);
  return got;
}

// Sleeps until the device has played a period (and the engine is not
// paused) or the thread is told to stop; true for a stop. There is no
// timer: a paused or silent engine does not wake at all.
bool PlaybackEngine::WaitCycle() {
  std::unique_lock<std::mutex> lock(signalMutex_);
  signal_.wait(lock, [this] { return stopSignalled_ || (periodPlayed_ && !held_); });
  bool stop = stopSignalled_;
  stopSignalled_ = false;  // the stop signal resets itself
  periodPlayed_ = false;
  return stop;
}

void PlaybackEngine::StreamLoop() {
  RaiseThreadToTimeCritical();
  bool songEnded = false;
  while (!WaitCycle()) {
    if (RefillCycle()) {
      songEnded = true;
      break;
    }
  }
  {
    // From here on a pause or resume finds the engine closed.
    std::lock_guard<std::mutex> lock(stateMutex_);
    state_ = State::kClosed;
  }
  ReleaseSong();
  Notify(EngineEvent::kStreamClosed);
  if (songEnded && stoppedByUser_ == 0) Notify(EngineEvent::kSongEnded);
}

// Locks `bytes` of the buffer from `offset`, fills them from the pipeline
// (silence where it ran out) and tells the play clock; false when the
// buffer refuses the region. The caller unlocks `pieces`.
bool PlaybackEngine::WriteRegion(uint32_t offset, uint32_t bytes, SoundRegion* pieces,
                                 uint32_t* produced) {
  if (!soundBuffer_->Lock(offset, bytes, pieces)) return false;
  const double songBefore = pipeline_.NextOutputSongFrame();
  *produced = FillPiece(pieces->piece1, pieces->bytes1);
  *produced += FillPiece(pieces->piece2, pieces->bytes2);
  TellClock(writeIndex_, *produced, songBefore, pipeline_.NextOutputSongFrame());
  writeIndex_ += bytes;
  return true;
}

// A seek carried out at a refill: the song decodes from the target, and
// the whole buffer from the cursor on is to be written again.
void PlaybackEngine::SeekTo(double target, uint32_t cursor) {
  CancelHandOver();
  SeekPosition p =
      SeekPositionFor(target, sampleRate_, channels_, bufferBytes_, songFrames_.load());
  // The byte at the cursor follows the last one the device took.
  const uint32_t passed = (cursor + bufferBytes_ - refillPos_) % bufferBytes_;
  writeIndex_ = writeIndex_ - bufferBytes_ + passed;
  pipeline_.SeekToFrame(p.frame);
  clock_.Rewrite(writeIndex_, static_cast<double>(p.frame));
  clockJoin_ = ClockJoin();
  const SongDecoder* song = pipeline_.song();
  currentSample_ = song ? static_cast<int>(song->nextUnit()) : 0;
  bytesPlayed_ = p.bytesPlayed;
  refillPos_ = cursor;
  queuedBytes_ = 0;
  ranOut_ = false;
  pipeline_.SetDelivered(playedOut_);  // what was queued is replaced
}

// Carries out the seek asked for, if any; true when there was one.
bool PlaybackEngine::TakeSeek(uint32_t cursor) {
  double target = seekRequest_.load();
  if (target < 0.0 || !seekRequest_.compare_exchange_strong(target, -1.0)) return false;
  SeekTo(target, cursor);
  return true;
}

// One refill; true when the song has run out and its last byte was played.
// The bookkeeping is done before the region is handed back, so whoever
// sees the region written also sees the positions that go with it.
bool PlaybackEngine::RefillCycle() {
  if (!soundBuffer_) return false;
  const uint32_t cursor = soundBuffer_->PlayCursor();
  if (cursor == refillPos_) return false;

  // What the cursor passed since the last refill.
  const uint32_t advance =
      refillPos_ < cursor ? cursor - refillPos_ : bufferBytes_ - refillPos_ + cursor;
  playedOut_ += advance;

  const bool seeked = TakeSeek(cursor);
  PollNextSong();

  // Everything from the last refill up to the cursor; right after a seek
  // the whole buffer, so what was queued is replaced from the new position.
  // Then the bytes at the cursor go to the device first, while the rest is
  // decoded: the device never meets a locked region and plays no silence.
  const uint32_t region =
      refillPos_ < cursor ? cursor - refillPos_ : bufferBytes_ - refillPos_ + cursor;
  SoundRegion pieces;
  uint32_t lead = seeked ? bufferBytes_ / 8 - bufferBytes_ / 8 % (channels_ * 2u) : 0;
  uint32_t produced = 0;
  if (lead > 0 && WriteRegion(refillPos_, lead, &pieces, &produced)) {
    soundBuffer_->Unlock(pieces);
  } else {
    lead = 0;
  }
  uint32_t rest = 0;
  if (WriteRegion((refillPos_ + lead) % bufferBytes_, region - lead, &pieces, &rest)) {
    produced += rest;
    refillPos_ = cursor;
    bytesPlayed_ += region;
    queuedBytes_ = std::max<int64_t>(0, queuedBytes_ - region) + produced;
    if (produced < region) ranOut_ = true;
    if (seeked) seekBarHeld_ = false;
    soundBuffer_->Unlock(pieces);
    CheckHandOverHeard();
  } else if (seeked) {
    seekBarHeld_ = false;
  }
  return ranOut_ && queuedBytes_ == 0;
}

}  // namespace lumo
