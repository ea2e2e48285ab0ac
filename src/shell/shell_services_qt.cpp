// The window side of the frame's services.
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "engine/wav_export.h"
#include "graphics/skin.h"
#include "lyrics/lyric_files.h"
#include "lyrics/lyric_panel.h"
#include "lyrics/lyric_search_worker.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"
#include "shell/frame/shell_lyrics.h"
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

// --- ShellWindow ---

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

// --- LyricDisplays ---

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

void PlayerShell::LyricStep(int64_t positionCs) {
  RunShellLyricStep(lyrics_, settings_, playlist_, positionCs, lastLyricStep_);
}

bool PlayerShell::LyricsAnimating() const {
  return engine_ && LyricDisplaysAnimating(lyrics_, *engine_);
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

// --- SongFileTools (the tag editor's in desktop_integration.cpp) ---

void PlayerShell::SaveToWav(const std::string& songPath) {
  // When the export ends (on its thread) the user hears where it went or
  // why it could not be made; the notice waits for no answer, so an export
  // never holds up the program's end.
  StartWavExport(
      effects_, songPath, [this, songPath](const WavExportReport& report) {
        const std::u16string text = WavExportNotice(report, songPath);
        if (text.empty()) return;  // the program is ending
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
