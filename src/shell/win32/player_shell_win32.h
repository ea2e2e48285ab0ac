#pragma once
// The player program on Windows: the composition root of lumo.exe, as the
// Qt shell is Linux's. StartUp runs in the same order: settings, the skin
// and the frame's graphics, the engine, the frame, the main window with
// its outline and position and the menu, the first songs of the saved
// playlist (when no file was given), the settings applied to the window
// and the menu, the window shown. Once the window has painted its first
// picture, StartBehindWindow brings up the rest of the list, the sound
// device, the conversion tables (traditional mode), the conversion and
// lyric-search workers and the command line's file. Run is the message
// loop; ShutDown takes everything down in the reverse order and writes the
// settings when the program was started without a file.
//
// User-interface thread only.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/effect_values.h"
#include "engine/engine_events.h"
#include "graphics/skin.h"
#include "lyrics/lyric_state.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/shell_services.h"
#include "shell/frame/start_list.h"
#include "shell/win32/frame_schedule.h"
#include "tags/tag_editor.h"

namespace lumo {

class DesktopPlayer;
class PlaybackEngine;
class PlayerFrame;
class Win32MainWindow;
class Win32PopupMenu;
class Win32TrayIcon;
class Win32Tooltip;

class Win32PlayerShell : public ShellWindow, public LyricDisplays, public SongFileTools {
 public:
  Win32PlayerShell();
  ~Win32PlayerShell() override;
  Win32PlayerShell(const Win32PlayerShell&) = delete;
  Win32PlayerShell& operator=(const Win32PlayerShell&) = delete;

  // Brings the program up with the command line's files (UTF-8, "/"; the
  // last one is played). False after a fatal error, which has been shown.
  bool StartUp(const std::vector<std::string>& files);
  // The message loop: messages as they come, a frame whenever one is due,
  // a wait for the next message while none is. The exit status.
  int Run();
  void ShutDown();
  // The files a later start handed over (UTF-8).
  void TakeHandedFiles(const std::vector<std::string>& files);
  HWND hwnd() const;

  // ShellWindow.
  void PresentFrame() override;
  void SetTopmost(bool on) override;
  void SetMenuCheck(int commandId, bool checked) override;
  void SetMenuText(int commandId, const std::u16string& text) override;
  std::string ChooseFolder() override;
  std::vector<std::string> ChooseFilesToOpen() override;
  void MinimizeToTray() override;
  void RestoreFromTray() override;
  void StartWindowDrag(int x, int y) override;
  void SetCursor(CursorShape shape) override;
  void SetTooltip(const std::u16string& text, const LayoutRect& area) override;
  void Quit() override;
  // LyricDisplays.
  void ToggleLyricMode(bool on) override;
  void LoadLyrics(const std::string& songPath, std::string* lyricFile) override;
  void LyricStep(int64_t positionCs) override;
  bool LyricsAnimating() const override;
  bool LyricLineTime(int row, int32_t* timeCs) const override;
  int64_t NextLyricMomentCs() const override;
  void ClearLyricLine() override;
  void ImportLyricFile(const std::string& lrcPath, const std::string& songPath) override;
  void RemoveLyricFile(const std::string& songPath) override;
  void ShowPitchMessage() override;
  void ShowTempoMessage() override;
  void ShiftLyricOffset(int deltaMs) override;
  // SongFileTools.
  void OpenTagEditor(const std::string& songPath, int index) override;
  bool TagEditorOpen() const override;
  void SwitchTagEditor(const std::string& songPath, int index) override;
  void SaveToWav(const std::string& songPath) override;

 private:
  bool CreateMainWindow();
  bool ShellMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void StartBehindWindow();
  void LoadRestOfList();
  void StartConverter();
  void StartLyricSearch();
  // The global keys and the media keys' commands.
  void StartDesktop();
  bool MediaKey(int command);
  void StopWorkers();
  void OnEngineEvent(EngineEvent event);
  void RunMenuCommand(int id);
  void OpenMenuAt(int x, int y, bool listCommands);
  void HideToTray();
  void BackFromTray();
  void RunFrame();
  void Wake();
  void SaveAtExit();
  // Runs `work` on the user-interface thread, from any thread.
  void Post(std::function<void()> work);
  int64_t Now() const;

  Settings settings_;
  Skin skin_;
  EffectValues effects_;
  Playlist playlist_;
  LyricState lyrics_;
  std::unique_ptr<PlaybackEngine> engine_;
  std::unique_ptr<PlayerFrame> frame_;
  std::unique_ptr<Win32MainWindow> window_;
  std::unique_ptr<Win32PopupMenu> menu_;
  std::unique_ptr<DesktopPlayer> desktopPlayer_;
  std::unique_ptr<Win32TrayIcon> tray_;
  std::unique_ptr<Win32Tooltip> tooltip_;
  TagEditor tagEditor_;  // its window is owned by window_'s: closed first
  bool hotkeysRegistered_ = false;
  FrameSchedule schedule_;
  bool dragPending_ = false;
  bool graphicsReady_ = false;
  std::chrono::steady_clock::time_point lastLyricStep_{};
  bool soundStarted_ = false;
  bool converterStarted_ = false;
  bool lyricSearchStarted_ = false;
  bool tablesLoaded_ = false;
  std::thread soundThread_;
  static constexpr UINT kBehindWindowTimer = 1;
  static constexpr int kBehindWindowPatienceMs = 1000;
  StartList startList_;  // the command line's files, or the saved list in two steps
  bool behindWindowDone_ = false;
  std::u16string lastFolder_;      // the folder chooser's start
  std::u16string lastOpenFolder_;  // the open dialog's start
  bool savedAtExit_ = false;
  bool shutDown_ = false;
  bool quitRequested_ = false;
};

// Shows a start-up failure: a message box with caption "Lumo" and the text
// on stderr.
void ShowFatalError(const std::string& text);
// Message boxes of the code below the shell: captioned "Lumo" unless they
// name their own caption, texts in UTF-8.
void InstallWin32MessageBoxes();

}  // namespace lumo
