// The player on the desktop: the tag editor window, the media controls
// (MPRIS) and the media keys, wired to the frame's own commands.
#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "platform/qt/global_hotkeys.h"
#include "platform/qt/mpris_service.h"
#include "platform/qt/tag_editor_window.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/desktop_player.h"
#include "shell/frame/player_frame.h"
#include "shell/main_window.h"
#include "shell/player_shell.h"
#include "shell/popup_menu.h"
#include "tags/tag_editor.h"

namespace lumo {

namespace {

// The desktop's media keys (X key symbols).
constexpr uint32_t kAudioPlay = 0x1008FF14, kAudioStop = 0x1008FF15, kAudioPrev = 0x1008FF16,
                   kAudioNext = 0x1008FF17, kAudioPause = 0x1008FF31;

}  // namespace

void PlayerShell::StartDesktop() {
  tagEditor_.RegisterClasses(
      [this](TagEditorEvents events) {
        return CreateTagEditorWindow(window_.get(), std::move(events));
      },
      [this](int index) {
        if (frame_) frame_->SongFileChanged(index);
        Wake();
      });

  PlayerCommands commands;
  SetFrameTransportCommands(
      commands, [this] { return frame_.get(); }, [this] { Wake(); });
  commands.raise = [this] {
    BackFromTray();
    if (window_) window_->raise();
  };
  commands.quit = [this] { RunMenuCommand(menu::kQuit); };
  // The caller gets its answer at once: the file is taken on the next turn
  // of the event loop, where a lyric file may still ask its question.
  commands.openFile = [this](const std::string& path) {
    QTimer::singleShot(0, this, [this, path] {
      OpenHandedFiles({path});
    });
  };
  commands.setVolume = [this](int level) {
    settings_.volume = level;
    StoreSetting(settings_, &Settings::volume);
    if (engine_) engine_->SetVolume(effects_.masterVolume.load(), settings_.volume);
    if (frame_) frame_->Invalidate(PlayerFrame::Area::kIndicators);
    Wake();
  };
  commands.setPlayMode = [this](PlayMode playMode) {
    const int mode = static_cast<int>(playMode);
    if (frame_ && mode >= 0 && mode < 4) frame_->ExecuteMenuCommand(menu::kPlayModeItems[mode]);
    Wake();
  };
  desktopPlayer_ =
      std::make_unique<DesktopPlayer>(engine_.get(), std::move(commands), playlist_, settings_);
  MprisIdentity identity;
  identity.mimeTypes = PlayerMimeTypes();
  mpris_ = MprisService::Start(desktopPlayer_.get(), identity);

  // Media keys; a desktop that keeps them for itself reaches the player
  // through MPRIS instead.
  auto key = [this](uint32_t keysym, void (MprisPlayer::*run)()) {
    return HotkeyBinding{keysym, 0, [this, run](int) {
                           (desktopPlayer_.get()->*run)();
                           if (mpris_) mpris_->NotifyChanged();
                         }};
  };
  if (hotkeys_) {
    hotkeys_->Grab({key(kAudioPlay, &MprisPlayer::PlayPause), key(kAudioPause, &MprisPlayer::Pause),
                    key(kAudioStop, &MprisPlayer::Stop), key(kAudioNext, &MprisPlayer::Next),
                    key(kAudioPrev, &MprisPlayer::Previous)});
  }
}

void PlayerShell::StopDesktop() {
  tagEditor_.Close();
  tagEditor_.RegisterClasses(nullptr, nullptr);
  mpris_.reset();
  desktopPlayer_.reset();
}

void PlayerShell::OpenTagEditor(const std::string& songPath, int index) {
  tagEditor_.Open(songPath, index);
}

bool PlayerShell::TagEditorOpen() const { return tagEditor_.editingIndex() >= 0; }

void PlayerShell::SwitchTagEditor(const std::string& songPath, int index) {
  tagEditor_.Switch(songPath, index);
}

}  // namespace lumo
