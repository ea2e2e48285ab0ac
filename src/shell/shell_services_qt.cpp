// The window side of the frame's services.
#include <QCoreApplication>
#include <QTimer>

#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "platform/code_page.h"
#include "shell/frame/player_frame.h"
#include "shell/frame_driver.h"
#include "shell/main_window.h"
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

std::u16string PlayerShell::ChooseFolder() {
  return folderChooser_.Choose(window_.get()).toStdU16String();
}

std::vector<std::u16string> PlayerShell::ChooseFilesToOpen() {
  std::vector<std::u16string> files;
  for (const QString& f : openDialog_.Choose(window_.get())) files.push_back(f.toStdU16String());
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
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

void PlayerShell::ToggleLyricMode(bool on) {
  if (window_) window_->SetShape(on ? kWindowHeight : compactHeight);
}

// The lyrics and the tag editor are wired here by their own subsystems.
void PlayerShell::LoadLyrics(const std::string&, std::string*) {}
void PlayerShell::LyricStep(int64_t) {}
bool PlayerShell::LyricsAnimating() const { return false; }
void PlayerShell::ImportLyricFile(const std::string&, const std::string&) {}
void PlayerShell::RemoveLyricFile(const std::string&) {}
void PlayerShell::ShowPitchMessage() {}
void PlayerShell::ShowTempoMessage() {}
void PlayerShell::OpenTagEditor(const std::string&, int) {}
bool PlayerShell::TagEditorOpen() const { return false; }
void PlayerShell::SwitchTagEditor(const std::string&, int) {}

void PlayerShell::SaveToWav(const std::string& songPath) {
  PlaybackEngine::StartWavExport(songPath);
}

}  // namespace lumo
