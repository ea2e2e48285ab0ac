#include "shell/player_shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "graphics/skin.h"
#include "lyrics/lyric_search_worker.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/glyph_rasterizer.h"
#include "platform/message_box.h"
#include "platform/overlay_window.h"
#include "platform/qt/global_hotkeys.h"
#include "platform/qt/mpris_service.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/result_dialog_qt.h"
#include "platform/shown_text.h"
#include "playlist/playlist.h"
#include "playlist/playlist_store.h"
#include "settings/settings.h"
#include "shell/engine_messages.h"
#include "shell/frame/desktop_player.h"
#include "shell/frame/player_frame.h"
#include "shell/frame/shell_start.h"
#include "shell/frame/text_mode_menu.h"
#include "shell/frame_driver.h"
#include "shell/hotkey_table.h"
#include "shell/main_window.h"
#include "shell/popup_menu.h"
#include "shell/single_instance.h"
#include "shell/tooltip.h"
#include "shell/tray_icon.h"
#include "shell/wiring/song_files.h"
#include "shell/wiring/wiring.h"
#include "text/chinese_conversion.h"
#include "text/text_mode.h"

namespace lumo {

namespace {

// Why the settings could not be saved (UTF-8).
const char* WhyNotSaved(int error) {
  if (error == ENOSPC) return "磁盘已满";
  if (error == EINVAL) return "它不是普通文件";
  if (error == EACCES || error == EPERM || error == EROFS) return "没有写入权限";
  return "写入失败";
}

// The notice of a settings save that failed, in the ANSI code page.
std::string SaveFailureText(const std::string& iniPath, int error) {
  const char* why = WhyNotSaved(error);
  return Utf8ToAnsi("无法保存设置文件 \"") + iniPath + Utf8ToAnsi("\"：") + Utf8ToAnsi(why) +
         Utf8ToAnsi("。原来的文件没有改动。");
}

}  // namespace

void ShowFatalError(const std::string& text) {
  std::fprintf(stderr, "Lumo: %s\n", text.c_str());
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMessageBox::critical(nullptr, QStringLiteral("Lumo"), QString::fromLocal8Bit(text));
  }
}

PlayerShell::PlayerShell() = default;

PlayerShell::~PlayerShell() { ShutDown(); }

int64_t PlayerShell::Now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PlayerShell::Fatal(const std::string& text) { ShowFatalError(text); }

bool PlayerShell::StartUp(const std::vector<std::string>& files, const std::string& programFolder) {
  InstallQtMessageBoxes();

  LocatePlayerSettings(programFolder);
  StartSettings(settings_, effects_);
  // The script is known before the first picture (its fonts); its
  // conversion comes with the tables behind the window.
  SetTraditionalShown(WantsTraditional());

  // The skin and the fonts (the font configuration is read behind the
  // window), then the engine; the sound device opens once the window shows
  // its first picture (StartBehindWindow). A missing one is not fatal.
  if (const std::string fatal = StartSkin(settings_, skin_); !fatal.empty()) {
    Fatal(fatal);
    return false;
  }
  graphicsReady_ = true;
  engineMessages_ =
      std::make_unique<EngineMessages>([this](EngineEvent event) { OnEngineEvent(event); });
  engine_ = StartEngine(effects_, settings_, engineMessages_->Handler());

  frame_ = std::make_unique<PlayerFrame>(FrameServices{*this, *this, *this}, *engine_, skin_,
                                         playlist_, settings_);
  CreateWindow();
  SetOverlayWindowSystem(&overlays_);
  SetMainWindowReshaper([this](bool withPanel) {
    if (window_) window_->SetShape(withPanel ? kWindowHeight : skin_.compactHeight);
  });
  // The saved playlist's first rows are part of the first picture; the
  // rest of a long one, and a file from the command line, are taken behind
  // the window.
  startList_.TakeFirstRows(files, playlist_, settings_);

  frame_->ApplySettingsToMenu();
  window_->show();
  window_->activateWindow();
  window_->setFocus();
  // At once, not behind the window: a second start a moment later (two
  // files opened together) must find this player, not become another one.
  StartInstanceServer();
  // Should the window system never show the window (no picture is ever
  // painted), the rest of start-up does not wait for it for long.
  QTimer::singleShot(kBehindWindowPatienceMs, this, [this] { StartBehindWindow(); });
  Wake();
  return true;
}

// Settings: beside the program when its folder is writable and it is not
// an installed copy, else in the user's configuration folder.
void PlayerShell::LocatePlayerSettings(const std::string& programFolder) {
  if (programFolder.empty()) {
    LocateSettings(settings_);
    return;
  }
  LocateSettings(settings_, programFolder, UserSettingsDir());
}

void PlayerShell::JoinSound() {
  if (soundThread_.joinable()) soundThread_.join();
}

void PlayerShell::StartBehindWindow() {
  if (startStage_ != StartStage::kBeforeWindow || shutDown_) return;
  startStage_ = StartStage::kBehindWindow;
  LoadRestOfList();
  songInfoReader_ = std::make_unique<SongInfoReader>([this] {
    QMetaObject::invokeMethod(this, [this] { Wake(); }, Qt::QueuedConnection);
  });
  if (frame_) frame_->SetSongInfoReader(songInfoReader_.get());
  // The icon (decoded from its picture) is for the task bar, not the
  // window's first picture.
  if (window_) window_->setWindowIcon(ProgramIcon());
  // The sound device check (an open and a close of the device, which takes
  // a tenth of a second with some drivers) runs beside the tables and the
  // workers; the command line's song waits for it.
  soundThread_ = std::thread([] { SoundStartup(SoundConfig{}); });
  soundStarted_ = true;
  // Beside the device check: the font configuration, before the toolkit's
  // first text relies on its aliases.
  SettleFontMatches();
  // Only traditional mode converts between simplified and traditional
  // characters (what is shown, searches): elsewhere the tables are loaded
  // only when the mode is chosen.
  ApplyTextMode();
  StartConverter();
  StartLyricSearch();
  JoinSound();
  engine_->SetSoundSink(SoundDevice());
  if (!SoundReady() && frame_) frame_->ShowNoSoundDevice();
  frame_->TakeCommandLine(startList_.TakeFiles());
  Wake();
  // What nothing shown needs yet: the global keys and the desktop's media
  // controls, on the next turn of the event loop, after the song started.
  QTimer::singleShot(0, this, [this] {
    if (shutDown_) return;
    GrabHotkeys();
    StartDesktop();
    if (instances_) instances_->StartOnBus();
    // Ready before the first right click.
    if (menu_) menu_->Build();
    // Unless the command line's song plays, the sound device's libraries
    // go until a song opens.
    SoundRest();
    startStage_ = StartStage::kDone;
  });
}

void PlayerShell::LoadRestOfList() {
  if (startList_.TakeRest(playlist_, settings_) && frame_)
    frame_->Invalidate(PlayerFrame::Area::kList);
}

void PlayerShell::LoadTables() {
  if (tablesLoaded_) return;
  tablesLoaded_ = true;
  LoadConversionTables();
}

void PlayerShell::CreateWindow() {
  driver_ = std::make_unique<FrameDriver>(
      [this] {
        frame_->RunFrame(Now());
        // The close button was released: the window goes at once, and the
        // closing frame ends the run now rather than a frame later.
        if (frame_->state().frameStage == FrameStage::kClosing) {
          HideForGoodbye();
          frame_->RunFrame(Now());
        }
      },
      [this] { return frame_->FrameWantsMore(Now()); },
      [this] { return frame_->NextFrameDelayMs(Now()); });
  MainWindowHooks hooks;
  hooks.wake = [this] { Wake(); };
  hooks.acting = [this] { LoadRestOfList(); };
  hooks.pressing = [this] {
    if (driver_) driver_->Act();
  };
  hooks.openMenu = [this](QPoint at) { OpenMenuAt(at); };
  hooks.closeRequested = [this] { RunMenuCommand(menu::kQuit); };
  hooks.restored = [this] {
    frame_->OnRestored();
    Wake();
  };
  hooks.pointerLeft = [this] {
    if (tooltip_) tooltip_->Hide();
  };
  hooks.firstPictureShown = [this] {
    QTimer::singleShot(0, this, [this] { StartBehindWindow(); });
  };
  window_ = std::make_unique<MainWindow>(*skin_.compositionSurface, *frame_, std::move(hooks));
  window_->move(MainWindow::StartPosition());
  window_->SetShape(skin_.compactHeight);

  menu_ = std::make_unique<PopupMenu>([this](int id) { RunMenuCommand(id); });
  // The tray's menu acts without the list: its row commands are left out.
  tray_ = std::make_unique<TrayIcon>([this] { BackFromTray(); },
                                     [this](QPoint at) {
                                       if (menu_) menu_->Popup(at, false);
                                     });
  tray_->Describe([this] {
    if (!desktopPlayer_) return QStringLiteral("Lumo");
    return QString::fromStdString(
        TrayToolTipText(desktopPlayer_->Status(), desktopPlayer_->Metadata()));
  });
  tooltip_ = std::make_unique<Tooltip>(window_.get());
}

void PlayerShell::GrabHotkeys() {
  hotkeys_ = std::make_unique<GlobalHotkeys>();
  hotkeys_->Grab(PlayerHotkeys([this](int keycode) {
    frame_->OnHotkey(keycode);
    Wake();
  }));
}

void PlayerShell::StartConverter() {
  ConversionWiring wiring;
  wiring.engine = engine_.get();
  wiring.jobs = ConversionJobCount(settings_);
  // The worker's thread: the list is redrawn on the user-interface thread.
  wiring.listChanged = [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!frame_) return;
          frame_->Invalidate(PlayerFrame::Area::kList);
          Wake();
        },
        Qt::QueuedConnection);
  };
  // The worker's thread, after each job: the song waiting for it may play.
  wiring.finished = [this](const ConversionJob& job, int result, const std::string&) {
    QMetaObject::invokeMethod(
        this,
        [this, target = job.targetPath, written = result == 1] {
          if (!frame_) return;
          frame_->HandleConversionEnded(target, written);
          Wake();
        },
        Qt::QueuedConnection);
  };
  converterStarted_ = StartConversionService(std::move(wiring));
}

void PlayerShell::StartLyricSearch() {
  InstallQtResultDialog();
  LyricSearchHooks hooks;
  // The worker's thread, after it stored the current song's lyric file:
  // the next frame reloads the lyrics.
  hooks.onStored = [this] {
    lyrics_.reloadLyrics = 1;
    QMetaObject::invokeMethod(
        this, [this] { Wake(); }, Qt::QueuedConnection);
  };
  // After every search: the panel's search line gives way to the lyrics
  // or the no-lyrics notice.
  hooks.onFinished = [this] {
    QMetaObject::invokeMethod(
        this, [this] { Wake(); }, Qt::QueuedConnection);
  };
  StartLyricSearchWorker(std::move(hooks));
  SetLyricSearchStarter([this](const std::string& songPath) {
    QueueLyricSearch(songPath, LyricFilePath(settings_.lyricsDir, songPath), settings_);
  });
  lyricSearchStarted_ = true;
}

void PlayerShell::StartInstanceServer() {
  // The files are taken on the next turn of the event loop: the later
  // start has its answer at once, whatever they ask.
  instances_ = std::make_unique<InstanceServer>([this](const std::vector<std::string>& files) {
    QTimer::singleShot(0, this, [this, files] {
      // Before the first picture they join the command line's files.
      if (startStage_ == StartStage::kBeforeWindow) {
        startList_.AddHandedFiles(files);
        return;
      }
      OpenHandedFiles(files);
    });
  });
  instances_->Start();
}

void PlayerShell::OpenHandedFiles(const std::vector<std::string>& files) {
  if (!frame_ || !window_) return;
  frame_->OpenAndPlay(files);
  if (!window_->isVisible()) BackFromTray();
  window_->raise();
  window_->activateWindow();
  Wake();
}


void PlayerShell::HideForGoodbye() {
  if (tooltip_) tooltip_->Hide();
  if (tray_) tray_->Remove();
  if (window_ && window_->isVisible()) {
    window_->hide();
    // To the X server now, not when the event loop next turns.
    QGuiApplication::sync();
  }
}

void PlayerShell::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  instances_.reset();
  // Nothing of the player stays on the screen while it is taken down.
  HideForGoodbye();
  StopDesktop();
  if (driver_) driver_->Stop();
  if (hotkeys_) hotkeys_->Release();
  if (menu_) menu_->Close();
  StopWorkers();
  frame_.reset();
  engine_.reset();
  // Only now that no worker runs (the lyric search converts BIG5 names and
  // lyrics with them) do the conversion tables go.
  if (tablesLoaded_) FreeConversionTables();
  if (soundStarted_) SoundShutdown();
  DestroyLyricWindow(lyrics_);
  SetOverlayWindowSystem(nullptr);
  SetMainWindowReshaper(nullptr);
  SaveAtExit();
  playlist_.Clear();
  tooltip_.reset();
  tray_.reset();
  menu_.reset();
  window_.reset();
  hotkeys_.reset();
  driver_.reset();
  if (graphicsReady_) ReleaseFrameGraphics(skin_);
  engineMessages_.reset();
  UninstallQtMessageBoxes();
}

void PlayerShell::StopWorkers() {
  JoinSound();
  if (frame_) frame_->SetSongInfoReader(nullptr);
  songInfoReader_.reset();
  // A conversion still running ends at once; its programs end, its
  // temporary files go and the source stays.
  if (converterStarted_) StopConversionService();
  if (lyricSearchStarted_) {
    // Cancels a search under way and closes its dialog.
    SetLyricSearchStarter(nullptr);
    StopLyricSearchWorker();
    SetResultDialogHandler(nullptr);
  }
  if (engine_) engine_->Stop();
}

void PlayerShell::EndWithoutDisplay() {
  // Also while ShutDown runs: the process ends inside it, so what it has
  // not done yet of the workers and the settings is done here.
  if (endedWithoutDisplay_) return;
  endedWithoutDisplay_ = true;
  shutDown_ = true;
  if (driver_) driver_->Stop();
  StopWorkers();
  if (soundStarted_) SoundShutdown();
  SaveAtExit();
  if (tablesLoaded_) FreeConversionTables();
}

void PlayerShell::SaveAtExit() {
  if (!startList_.saveOnExit() || savedAtExit_) return;
  savedAtExit_ = true;
  LoadRestOfList();
  int error = 0;
  // Told once: this runs once. Without a display there is nobody to tell.
  if (!SaveSettings(settings_, playlist_, &error) && !endedWithoutDisplay_) {
    ShowMessageBox(SaveFailureText(settings_.iniPath, error), "Lumo");
  }
}

void PlayerShell::Wake() {
  if (driver_) driver_->Wake();
  if (tray_) tray_->Refresh();
}

void PlayerShell::OnEngineEvent(EngineEvent event) {
  if (!frame_) return;
  if (event == EngineEvent::kSongEnded) {
    frame_->HandleEndOfSong();
    if (window_) window_->update();
  } else if (event == EngineEvent::kNextSongWanted) {
    frame_->HandleNextSongWanted();
  } else if (event == EngineEvent::kSongChanged) {
    frame_->HandleSongChanged();
    if (window_) window_->update();
  }
  Wake();
}

bool PlayerShell::WantsTraditional() const {
  return IsTraditionalMode(TextModeNamed(settings_.textMode), LocaleLanguageName(),
                           LocaleCodePage());
}

void PlayerShell::ApplyTextMode() {
  const bool traditional = WantsTraditional();
  if (traditional) LoadTables();
  SetTraditionalConverter(ToTraditional);
  SetTraditionalShown(traditional);
  const TextMode mode = TextModeNamed(settings_.textMode);
  if (menu_) {
    menu_->SetChecked(menu::kTextModeSimplified, mode == TextMode::kSimplified);
    menu_->SetChecked(menu::kTextModeTraditional, mode == TextMode::kTraditional);
    menu_->SetChecked(menu::kTextModeAuto, mode == TextMode::kAuto);
    menu_->Retitle();
  }
  if (frame_) frame_->InvalidateTexts();
  Wake();
}

bool PlayerShell::ChooseTextMode(int id) {
  if (!StoreTextModeOfMenuItem(id, settings_)) return false;
  ApplyTextMode();
  return true;
}

void PlayerShell::RunMenuCommand(int id) {
  if (!frame_) return;
  if (ChooseTextMode(id)) return;
  LoadRestOfList();
  frame_->ExecuteMenuCommand(id);
  Wake();
}

void PlayerShell::OpenMenuAt(QPoint global) {
  if (menu_) menu_->Popup(global);
}

void PlayerShell::HideToTray() {
  if (!window_ || !frame_) return;
  if (TrayIcon::Available()) {
    frame_->state().minimizeToTray = false;
    frame_->state().frameActive = false;
    tooltip_->Hide();
    tray_->Add();
    window_->hide();
  } else {
    // No notification area: an ordinary minimise; frames go on.
    frame_->state().minimizeToTray = false;
    window_->showMinimized();
  }
}

void PlayerShell::BackFromTray() {
  if (!window_ || !frame_) return;
  tray_->Remove();
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
  frame_->OnRestored();
  window_->update();
  Wake();
}

}  // namespace lumo
