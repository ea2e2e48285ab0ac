#pragma once
// SongInfoReader reads songs' information (ReadSongInfo) on a thread of its
// own, so that the list can name its rows by their tags without the
// user-interface thread opening files.
//
// Request and TakeResults are called on the user-interface thread; the
// `ready` callback runs on the reader's thread after each song it read and
// must only wake the user-interface thread. The thread starts with the
// first request and ends with the reader (a read under way is finished).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "playlist/song_info.h"

namespace lumo {

class SongInfoReader {
 public:
  explicit SongInfoReader(std::function<void()> ready);
  ~SongInfoReader();
  SongInfoReader(const SongInfoReader&) = delete;
  SongInfoReader& operator=(const SongInfoReader&) = delete;

  // Asks for the song at `path`; nothing when it is waiting already. The
  // songs asked for last are read first (the rows in view).
  void Request(const std::string& path);
  // The songs read since the last call, each with its path.
  std::vector<std::pair<std::string, SongInfo>> TakeResults();

 private:
  void Run(std::stop_token stop);

  std::function<void()> ready_;
  std::mutex mutex_;  // guards the three members below
  std::condition_variable_any wake_;
  std::vector<std::string> waiting_;
  std::unordered_set<std::string> asked_;  // waiting or being read
  std::vector<std::pair<std::string, SongInfo>> results_;
  std::jthread thread_;  // last: ends before the members above go
};

}  // namespace lumo
