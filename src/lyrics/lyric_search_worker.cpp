/*
 * Runs lyric searches one after another on a single background thread. Callers change the queue
 * and the current song under one mutex and wake the thread through a condition variable; the
 * thread takes the front job, searches with the mutex released, and then reports through the
 * hooks. A search under way is reached only through the atomic cancel flag, which RunLyricSearch
 * and the dialog are given. The free functions at the end forward to one shared Worker.
 */
#include "lyrics/lyric_search_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/result_dialog.h"

namespace lumo {

namespace {

// Holds its own copy of the configuration, so settings changed while it waits do not affect it.
struct Job {
  std::string songPath;
  std::string lyricPath;
  LyricSiteConfig config;
};

// Hooks run on the worker thread without the mutex held, so they may query or queue. They must not
// call Stop, which joins that very thread.
class Worker {
 public:
  void Start(LyricSearchHooks hooks) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second start keeps the running thread and its first hooks.
    if (thread_.joinable()) return;
    hooks_ = std::move(hooks);
    // Reset before the thread exists; after an earlier Stop, Run would otherwise return at once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
  }

  void Stop() {
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) return;
      stop_ = true;
      cancel_ = true;
      jobs_.clear();
      current_.reset();
      // Moved out under the lock, so a concurrent Stop or Queue sees no running worker. The join
      // must come after the unlock, because the thread needs the mutex to finish its job.
      thread = std::move(thread_);
    }
    changed_.notify_all();
    thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_.clear();
  }

  bool Queue(Job job) {
    if (!AnySiteConfigured(job.config)) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable() || stop_) return false;
      // While no current song is set, any song passes.
      if (current_ && job.songPath != *current_) return false;
      if (job.lyricPath == running_) return false;
      for (const Job& waiting : jobs_) {
        if (waiting.lyricPath == job.lyricPath) return false;
      }
      jobs_.push_back(std::move(job));
    }
    // WaitIdle waits on the same condition variable, so waking only one waiter might miss the
    // worker.
    changed_.notify_all();
    return true;
  }

  void SetCurrent(const std::string& songPath) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = songPath;
      std::erase_if(jobs_, [&](const Job& job) { return job.songPath != songPath; });
      // Only a search for another song is cancelled; a repeated call for the same song leaves it
      // running.
      if (!running_.empty() && runningSong_ != songPath) cancel_ = true;
    }
    // Dropping jobs may have emptied the queue, which WaitIdle waits for.
    changed_.notify_all();
  }

  bool LastOutcome(const std::string& songPath, LyricSearchOutcome* outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lastSong_ != songPath) return false;
    *outcome = lastOutcome_;
    return true;
  }

  bool UnderWay(const std::string& songPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.empty() && runningSong_ == songPath) return true;
    for (const Job& waiting : jobs_) {
      if (waiting.songPath == songPath) return true;
    }
    return false;
  }

  bool WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return jobs_.empty() && running_.empty(); });
  }

 private:
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        // The job leaves the queue and becomes the running one under one lock, so UnderWay and
        // Queue see no gap between the two.
        job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = job.lyricPath;
        runningSong_ = job.songPath;
        // Clears a cancellation meant for the previous job. Stop sets both flags under this mutex,
        // so it is either seen by the check above or sets `cancel_` again afterwards.
        cancel_ = false;
      }
      Search(job);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before onFinished, so a hook asking whether this search is under way no longer
        // finds it.
        running_.clear();
        runningSong_.clear();
      }
      if (hooks_.onFinished) hooks_.onFinished();
      changed_.notify_all();
    }
  }

  // When the file already exists, no outcome is recorded and onStored is not called, though Run
  // still calls onFinished.
  void Search(const Job& job) {
    // A file that appeared meanwhile (a drop, an earlier search) wins.
    if (PathExists(job.lyricPath)) return;
    const std::string songName = AnsiToUtf8(LyricSongName(job.songPath));
    // The -1 for a cancelled search writes no marker, because SettleChoice checks the flag before
    // the choice. The lambda holds `songName` by reference, which lives until RunLyricSearch has
    // returned.
    LyricHitChooser choose =
        hooks_.choose ? hooks_.choose : [this, &songName](const std::vector<LyricHit>& hits) {
          std::vector<ResultDialogRow> rows;
          rows.reserve(hits.size());
          // Rows keep the order of the hits, since the row picked is used as the hit's index.
          for (const LyricHit& hit : hits) {
            rows.push_back({hit.artist, hit.title, hit.album, hit.durationSeconds, hit.synced});
          }
          // A song left while its hits came in gets no dialog.
          return cancel_ ? -1 : ShowResultDialog(songName, rows, &cancel_);
        };
    LyricSearchOutcome outcome =
        RunLyricSearch(job.songPath, job.lyricPath, job.config, choose, &cancel_);
    {
      // Recorded before the hooks run, so they can already ask for this outcome.
      std::lock_guard<std::mutex> lock(mutex_);
      lastSong_ = job.songPath;
      lastOutcome_ = outcome;
    }
    if (outcome == LyricSearchOutcome::kStored && hooks_.onStored) hooks_.onStored();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::string running_;      // the lyric file being searched for; "" when idle
  std::string runningSong_;  // and its song
  std::string lastSong_;     // the song of the last search that ran, and its outcome
  LyricSearchOutcome lastOutcome_ = LyricSearchOutcome::kCancelled;
  // The song the player shows; searches for others are dropped. Unset
  // until the player names one (tools and tests search any song).
  std::optional<std::string> current_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  // Atomic because the search reads it without the mutex.
  std::atomic<bool> cancel_{false};  // stops the search under way
  LyricSearchHooks hooks_;  // set before the thread starts, then read only by it
};

// Made before main() runs, so it outlives every exit handler the player
// registers later (the one for a lost display stops this worker itself).
Worker theWorker;

Worker& TheWorker() { return theWorker; }

}  // namespace

void StartLyricSearchWorker(LyricSearchHooks hooks) { TheWorker().Start(std::move(hooks)); }

void StopLyricSearchWorker() { TheWorker().Stop(); }

bool QueueLyricSearch(const std::string& songPath, const std::string& lyricPath,
                      const Settings& settings) {
  return QueueLyricSearch(songPath, lyricPath, LyricSiteConfigFromSettings(settings));
}

bool QueueLyricSearch(const std::string& songPath, const std::string& lyricPath,
                      const LyricSiteConfig& config) {
  return TheWorker().Queue({songPath, lyricPath, config});
}

void SetCurrentLyricSong(const std::string& songPath) { TheWorker().SetCurrent(songPath); }

bool LyricSearchUnderWay(const std::string& songPath) { return TheWorker().UnderWay(songPath); }

// `outcome` is left untouched when the answer is false.
bool LastLyricSearchOutcome(const std::string& songPath, LyricSearchOutcome* outcome) {
  return TheWorker().LastOutcome(songPath, outcome);
}

// True at once when the worker was not started, as nothing can be queued then.
bool WaitForLyricSearchIdle(std::chrono::milliseconds timeout) {
  return TheWorker().WaitIdle(timeout);
}

}  // namespace lumo
