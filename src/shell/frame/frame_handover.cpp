// The player's side of the gapless hand-over: it names the song to follow
// by the play mode when the engine asks, keeps that choice while the list
// and the mode stay as they were, and moves its current song, lyrics and
// list highlight when the engine reports the new song heard.
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/player_frame.h"

namespace lumo {

void PlayerFrame::HandleNextSongWanted() {
  if (!engine_.IsOpen() || Count() == 0) return;
  const int n = SongNoAfterEnd(playlist_, settings_.playMode);
  PlaylistEntry* entry = n > 0 ? playlist_.EntryAt(n - 1) : nullptr;
  if (entry == nullptr || EntryConverting(n - 1)) return;
  prepared_ = {n, entry->path, settings_.playMode, Count(), playlist_.currentSongNo};
  engine_.PrepareNext(entry->path);
}

void PlayerFrame::CheckPreparedSong() {
  if (prepared_.songNo == 0) return;
  const PlaylistEntry* entry = playlist_.EntryAt(prepared_.songNo - 1);
  const bool same = settings_.playMode == prepared_.mode && Count() == prepared_.count &&
                    playlist_.currentSongNo == prepared_.after && entry != nullptr &&
                    entry->path == prepared_.path;
  if (same) return;
  // Too late only when its samples are already queued: it then plays.
  if (engine_.DropNext()) prepared_ = PreparedSong();
}

int PlayerFrame::TakePreparedSongNo() {
  CheckPreparedSong();
  const int n = prepared_.songNo;
  prepared_ = PreparedSong();
  return n;
}

void PlayerFrame::HandleSongChanged() {
  const std::string path = engine_.filePath();
  int n = prepared_.songNo;
  const PlaylistEntry* chosen = n > 0 ? playlist_.EntryAt(n - 1) : nullptr;
  if (chosen == nullptr || chosen->path != path) {
    // The list changed after the song was queued: find it by its path.
    n = 0;
    for (int i = 0; i < Count(); ++i) {
      if (playlist_.EntryAt(i)->path == path) {
        n = i + 1;
        break;
      }
    }
  }
  prepared_ = PreparedSong();
  if (n == 0) return;
  playlist_.currentSongNo = n;
  PlaylistEntry* entry = playlist_.EntryAt(n - 1);
  lyricDisplays_.LoadLyrics(path, &entry->lyricFile);
  FollowCurrent();
  PresentAgain();
  Invalidate(Area::kList);
  Invalidate(Area::kBitrate);
  Invalidate(Area::kHover);
}

}  // namespace lumo
