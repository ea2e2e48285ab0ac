/*
 * Reads the saved playlist in two parts: the first call records the entry it reached, and TakeRest
 * resumes from there.
 */
#include "shell/frame/start_list.h"

#include <climits>
#include <utility>

#include "playlist/playlist_store.h"

namespace lumo {

void StartList::TakeFirstRows(const std::vector<std::string>& files, Playlist& playlist,
                              Settings& settings) {
  files_ = files;
  // Given files, restPending_ stays false, so TakeRest loads nothing.
  if (!files.empty()) return;
  saveOnExit_ = true;
  takenThrough_ = LoadPlaylist(playlist, settings.theIni, kFirstPictureSongs);
  restPending_ = true;
}

bool StartList::TakeRest(Playlist& playlist, Settings& settings) {
  if (!restPending_) return false;
  // Cleared before loading, so a second call returns false.
  restPending_ = false;
  LoadPlaylist(playlist, settings.theIni, INT_MAX, takenThrough_);
  return true;
}

void StartList::AddHandedFiles(const std::vector<std::string>& files) {
  files_.insert(files_.end(), files.begin(), files.end());
}

std::vector<std::string> StartList::TakeFiles() { return std::exchange(files_, {}); }

}  // namespace lumo
