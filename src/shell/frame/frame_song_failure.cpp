// A song that does not start: the song line names why, the play button and
// the desktop lyric line go back to rest, and after a moment the song after
// it by the play mode starts. A run of failures as long as the list ends
// there, as does a failure that every song would meet (no sound device).
#include "convert/conversion_queue.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/player_frame.h"

namespace lumo {
namespace {

// How long the notice stands before the next song is tried.
constexpr int64_t kSkipDelayMs = 1500;

}  // namespace

const char* SongFailureWords(OpenFailure why) {
  switch (why) {
    case OpenFailure::kNoDevice:
      return "没有可用的声音设备";
    case OpenFailure::kMissing:
      return "文件不存在";
    case OpenFailure::kUnreadable:
      return "无法读取文件";
    case OpenFailure::kNotM4a:
      return "不是 M4A 文件";
    case OpenFailure::kNone:
    case OpenFailure::kDamaged:
      break;
  }
  return "文件已损坏";
}

bool PlayerFrame::AwaitsConversion(const std::string& path) const {
  if (playlist_.IsConverting(path)) return true;
  for (const ConversionJob& job : QueuedConversions())
    if (job.targetPath == path) return true;
  return false;
}

void PlayerFrame::ShowSongNotice(const std::string& words, const std::string& title) {
  // The entry's title is in the ANSI code page already.
  state_.songLineNotice = Utf8ToAnsi(words) + (title.empty() ? "" : ": " + title);
  PresentAgain();
}

void PlayerFrame::WaitForConversion(const PlaylistEntry& entry) {
  playWhenConverted_ = entry.path;
  ShowSongNotice("等待转档", entry.title);
}

void PlayerFrame::SongDidNotStart(const PlaylistEntry& entry, const PlayResult& result) {
  ShowPlayButton(false);
  lyricDisplays_.ClearLyricLine();
  Invalidate(Area::kList);
  if (AwaitsConversion(entry.path)) {
    WaitForConversion(entry);
    return;
  }
  const OpenFailure why = result.failure;
  if (why == OpenFailure::kNoDevice) {
    ShowNoSoundDevice();
    return;
  }
  ShowSongNotice(SongFailureWords(why), entry.title);
  if (++skip_.failedInARow >= Count()) {
    skip_ = SongSkip();
    return;
  }
  skip_.pending = true;
  skip_.at = -1;
}

void PlayerFrame::ShowNoSoundDevice() {
  noSoundDevice_ = true;
  ShowSongNotice(SongFailureWords(OpenFailure::kNoDevice), "");
  state_.tooltipId = -1;  // the play button's tooltip is another now
  Invalidate(Area::kHover);
}

void PlayerFrame::CancelSongSkip() { skip_ = SongSkip(); }

void PlayerFrame::RunSongSkip() {
  if (!skip_.pending) return;
  // Timed from the first frame after the failure: a failure outside a
  // frame (a menu command, the end of a song) knows no time.
  if (skip_.at < 0) skip_.at = now_ + kSkipDelayMs;
  if (now_ < skip_.at) return;
  skip_.pending = false;
  const int failed = playlist_.currentSongNo;
  const int next = SongNoAfterEnd(playlist_, settings_.playMode);
  // The end of the list, or single repeat's same song again.
  if (next == 0 || next == failed) {
    skip_ = SongSkip();
    return;
  }
  playlist_.currentSongNo = next;
  const PlaylistEntry* entry = playlist_.EntryAt(next - 1);
  if (entry != nullptr && EntryConverting(next - 1)) {
    WaitForConversion(*entry);
  } else {
    BeginSong(false);
    FollowCurrent();
  }
  Invalidate(Area::kList);
  Invalidate(Area::kHover);
}

}  // namespace lumo
