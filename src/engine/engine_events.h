#pragma once
// What the playback engine tells the player: a typed event handed to the
// handler that the engine's maker gives it. The player's
// handler forwards the event to its user-interface thread; lumo-tool and
// the tests collect events in an EngineEventQueue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace lumo {

enum class EngineEvent {
  // A streaming thread has ended, whatever the reason (song over, Stop,
  // a failed start). Always the first of the two events.
  kStreamClosed,
  // The song ran out by itself (no Stop): comes right after kStreamClosed,
  // from the same thread. The player then advances its playlist.
  kSongEnded,
  // The song is a few seconds from its end: the player may name the song
  // to follow (PlaybackEngine::PrepareNext) for a gapless hand-over.
  kNextSongWanted,
  // The first sample of the prepared song is being heard: the engine's
  // path, format fields and positions now describe it.
  kSongChanged,
};

// "StreamClosed" / "SongEnded" / "NextSongWanted" / "SongChanged".
const char* EngineEventName(EngineEvent event);

// Called on the engine's streaming thread: kNextSongWanted and kSongChanged
// while it streams, the other two as it ends, after the engine's `playing`
// is 0 and the song is closed. It must return quickly and must
// not call the engine's operations (Play, Stop, TogglePause, Close) on
// that thread: hand the event to the thread that owns the engine.
using EngineEventHandler = std::function<void(EngineEvent event)>;

// A thread-safe first-in first-out queue of events.
class EngineEventQueue {
 public:
  // A handler that posts into this queue; the queue must outlive its use.
  EngineEventHandler Handler();
  void Post(EngineEvent event);
  // Takes the oldest event, waiting up to `timeout` for one; false when
  // none arrived.
  bool Take(EngineEvent* event, std::chrono::milliseconds timeout);
  // Waits up to `timeout` until `count` events are waiting, then takes
  // every waiting event (fewer than `count` on timeout), oldest first.
  std::vector<EngineEvent> TakeAll(size_t count, std::chrono::milliseconds timeout);
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<EngineEvent> events_;
};

}  // namespace lumo
