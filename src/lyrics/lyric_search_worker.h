#pragma once
// The lyric search worker: one background thread for the program's life
// that takes the songs awaiting a lyric search in order, so only one
// search (and one result dialog) runs at a time.
//
// The shell starts it at start-up and stops it at shut-down; the lyric
// loader queues songs through QueueLyricSearch on the user-interface
// thread.
#include <chrono>
#include <functional>
#include <string>

#include "lyrics/lyric_search.h"

namespace lumo {

struct LyricSearchHooks {
  // Shows the hits and answers the pick; empty: the result dialog of
  // platform/result_dialog.h. Called on the worker thread.
  LyricHitChooser choose;
  // Called on the worker thread after a lyric file was stored (the shell
  // sets `reloadLyrics` there).
  std::function<void()> onStored;
  // Called on the worker thread after every search, whatever came of it.
  std::function<void()> onFinished;
};

// Starts the worker thread; harmless when it runs already.
void StartLyricSearchWorker(LyricSearchHooks hooks = {});

// Stops the worker: a search under way is cancelled (its request stops,
// its dialog closes, no file is written), queued songs are dropped, and
// the thread is joined. Harmless when it is not running.
void StopLyricSearchWorker();

// Queues a search for the song at `songPath` whose lyric file, missing
// now, is `lyricPath` (the full path the loader looked for), with the
// lyric sites of `settings` as they are at the moment. False, and nothing
// queued, when the worker is not running, no site is configured, or the
// same lyric file already waits or is being searched, or the song is not
// the one the player shows (SetCurrentLyricSong). User-interface thread.
bool QueueLyricSearch(const std::string& songPath, const std::string& lyricPath,
                      const Settings& settings);
// The same with an explicit configuration; any thread.
bool QueueLyricSearch(const std::string& songPath, const std::string& lyricPath,
                      const LyricSiteConfig& config);

// Names the song the player shows now (its path as queued). Searches
// queued for other songs are dropped, and one under way for another song
// is cancelled: its dialog closes or never opens, nothing is written, so
// the song stays searchable. Until this is first called (and after a
// stop), searches for any song are taken. User-interface thread.
void SetCurrentLyricSong(const std::string& songPath);

// True while a search for `songPath` waits or runs.
bool LyricSearchUnderWay(const std::string& songPath);
// The outcome of the last search that ran, when it was for `songPath`;
// false otherwise. Any thread.
bool LastLyricSearchOutcome(const std::string& songPath, LyricSearchOutcome* outcome);

// Waits until no search waits or runs; false on timeout. For tests and
// tools.
bool WaitForLyricSearchIdle(std::chrono::milliseconds timeout);

}  // namespace lumo
