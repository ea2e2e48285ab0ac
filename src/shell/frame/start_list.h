#pragma once
// The songs a start begins with, shared by both shells: the command line's
// files, or else the saved playlist, taken in two steps around the first
// picture (its first rows before the window, the rest behind it).
// User-interface thread only.
#include <string>
#include <vector>

#include "playlist/playlist.h"
#include "settings/settings.h"

namespace lumo {

class StartList {
 public:
  // Before the window. With no files the saved list's first rows are read
  // (more than the window's five list rows and a scroll bar at its
  // smallest thumb need, so that the first picture is the one the whole
  // list gives unless most of them are gone), and the run saves the
  // settings and the playlist at its end; with files it does neither.
  void TakeFirstRows(const std::vector<std::string>& files, Playlist& playlist, Settings& settings);
  // The rest of the saved list, once; false when there is none to take.
  bool TakeRest(Playlist& playlist, Settings& settings);
  // Files a later start handed over before the first picture: they join
  // the command line's.
  void AddHandedFiles(const std::vector<std::string>& files);
  // The files waiting, handed out once.
  std::vector<std::string> TakeFiles();
  bool saveOnExit() const { return saveOnExit_; }

 private:
  static constexpr int kFirstPictureSongs = 32;
  std::vector<std::string> files_;  // as the system gave their bytes
  bool restPending_ = false;
  int takenThrough_ = -1;  // the number of the last stored entry taken before the window
  bool saveOnExit_ = false;
};

}  // namespace lumo
