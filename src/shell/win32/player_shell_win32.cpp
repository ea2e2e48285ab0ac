/*
 * Starts the player, runs its message loop and takes it down. StartUp does what the first picture
 * needs; the first paint, or a timer if none comes, then triggers StartBehindWindow for sound,
 * conversion, lyric search and the desktop's controls. Engine events and the results of background
 * work are posted to the window, so ShellMessage handles them on the window's thread, and Wake
 * makes a frame due for what they change. Run empties the message queue, then runs a frame when
 * the schedule has one due. ShutDown undoes what was started, guided by flags and null checks.
 */
#include "shell/win32/player_shell_win32.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "lyrics/lyric_search_worker.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/glyph_rasterizer.h"
#include "platform/shown_text.h"
#include "playlist/playlist_store.h"
#include "shell/frame/desktop_player.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"
#include "shell/frame/shell_start.h"
#include "shell/win32/hotkeys_win32.h"
#include "shell/win32/lyric_windows_win32.h"
#include "shell/win32/main_window_win32.h"
#include "shell/win32/popup_menu_win32.h"
#include "shell/win32/single_instance_win32.h"
#include "shell/win32/tag_editor_win32.h"
#include "shell/win32/text_mode_win32.h"
#include "shell/win32/tooltip_win32.h"
#include "shell/win32/tray_icon_win32.h"
#include "shell/wiring/song_files.h"
#include "shell/wiring/wiring.h"
#include "text/chinese_conversion.h"

namespace lumo {
namespace {

// The shell's own messages to its window.
constexpr UINT kEngineMessage = WM_APP + 1;  // wParam: the EngineEvent
// The message owns the function: whoever receives it must delete it.
constexpr UINT kRunWork = WM_APP + 2;        // lParam: a std::function<void()>*
constexpr UINT kOpenMenu = WM_APP + 3;       // wParam, lParam: the screen point
constexpr UINT kBehindWindow = WM_APP + 4;
constexpr UINT kOpenTrayMenu = WM_APP + 5;  // as kOpenMenu, over the tray icon

}  // namespace

Win32PlayerShell::Win32PlayerShell() = default;

// ShutDown returns at once when it has already run, so an explicit call before the destructor does
// no harm.
Win32PlayerShell::~Win32PlayerShell() { ShutDown(); }

int64_t Win32PlayerShell::Now() const {
  using namespace std::chrono;
  // The steady clock never goes back, so setting the system's time can't stall or rush the frame
  // schedule.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

HWND Win32PlayerShell::hwnd() const { return window_ ? window_->hwnd() : nullptr; }

// Returns false after telling the user why. ShutDown must still follow, as it releases the stages
// that were reached.
bool Win32PlayerShell::StartUp(const std::vector<std::string>& files) {
  InstallWin32MessageBoxes();
  if (!RegisterTagEditorClasses()) {
    MessageBoxW(nullptr, L"This program requires Windows NT!", L"TAGEDITOR", MB_OK | MB_ICONERROR);
    return false;
  }
  LocateSettings(settings_);
  StartSettings(settings_, effects_);
  SetTraditionalShown(Win32WantsTraditional(settings_));
  if (const std::string fatal = StartSkin(settings_, skin_); !fatal.empty()) {
    ShowFatalError(fatal);
    return false;
  }
  // Tells ShutDown that there are skin graphics to release; a failed StartSkin leaves it unset.
  graphicsReady_ = true;
  // The engine's events come from its streaming thread as messages.
  engine_ = StartEngine(effects_, settings_, [this](EngineEvent event) {
    PostMessageW(hwnd(), kEngineMessage, static_cast<WPARAM>(event), 0);
  });
  // The frame comes before the window, which keeps a reference to it and sends it input.
  frame_ = std::make_unique<PlayerFrame>(FrameServices{*this, *this, *this}, *engine_, skin_,
                                         playlist_, settings_);
  if (!CreateMainWindow()) {
    ShowFatalError("Create main window failure! (" + std::to_string(GetLastError()) + ")");
    return false;
  }
  InstallWin32LyricWindows(hwnd());
  SetMainWindowReshaper([this](bool withPanel) {
    if (window_) window_->SetShape(withPanel ? kWindowHeight : skin_.compactHeight);
  });
  // Only the first rows are loaded before the window shows. LoadRestOfList brings in the others at
  // the first user action or in StartBehindWindow.
  startList_.TakeFirstRows(files, playlist_, settings_);
  frame_->ApplySettingsToMenu();
  ShowWindow(hwnd(), SW_SHOWNORMAL);
  SetForegroundWindow(hwnd());
  SetFocus(hwnd());
  // Should the window never paint, the rest of start-up does not wait long.
  SetTimer(hwnd(), kBehindWindowTimer, kBehindWindowPatienceMs, nullptr);
  Wake();
  return true;
}

bool Win32PlayerShell::CreateMainWindow() {
  Win32WindowHooks hooks;
  hooks.wake = [this] { Wake(); };
  hooks.acting = [this] { LoadRestOfList(); };
  // Posted, so that the button's message is finished before the menu opens and holds the thread in
  // Track.
  hooks.openMenu = [this](int x, int y) { PostMessageW(hwnd(), kOpenMenu, x, y); };
  hooks.closeRequested = [this] { RunMenuCommand(menu::kQuit); };
  hooks.restored = [this] {
    frame_->OnRestored();
    Wake();
  };
  hooks.firstPictureShown = [this] { PostMessageW(hwnd(), kBehindWindow, 0, 0); };
  hooks.other = [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) { return ShellMessage(m, w, l, r); };
  window_ = std::make_unique<Win32MainWindow>(*skin_.compositionSurface, *frame_, std::move(hooks));
  const POINT at = Win32MainWindow::StartPosition();
  if (!window_->Create(at.x, at.y)) return false;
  window_->SetShape(skin_.compactHeight);
  menu_ = std::make_unique<Win32PopupMenu>();
  tray_ = std::make_unique<Win32TrayIcon>(
      hwnd(), [this] { BackFromTray(); },
      [this](int x, int y) { PostMessageW(hwnd(), kOpenTrayMenu, x, y); });
  tooltip_ = std::make_unique<Win32Tooltip>(hwnd());
  return true;
}

// False gives the message back to the window's own handling and, failing that, to DefWindowProcW.
// The result is 0 unless a case sets it.
bool Win32PlayerShell::ShellMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case kEngineMessage:
      OnEngineEvent(static_cast<EngineEvent>(wParam));
      return true;
    case kRunWork: {
      // Takes ownership first, so the function is freed even when shut-down keeps it from running.
      std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
      if (!shutDown_) (*work)();
      return true;
    }
    case kOpenMenu:
    case kOpenTrayMenu:
      OpenMenuAt(static_cast<int>(wParam), static_cast<int>(lParam), message == kOpenMenu);
      return true;
    case WM_COPYDATA: {
      // Taken on the next turn of the loop: the later start has its
      // answer at once.
      std::vector<std::string> files;
      if (!FilesOfHandOver(*reinterpret_cast<const COPYDATASTRUCT*>(lParam), &files)) return false;
      // The closure holds its own copy of the names, since the data of WM_COPYDATA is valid only
      // while the message is handled.
      Post([this, files] { TakeHandedFiles(files); });
      *result = TRUE;
      return true;
    }
    case kBehindWindow:
      StartBehindWindow();
      return true;
    case kTrayMessage:
      if (tray_) tray_->Handle(lParam);
      return true;
    case WM_HOTKEY:
      if (frame_ && X11KeycodeOfHotkey(wParam) != 0) {
        frame_->OnHotkey(X11KeycodeOfHotkey(wParam));
        Wake();
      }
      return true;
    case WM_APPCOMMAND:
      if (!MediaKey(GET_APPCOMMAND_LPARAM(lParam))) return false;
      *result = TRUE;
      return true;
    case WM_TIMER:
      if (wParam != kBehindWindowTimer) return false;
      // A window timer repeats until it is killed, and one tick is enough here.
      KillTimer(hwnd(), kBehindWindowTimer);
      StartBehindWindow();
      return true;
    default:
      return false;
  }
}

// Runs `work` in a later turn of the message loop, not inside this call. If there is no window or
// the message can't be posted, the work is deleted without being run.
void Win32PlayerShell::Post(std::function<void()> work) {
  HWND target = hwnd();
  auto* copy = new std::function<void()>(std::move(work));
  if (!target || !PostMessageW(target, kRunWork, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
}

void Win32PlayerShell::StartBehindWindow() {
  // Both the first paint and the timer lead here; whichever comes second finds the flag set and
  // does nothing.
  if (behindWindowDone_ || shutDown_) return;
  behindWindowDone_ = true;
  KillTimer(hwnd(), kBehindWindowTimer);
  LoadRestOfList();
  // Sound starts on a thread of its own while the fonts, text mode, converter and lyric search are
  // set up here, so the waits overlap instead of adding up.
  soundThread_ = std::thread([] { SoundStartup(SoundConfig{}); });
  soundStarted_ = true;
  SettleFontMatches();
  ApplyWin32TextMode(settings_, menu_.get(), &tablesLoaded_);
  StartConverter();
  StartLyricSearch();
  // The start must be over before SoundDevice and SoundReady are asked for its outcome.
  if (soundThread_.joinable()) soundThread_.join();
  engine_->SetSoundSink(SoundDevice());
  if (!SoundReady() && frame_) frame_->ShowNoSoundDevice();
  // Comes after the sound sink is set, so that the engine has its output before a file can start
  // playing. The list also holds what TakeHandedFiles put aside until now.
  frame_->TakeCommandLine(startList_.TakeFiles());
  StartDesktop();
  SoundRest();
  Wake();
}

void Win32PlayerShell::StartDesktop() {
  RegisterPlayerHotkeys(hwnd());
  hotkeysRegistered_ = true;
  tagEditor_.RegisterClasses(
      [this](TagEditorEvents events) { return CreateWin32TagEditor(hwnd(), std::move(events)); },
      [this](int index) {
        if (frame_) frame_->SongFileChanged(index);
        Wake();
      });
  PlayerCommands commands;
  SetFrameTransportCommands(
      commands, [this] { return frame_.get(); }, [this] { Wake(); });
  commands.raise = [this] { RestoreFromTray(); };
  commands.quit = [this] { RunMenuCommand(menu::kQuit); };
  commands.openFile = [this](const std::string& path) { TakeHandedFiles({path}); };
  // Stores the level, passes it to the engine together with the master volume, and has the
  // indicators redrawn.
  commands.setVolume = [this](int level) {
    settings_.volume = level;
    StoreSetting(settings_, &Settings::volume);
    if (engine_) engine_->SetVolume(effects_.masterVolume.load(), settings_.volume);
    if (frame_) frame_->Invalidate(PlayerFrame::Area::kIndicators);
    Wake();
  };
  commands.setPlayMode = [this](PlayMode playMode) {
    const int mode = static_cast<int>(playMode);
    // Modes outside 0 to 3 are ignored because they index the menu's items. Going through the menu
    // command gives the same effect as choosing the item by hand.
    if (mode >= 0 && mode < 4) RunMenuCommand(menu::kPlayModeItems[mode]);
  };
  desktopPlayer_ =
      std::make_unique<DesktopPlayer>(engine_.get(), std::move(commands), playlist_, settings_);
}

// The desktop's media keys, as its media controls' commands.
bool Win32PlayerShell::MediaKey(int command) {
  // Until StartDesktop has made the desktop player, the key is reported as not handled and the
  // system may pass it on.
  if (!desktopPlayer_) return false;
  switch (command) {
    case APPCOMMAND_MEDIA_PLAY_PAUSE:
      desktopPlayer_->PlayPause();
      return true;
    case APPCOMMAND_MEDIA_PLAY:
      desktopPlayer_->Play();
      return true;
    case APPCOMMAND_MEDIA_PAUSE:
      desktopPlayer_->Pause();
      return true;
    case APPCOMMAND_MEDIA_STOP:
      desktopPlayer_->Stop();
      return true;
    case APPCOMMAND_MEDIA_NEXTTRACK:
      desktopPlayer_->Next();
      return true;
    case APPCOMMAND_MEDIA_PREVIOUSTRACK:
      desktopPlayer_->Previous();
      return true;
    default:
      return false;
  }
}

// Called wherever the whole list may matter: before user actions and menu commands, and before
// saving. The list is redrawn only when TakeRest reports true.
void Win32PlayerShell::LoadRestOfList() {
  if (startList_.TakeRest(playlist_, settings_) && frame_)
    frame_->Invalidate(PlayerFrame::Area::kList);
}

void Win32PlayerShell::StartConverter() {
  ConversionWiring wiring;
  wiring.engine = engine_.get();
  wiring.jobs = ConversionJobCount(settings_);
  wiring.listChanged = [this] {
    // The converter's callbacks only post; the frame is touched when the message loop runs the
    // work, and it is checked there because it may be gone by then.
    Post([this] {
      if (!frame_) return;
      frame_->Invalidate(PlayerFrame::Area::kList);
      Wake();
    });
  };
  wiring.finished = [this](const ConversionJob& job, int result, const std::string&) {
    // The job is only a reference, so the target path is copied into the work. A result of 1
    // counts as written, any other as not.
    Post([this, target = job.targetPath, written = result == 1] {
      if (!frame_) return;
      frame_->HandleConversionEnded(target, written);
      Wake();
    });
  };
  converterStarted_ = StartConversionService(std::move(wiring));
}

void Win32PlayerShell::StartLyricSearch() {
  LyricSearchHooks hooks;
  hooks.onStored = [this] {
    // Set before the wake is posted, so the frame that follows finds the request.
    lyrics_.reloadLyrics = 1;
    Post([this] { Wake(); });
  };
  hooks.onFinished = [this] { Post([this] { Wake(); }); };
  StartLyricSearchWorker(std::move(hooks));
  SetLyricSearchStarter([this](const std::string& songPath) {
    QueueLyricSearch(songPath, LyricFilePath(settings_.lyricsDir, songPath), settings_);
  });
  lyricSearchStarted_ = true;
}


// Before StartBehindWindow has begun, the files are put aside in startList_, since there is no
// sound yet. Later they play at once; an empty list just brings the window to the front.
void Win32PlayerShell::TakeHandedFiles(const std::vector<std::string>& files) {
  if (!frame_) return;
  if (!behindWindowDone_) {
    startList_.AddHandedFiles(files);
    return;
  }
  if (!files.empty()) frame_->OpenAndPlay(files);
  ShowWindow(hwnd(), SW_RESTORE);
  SetForegroundWindow(hwnd());
  Wake();
}

void Win32PlayerShell::OnEngineEvent(EngineEvent event) {
  if (!frame_) return;
  if (event == EngineEvent::kSongEnded) {
    frame_->HandleEndOfSong();
  } else if (event == EngineEvent::kNextSongWanted) {
    frame_->HandleNextSongWanted();
  } else if (event == EngineEvent::kSongChanged) {
    frame_->HandleSongChanged();
  }
  // Events without a branch above still make a frame due.
  Wake();
}

void Win32PlayerShell::RunMenuCommand(int id) {
  if (!frame_) return;
  // Text mode items are settled here and never reach the frame; all its texts are then drawn
  // again. Every other command first gets the complete list to act on.
  if (ChooseWin32TextMode(id, settings_, menu_.get(), &tablesLoaded_)) {
    frame_->InvalidateTexts();
    Wake();
    return;
  }
  LoadRestOfList();
  frame_->ExecuteMenuCommand(id);
  Wake();
}

// The tray's menu acts without the list: its row commands are left out.
void Win32PlayerShell::OpenMenuAt(int x, int y, bool listCommands) {
  if (!menu_ || !window_) return;
  const int id = menu_->Track(hwnd(), x, y, listCommands);
  // An id of 0 means that there is no command to run.
  if (id != 0) RunMenuCommand(id);
}

// The frames stop while the window is in the tray (a hotkey still runs
// them); without a notification area the window is minimised, and frames
// go on.
void Win32PlayerShell::HideToTray() {
  if (!window_ || !frame_) return;
  // The request is cleared first, as it is answered either way, by hiding or by minimising.
  frame_->state().minimizeToTray = false;
  if (tray_ && tray_->Add()) {
    frame_->state().frameActive = false;
    ShowWindow(hwnd(), SW_HIDE);
  } else {
    ShowWindow(hwnd(), SW_MINIMIZE);
  }
}

void Win32PlayerShell::BackFromTray() {
  if (!window_ || !frame_) return;
  if (tray_) tray_->Remove();
  ShowWindow(hwnd(), SW_SHOWNORMAL);
  SetForegroundWindow(hwnd());
  // The window was hidden, not minimised, so its restored hook does not run and the frame is told
  // here.
  frame_->OnRestored();
  InvalidateRect(hwnd(), nullptr, FALSE);
  Wake();
}

void Win32PlayerShell::Wake() { schedule_.Wake(Now()); }

void Win32PlayerShell::RunFrame() {
  schedule_.Begin();
  frame_->RunFrame(Now());
  const bool closing = frame_->state().frameStage == FrameStage::kClosing;
  // The close button was released: the window goes at once, the next
  // frame ends the run.
  if (closing && window_) ShowWindow(hwnd(), SW_HIDE);
  // Read again after the frame, because the pause before the next one counts from its end.
  const int64_t end = Now();
  schedule_.End(end, frame_->FrameWantsMore(end), frame_->NextFrameDelayMs(end));
  // Comes after End because DragNow stays in the system's move loop until the button is released;
  // inside the frame, the schedule would give no further frames meanwhile. The flag is cleared
  // first so that one request starts one move.
  if (dragPending_ && window_) {
    dragPending_ = false;
    window_->DragNow();
  }
}

int Win32PlayerShell::Run() {
  MSG msg;
  for (;;) {
    // All waiting messages are handled before a frame runs, so the frame draws their combined
    // effect.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (quitRequested_) return 0;
    // A wait of 20 sleeps at most 20 ms, and -1 sleeps until a message comes. MWMO_INPUTAVAILABLE
    // makes the call return also for input that is already in the queue.
    const int64_t wait = schedule_.WaitMs(Now());
    if (wait == 0) {
      RunFrame();
      continue;
    }
    // Nothing moves: the thread sleeps until a message comes (or the next
    // frame is due).
    MsgWaitForMultipleObjectsEx(0, nullptr, wait < 0 ? INFINITE : static_cast<DWORD>(wait),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void Win32PlayerShell::StopWorkers() {
  // A std::thread that is still joinable when destroyed ends the program, so it is joined even if
  // start-up was cut short.
  if (soundThread_.joinable()) soundThread_.join();
  if (converterStarted_) StopConversionService();
  if (lyricSearchStarted_) {
    SetLyricSearchStarter(nullptr);
    StopLyricSearchWorker();
  }
  if (engine_) engine_->Stop();
}

void Win32PlayerShell::SaveAtExit() {
  if (!startList_.saveOnExit() || savedAtExit_) return;
  savedAtExit_ = true;
  // Without this, a run that ended early would save only the first rows of the playlist.
  LoadRestOfList();
  SaveSettings(settings_, playlist_);
}

void Win32PlayerShell::ShutDown() {
  if (shutDown_) return;
  // Set before anything is taken down: work still in the queue is then dropped, and
  // StartBehindWindow no longer starts anything.
  shutDown_ = true;
  schedule_.Stop();
  if (window_) ShowWindow(hwnd(), SW_HIDE);
  tagEditor_.Close();
  tagEditor_.RegisterClasses(nullptr, nullptr);
  tray_.reset();
  tooltip_.reset();
  // The keys are registered to the window's handle, so they go while the window still exists.
  if (hotkeysRegistered_) UnregisterPlayerHotkeys(hwnd());
  desktopPlayer_.reset();
  StopWorkers();
  // The frame holds a reference to the engine and so goes first.
  frame_.reset();
  engine_.reset();
  if (tablesLoaded_) FreeConversionTables();
  if (soundStarted_) SoundShutdown();
  DestroyLyricWindow(lyrics_);
  UninstallWin32LyricWindows();
  SetMainWindowReshaper(nullptr);
  SaveAtExit();
  playlist_.Clear();
  menu_.reset();
  window_.reset();
  // Last, because the window paints from the skin's composition surface until it is destroyed.
  if (graphicsReady_) ReleaseFrameGraphics(skin_);
}

}  // namespace lumo
