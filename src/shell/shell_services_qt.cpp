// The window side of the frame's services.
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "lyrics/lyric_files.h"
#include "lyrics/lyric_panel.h"
#include "lyrics/lyric_search_worker.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"
#include "shell/frame_driver.h"
#include "shell/main_window.h"
#include "shell/path_bytes.h"
#include "shell/player_shell.h"
#include "shell/popup_menu.h"
#include "shell/tooltip.h"
#include "shell/tray_icon.h"

namespace lumo {

namespace {

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void PlayerShell::PresentFrame() {
  if (window_) window_->Present();
}

void PlayerShell::SetTopmost(bool on) {
  if (window_) window_->SetTopmost(on);
}

void PlayerShell::SetMenuCheck(int commandId, bool checked) {
  if (menu_) menu_->SetChecked(commandId, checked);
}

void PlayerShell::SetMenuText(int commandId, const std::u16string& text) {
  if (menu_) menu_->SetText(commandId, ToQString(text));
}

std::string PlayerShell::ChooseFolder() {
  const QString folder = folderChooser_.Choose(window_.get());
  return folder.isEmpty() ? std::string() : PathBytesOf(folder);
}

std::vector<std::string> PlayerShell::ChooseFilesToOpen() {
  std::vector<std::string> files;
  for (const QString& f : openDialog_.Choose(window_.get())) files.push_back(PathBytesOf(f));
  return files;
}

// The frame is in the middle of its work: the window changes once it is
// done, as the window system's own minimise and restore would.
void PlayerShell::MinimizeToTray() {
  QTimer::singleShot(0, this, [this] { HideToTray(); });
}

void PlayerShell::RestoreFromTray() {
  QTimer::singleShot(0, this, [this] { BackFromTray(); });
}

void PlayerShell::StartWindowDrag(int, int) {
  if (window_) window_->StartDrag();
}

void PlayerShell::SetCursor(CursorShape shape) {
  if (window_) {
    window_->setCursor(shape == CursorShape::kHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

void PlayerShell::SetTooltip(const std::u16string& text, const LayoutRect&) {
  if (tooltip_) tooltip_->Set(ToQString(text));
}

void PlayerShell::Quit() {
  quitRequested_ = true;
  if (driver_) driver_->Stop();
  HideForGoodbye();
  // The sound stops now: its device closes (a few periods) while the event
  // loop winds down, not after it.
  if (engine_) engine_->Stop();
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

// Lyric mode reshapes the window through the reshaper start-up installed.
void PlayerShell::ToggleLyricMode(bool on) {
  if ((lyrics_.lyricMode == 1) != on) lumo::ToggleLyricMode(lyrics_);
  // The song already playing gets its lyrics (or its search) at once: the
  // next lyric step reloads.
  if (lyrics_.lyricMode == 1 && lyrics_.timeline.empty()) lyrics_.reloadLyrics = 1;
}

void PlayerShell::LoadLyrics(const std::string& songPath, std::string* lyricFile) {
  // A search still waiting or running for the song left behind is dropped.
  SetCurrentLyricSong(songPath);
  lyrics_.timeline.Load(songPath, lyricFile, lyrics_.lyricMode, settings_.lyricsDir);
}

LyricNotice PlayerShell::NoticeFor(const std::string& songPath) const {
  if (settings_.lyricSearch == 0) return LyricNotice::kSearchOff;
  LyricSearchOutcome outcome;
  if (!LastLyricSearchOutcome(songPath, &outcome)) return LyricNotice::kNoLyrics;
  if (outcome == LyricSearchOutcome::kNothingChosen) return LyricNotice::kNothingFound;
  if (outcome == LyricSearchOutcome::kUnreachable) return LyricNotice::kUnreachable;
  return LyricNotice::kNoLyrics;
}

void PlayerShell::LyricStep(int64_t positionCs) {
  auto now = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastLyricStep_);
  lastLyricStep_ = now;
  uint32_t elapsedMs = static_cast<uint32_t>(std::clamp<int64_t>(elapsed.count(), 0, 60000));
  int32_t position =
      static_cast<int32_t>(std::clamp<int64_t>(positionCs, INT32_MIN, INT32_MAX - 100));
  const int songNo = playlist_.currentSongNo;
  PlaylistEntry* entry = playlist_.EntryAt(songNo >= 1 ? songNo - 1 : 0);
  std::string noPath, noFile;
  const std::string& path = entry ? entry->path : noPath;
  bool searching = lyrics_.lyricMode == 1 && lyrics_.timeline.empty() && LyricSearchUnderWay(path);
  if (lyrics_.timeline.empty()) lyrics_.notice = NoticeFor(path);
  RunLyricStep(lyrics_, settings_, position, path, entry ? &entry->lyricFile : &noFile, elapsedMs,
               searching);
}

// A pending reload, or in lyric mode a fade, a transient message still to
// be replaced or the no-lyrics notice not yet drawn; the latter only while
// the song plays. Without lyric mode the panel and the desktop line are
// hidden: their fades wait for the frames that run anyway. A message over
// a song without lyrics stays until the next load: nothing is left to do
// for it.
bool PlayerShell::LyricsAnimating() const {
  const LyricTimeline& t = lyrics_.timeline;
  if (!engine_) return false;
  // A reload (lyrics just stored) waits for the lyric step, which runs
  // while a song is open, played or not.
  if (lyrics_.reloadLyrics.load() != 0 && engine_->sampleRate != 0 && engine_->channels != 0)
    return true;
  if (engine_->playing.load() == 0) return false;
  if (lyrics_.lyricMode != 1) return false;
  if (t.empty()) return t.currentLineFade != 0 || t.previousLineFade != 0;
  return lyrics_.holdTime != 0 || t.currentLineFade >= 0 || t.previousLineFade >= 0;
}

bool PlayerShell::LyricLineTime(int row, int32_t* timeCs) const {
  return lyrics_.timeline.LineTimeAt(LyricPanelRowLine(row), timeCs);
}

int64_t PlayerShell::NextLyricMomentCs() const {
  if (lyrics_.lyricMode != 1) return INT64_MAX;
  return engine_ ? lyrics_.timeline.NextMoment(settings_.lyricLead, LyricPosition(*engine_))
                 : lyrics_.timeline.NextMoment(settings_.lyricLead);
}

void PlayerShell::ClearLyricLine() {
  if (lyrics_.windowText.empty()) return;
  lyrics_.windowText.clear();
  DrawLyricWindow(lyrics_);
}

void PlayerShell::ImportLyricFile(const std::string& lrcPath, const std::string& songPath) {
  lumo::ImportLyricFile(lyrics_, settings_.lyricsDir, lrcPath, songPath);
}

void PlayerShell::RemoveLyricFile(const std::string& songPath) {
  lumo::RemoveLyricFile(settings_.lyricsDir, songPath);
}

void PlayerShell::ShowPitchMessage() {
  lumo::ShowPitchMessage(lyrics_, effects_.pitchSemitones.load());
}
void PlayerShell::ShowTempoMessage() {
  lumo::ShowTempoMessage(lyrics_, effects_.tempoChange.load());
}
void PlayerShell::ShiftLyricOffset(int deltaMs) { lumo::ShiftLyricOffset(lyrics_, deltaMs); }

void PlayerShell::SaveToWav(const std::string& songPath) {
  // When the export ends (on its thread) the user hears where it went or
  // why it could not be made; the notice waits for no answer, so an export
  // never holds up the program's end.
  PlaybackEngine::StartWavExport(
      effects_, songPath, [this, songPath](const WavExportReport& report) {
        std::u16string text;
        switch (report.result) {
          case ExportResult::kDone:
            text = u"已存为 " + AnsiToUtf16(report.path);
            break;
          case ExportResult::kLimitReached:
            text = u"已存为 " + AnsiToUtf16(report.path) + u"（超过 WAV 的 4 GB 上限，只存到那里）";
            break;
          case ExportResult::kUnplayable:
            text = u"无法存为 wav：" + AnsiToUtf16(songPath) + u" 不是可以播放的 M4A 歌曲";
            break;
          case ExportResult::kWriteFailed:
            text = u"无法存为 wav：" + AnsiToUtf16(WavPathFor(songPath)) + u"：" +
                   AnsiToUtf16(report.error != 0 ? std::strerror(report.error) : "write error");
            break;
          case ExportResult::kCut:
            return;  // the program is ending
        }
        QMetaObject::invokeMethod(
            this,
            [this, text] {
              if (!window_) return;
              auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Lumo"),
                                          ToQString(text), QMessageBox::Ok, window_.get());
              box->setObjectName(QStringLiteral("wavExportNotice"));
              box->setAttribute(Qt::WA_DeleteOnClose);
              box->setModal(false);
              box->show();
            },
            Qt::QueuedConnection);
      });
}

}  // namespace lumo
