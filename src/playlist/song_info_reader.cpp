/*
 * Hands paths to one worker thread and collects its results, both under mutex_; the thread sleeps
 * on wake_ until a path waits or a stop is asked.
 */
#include "playlist/song_info_reader.h"

namespace lumo {

SongInfoReader::SongInfoReader(std::function<void()> ready) : ready_(std::move(ready)) {}

SongInfoReader::~SongInfoReader() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void SongInfoReader::Request(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    if (!asked_.insert(path).second) return;
    waiting_.push_back(path);
  }
  if (!thread_.joinable()) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  }
  wake_.notify_one();
}

std::vector<std::pair<std::string, SongInfo>> SongInfoReader::TakeResults() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

void SongInfoReader::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, stop, [this] { return !waiting_.empty(); });
    // A stop drops the paths still waiting.
    if (stop.stop_requested()) return;
    // Newest first: A, B, C all waiting are read as C, B, A.
    std::string path = std::move(waiting_.back());
    waiting_.pop_back();
    lock.unlock();
    SongInfo info = ReadSongInfo(path);
    lock.lock();
    // Erased only after the read, so a repeated request meanwhile is ignored; a later one reads
    // the file again.
    asked_.erase(path);
    results_.emplace_back(std::move(path), std::move(info));
    lock.unlock();
    if (ready_) ready_();
    lock.lock();
  }
}

}  // namespace lumo
