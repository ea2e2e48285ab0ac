// PlaybackEngine's gapless hand-over: the song named to follow is opened
// ahead on the streaming thread; when the playing song's decoding runs out
// and the formats match, the next song's first real sample is decoded
// straight behind the last one into the same pipeline and device stream.
// The engine switches its path, format fields and positions (and reports
// kSongChanged) only once the play cursor reaches that first sample.
#include <algorithm>

#include "engine/playback_engine.h"

namespace lumo {

void PlaybackEngine::PrepareNext(const std::string& path) {
  std::lock_guard<std::mutex> lock(nextMutex_);
  nextPaths_.clear();
  if (!path.empty()) nextPaths_.push_back(path);
  if (next_ && next_->path() != path) next_.reset();
}

void PlaybackEngine::AppendNext(const std::string& path) {
  std::lock_guard<std::mutex> lock(nextMutex_);
  if (!path.empty()) nextPaths_.push_back(path);
}

bool PlaybackEngine::DropNext() {
  std::lock_guard<std::mutex> lock(nextMutex_);
  const bool had = !nextPaths_.empty();
  nextPaths_.clear();
  next_.reset();
  return had;
}

// Streaming thread, each cycle: opens the named song when it is not open
// yet (outside the lock; the player may rename it meanwhile), and asks for
// one when the song heard nears its end.
void PlaybackEngine::PollNextSong() {
  const SongDecoder* song = pipeline_.song();
  if (!nextWanted_ && changes_.empty() && song && sampleRate_ > 0) {
    const uint64_t left = song->format().frames - song->position();
    if (left <= static_cast<uint64_t>(kHandOverLeadSeconds * sampleRate_)) {
      nextWanted_ = true;
      Notify(EngineEvent::kNextSongWanted);
    }
  }
  std::string path;
  {
    std::lock_guard<std::mutex> lock(nextMutex_);
    if (nextPaths_.empty() || nextPaths_.front() == nextFailed_) return;
    if (next_ && next_->path() == nextPaths_.front()) return;
    path = nextPaths_.front();
  }
  auto next = std::make_unique<SongDecoder>();
  const bool opened = next->Open(path) == 0;
  std::lock_guard<std::mutex> lock(nextMutex_);
  if (nextPaths_.empty() || nextPaths_.front() != path) return;
  if (opened) {
    next_ = std::move(next);
  } else {
    nextFailed_ = path;  // it ends the song as usual; the player skips it
  }
}

// After a fill: until the junction is written, NextOutputSongFrame counts
// the outgoing song's waiting frames below 0 (its frame f is f - its
// length); the piece that holds the junction is told as two.
void PlaybackEngine::TellClock(uint64_t outStart, uint32_t bytes, double before, double after) {
  if (!clockJoin_.pending) {
    clock_.Wrote(outStart, bytes, before, after);
    return;
  }
  const double end = clockJoin_.outgoingEnd;
  if (clockJoin_.duringFill) before -= end;
  clockJoin_.duringFill = false;
  if (after <= 0) {  // all of it still the outgoing song
    clock_.Wrote(outStart, bytes, before + end, after + end);
    return;
  }
  clockJoin_.pending = false;
  uint32_t outgoingBytes = 0;
  if (before < 0) {
    const uint32_t frame = channels_ * 2u;
    outgoingBytes = static_cast<uint32_t>(bytes * (-before / (after - before)));
    outgoingBytes -= outgoingBytes % frame;
    clock_.Wrote(outStart, outgoingBytes, before + end, end);
  }
  clock_.Join(outStart + outgoingBytes);
  clock_.Wrote(outStart + outgoingBytes, bytes - outgoingBytes, std::max(before, 0.0), after);
}

// In the pipeline, after each access unit: while the previous song is still
// heard its decode position stands.
void PlaybackEngine::Decoded(const SongDecoder& song) {
  if (changes_.empty()) currentSample_ = static_cast<int>(song.nextUnit());
}

// In the pipeline, when the playing song's decoding has run out: true when
// the prepared song took its place.
bool PlaybackEngine::SongRanOut() {
  std::unique_ptr<SongDecoder> next;
  {
    std::lock_guard<std::mutex> lock(nextMutex_);
    if (!next_ || nextPaths_.empty() || next_->path() != nextPaths_.front() ||
        next_->format().sampleRate != sampleRate_ || next_->format().channels != channels_) {
      return false;  // a different format reopens the device after a full play-out
    }
    next = std::move(next_);
    nextPaths_.pop_front();
  }
  const int64_t boundary = pipeline_.delivered() + pipeline_.waitingBytes();
  clockJoin_ = {true, static_cast<double>(pipeline_.decodedSongEnd()), true};
  // Until the old song's waiting samples are output, the pipeline's
  // NextOutputSongFrame is below 0 (TellClock maps those frames back to it).
  changes_.push_back({pipeline_.Follow(std::move(next)), boundary});
  return true;
}

// Streaming thread, after each refill: once the play cursor has reached the
// next song's first sample, the engine describes that song.
void PlaybackEngine::CheckHandOverHeard() {
  while (!changes_.empty() && playedOut_ >= changes_.front().boundary) {
    const int64_t boundary = changes_.front().boundary;
    changes_.pop_front();
    SongDecoder* heard = changes_.empty() ? pipeline_.song() : changes_.front().outgoing.get();
    bytesPlayed_ = playedOut_ - boundary;
    {
      std::lock_guard<std::mutex> lock(pathMutex_);
      filePath_ = heard->path();
    }
    PublishFormat(heard->format());
    currentSample_ = static_cast<int>(heard->nextUnit());
    nextWanted_ = false;
    Notify(EngineEvent::kSongChanged);
  }
}

// A seek while an earlier song is still heard: it is that song's seek; the
// songs queued after it go back to waiting, the first from its start.
void PlaybackEngine::CancelHandOver() {
  if (changes_.empty()) return;
  std::vector<std::string> queued;
  for (size_t i = 1; i < changes_.size(); ++i) queued.push_back(changes_[i].outgoing->path());
  queued.push_back(pipeline_.song()->path());
  std::unique_ptr<SongDecoder> decoding = pipeline_.Replace(std::move(changes_.front().outgoing));
  std::unique_ptr<SongDecoder> following =
      changes_.size() > 1 ? std::move(changes_[1].outgoing) : std::move(decoding);
  changes_.clear();
  following->SeekToFrame(0);
  std::lock_guard<std::mutex> lock(nextMutex_);
  nextPaths_.insert(nextPaths_.begin(), queued.begin(), queued.end());
  next_ = std::move(following);
}

}  // namespace lumo
