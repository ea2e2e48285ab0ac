#include "shell/frame/shell_lyrics.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "lyrics/lyric_panel.h"
#include "lyrics/lyric_search_worker.h"
#include "platform/code_page.h"

namespace lumo {

// What the panel says of a song without lyrics: that the search is off, or
// how the last search for it ended.
LyricNotice LyricNoticeFor(const Settings& settings, const std::string& songPath) {
  if (settings.lyricSearch == 0) return LyricNotice::kSearchOff;
  LyricSearchOutcome outcome;
  if (!LastLyricSearchOutcome(songPath, &outcome)) return LyricNotice::kNoLyrics;
  if (outcome == LyricSearchOutcome::kNothingChosen) return LyricNotice::kNothingFound;
  if (outcome == LyricSearchOutcome::kUnreachable) return LyricNotice::kUnreachable;
  return LyricNotice::kNoLyrics;
}

void RunShellLyricStep(LyricState& lyrics, const Settings& settings, Playlist& playlist,
                       int64_t positionCs, std::chrono::steady_clock::time_point& lastStep) {
  auto now = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastStep);
  lastStep = now;
  uint32_t elapsedMs = static_cast<uint32_t>(std::clamp<int64_t>(elapsed.count(), 0, 60000));
  int32_t position =
      static_cast<int32_t>(std::clamp<int64_t>(positionCs, INT32_MIN, INT32_MAX - 100));
  const int songNo = playlist.currentSongNo;
  PlaylistEntry* entry = playlist.EntryAt(songNo >= 1 ? songNo - 1 : 0);
  std::string noPath, noFile;
  const std::string& path = entry ? entry->path : noPath;
  bool searching = lyrics.lyricMode == 1 && lyrics.timeline.empty() && LyricSearchUnderWay(path);
  if (lyrics.timeline.empty()) lyrics.notice = LyricNoticeFor(settings, path);
  RunLyricStep(lyrics, settings, position, path, entry ? &entry->lyricFile : &noFile, elapsedMs,
               searching);
}

// A pending reload, or in lyric mode a fade, a transient message that is
// still to be replaced or the no-lyrics notice not yet drawn; the latter
// only while the song plays. Without lyric mode the panel and the desktop
// line are hidden: their fades wait for the frames that run anyway. A
// message over a song without lyrics stays until the next load: nothing
// is left to do for it.
bool LyricDisplaysAnimating(const LyricState& lyrics, const PlaybackEngine& engine) {
  const LyricTimeline& t = lyrics.timeline;
  // A reload (lyrics just stored) waits for the lyric step, which runs
  // while a song is open, played or not.
  if (lyrics.reloadLyrics.load() != 0 && engine.sampleRate() != 0 && engine.channels() != 0)
    return true;
  if (!engine.IsOpen()) return false;
  if (lyrics.lyricMode != 1) return false;
  if (t.empty()) return t.currentLineFade != 0 || t.previousLineFade != 0;
  return lyrics.holdTime != 0 || t.currentLineFade >= 0 || t.previousLineFade >= 0;
}

std::u16string WavExportNotice(const WavExportReport& report, const std::string& songPath) {
  switch (report.result) {
    case ExportResult::kDone:
      return u"已存为 " + AnsiToUtf16(report.path);
    case ExportResult::kLimitReached:
      return u"已存为 " + AnsiToUtf16(report.path) + u"（超过 WAV 的 4 GB 上限，只存到那里）";
    case ExportResult::kUnplayable:
      return u"无法存为 wav：" + AnsiToUtf16(songPath) + u" 不是可以播放的 M4A 歌曲";
    case ExportResult::kWriteFailed:
      return u"无法存为 wav：" + AnsiToUtf16(WavPathFor(songPath)) + u"：" +
             AnsiToUtf16(report.error != 0 ? std::strerror(report.error) : "write error");
    case ExportResult::kCut:
      break;  // the program is ending
  }
  return {};
}

}  // namespace lumo
