#pragma once
// The player program: the one place where the subsystems are brought up,
// wired together and taken down again, and the Qt side of the window that
// the frame logic asks for (the ShellWindow, LyricDisplays and
// SongFileTools of shell/frame/shell_services.h).
//
// StartUp runs in a fixed order: settings, the skin and the frame's
// graphics, the playback engine, the frame, the main window with its shape
// and position, menu and tooltip, the first songs of the saved playlist
// (when no file was given), the settings applied to the window and the
// menu, and the window shown. Once the window shows its first picture,
// StartBehindWindow brings up what that picture does not need: the rest of
// the saved playlist, the sound device, the Chinese
// conversion tables (in traditional mode, the only one that uses them),
// the conversion and lyric-search workers, the command line's file
// (played), then the global hotkeys, the tag editor and the desktop's
// media controls. The tray icon is made at its first use.
// ShutDown hides the window first, then takes everything down in the
// reverse order and writes the settings when the program was started
// without a file.
//
// User-interface thread only.
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/effect_values.h"
#include "engine/engine_events.h"
#include "graphics/skin.h"
#include "lyrics/lyric_state.h"
#include "platform/qt/overlay_window_qt.h"
#include "playlist/playlist.h"
#include "playlist/song_info_reader.h"
#include "settings/settings.h"
#include "shell/dialogs.h"
#include "shell/frame/shell_services.h"
#include "shell/frame/start_list.h"
#include "tags/tag_editor.h"

namespace lumo {

class DesktopPlayer;
class MprisService;

class EngineMessages;
class InstanceServer;
class FrameDriver;
class GlobalHotkeys;
class MainWindow;
class PlaybackEngine;
class PlayerFrame;
class PopupMenu;
class Tooltip;
class TrayIcon;

class PlayerShell : public QObject, public ShellWindow, public LyricDisplays, public SongFileTools {
  Q_OBJECT
 public:
  PlayerShell();
  ~PlayerShell() override;

  // Brings the program up with the command line's file arguments (the
  // last one is played). False after a fatal error, which has been shown.
  // `programFolder` holds the settings and the lyrics when it is writable
  // (else the user's configuration folder does); empty: the executable's.
  bool StartUp(const std::vector<std::string>& files, const std::string& programFolder = {});
  // Takes the program down; harmless when repeated or after a failed
  // start-up.
  void ShutDown();
  // The display connection broke (the window system library is ending the
  // process from under the event loop, or from inside one of ShutDown's
  // window-system calls): stops every worker and writes the settings and
  // the playlist as ShutDown does, without touching a window. What a
  // ShutDown under way has done already is not done again; harmless after
  // ShutDown.
  void EndWithoutDisplay();

  // The objects, for tests.
  MainWindow* window() const { return window_.get(); }
  PlayerFrame* frame() const { return frame_.get(); }
  PopupMenu* menu() const { return menu_.get(); }
  TrayIcon* tray() const { return tray_.get(); }
  FrameDriver* driver() const { return driver_.get(); }
  PlaybackEngine* engine() const { return engine_.get(); }
  LyricState& lyrics() { return lyrics_; }
  Skin& skin() { return skin_; }
  Playlist& playlist() { return playlist_; }
  Settings& settings() { return settings_; }
  bool saveOnExit() const { return startList_.saveOnExit(); }
  // True once the close sequence or the quit command has ended the run.
  bool quitRequested() const { return quitRequested_; }
  // True once everything start-up leaves until after the first picture is up.
  bool startedBehindWindow() const { return startStage_ == StartStage::kDone; }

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
  // A start-up error that ends the program, told in a message box.
  void Fatal(const std::string& text);
  // Where the settings are: beside the program in `programFolder` (empty:
  // the executable's) or in the user's configuration folder.
  void LocatePlayerSettings(const std::string& programFolder);
  void JoinSound();
  // Writes the settings and the playlist at the end of the run, once; a
  // failure is told in a message box (when a display is there).
  void SaveAtExit();
  // Ends the sound start-up, the converter, the lyric search and playback.
  void StopWorkers();
  // The rest of start-up, once the window shows its first picture (or
  // after kBehindWindowPatienceMs); runs once.
  void StartBehindWindow();
  // The saved list beyond its first rows, once: before the frame acts on
  // a button, key, wheel or drop, before a menu command, before the list
  // is saved, and behind the first picture, whichever comes first.
  void LoadRestOfList();
  // The Chinese conversion tables, once.
  void LoadTables();
  // The text mode: what the settings and the locale choose; its script
  // shown (the tables loaded for it, the menu's marks and texts set, the
  // frame redrawn); a menu item of the mode chosen (false for another id).
  bool WantsTraditional() const;
  void ApplyTextMode();
  bool ChooseTextMode(int id);
  void CreateWindow();
  void GrabHotkeys();
  void StartConverter();
  void StartLyricSearch();
  // The tag editor, the media controls (MPRIS) and the media keys.
  void StartDesktop();
  void StopDesktop();
  // Answers later starts of the program: their files are added and the
  // last one plays.
  void StartInstanceServer();
  // Files handed over by a later start or the media controls' OpenUri:
  // added, the first song of the last one played, the window brought up.
  void OpenHandedFiles(const std::vector<std::string>& files);
  void OnEngineEvent(EngineEvent event);
  void RunMenuCommand(int id);
  void OpenMenuAt(QPoint global);
  // The window, its tooltip and the tray icon off the screen at once.
  void HideForGoodbye();
  void HideToTray();
  void BackFromTray();
  void Wake();
  int64_t Now() const;

  // The stored settings, their places and their store `theIni`: read and
  // changed by the frame, the desktop controls and the wiring; written by
  // SaveAtExit.
  Settings settings_;
  // The skin's pictures and surfaces: the frame and the window draw on
  // them; released in ShutDown.
  Skin skin_;
  // The effect values of the engine and of every export; outlives both
  // (ShutDown ends the exports).
  EffectValues effects_;
  // The songs and the current song number: the frame, the lyric steps and
  // the desktop's media controls use it on this thread; loaded at start-up
  // (or filled from the command line), saved and cleared in ShutDown.
  Playlist playlist_;
  // The timeline, the lyric mode and the desktop line; reloadLyrics is set
  // by the lyric search worker, which ends before the shell goes.
  LyricState lyrics_;
  std::unique_ptr<EngineMessages> engineMessages_;
  std::unique_ptr<PlaybackEngine> engine_;
  std::unique_ptr<PlayerFrame> frame_;
  // Reads the list's songs' tags behind the window (from the first
  // picture on; the first picture's rows are read before it).
  std::unique_ptr<SongInfoReader> songInfoReader_;
  std::unique_ptr<MainWindow> window_;
  TagEditor tagEditor_;  // its window is a child of window_: goes first
  std::unique_ptr<FrameDriver> driver_;
  std::unique_ptr<PopupMenu> menu_;
  std::unique_ptr<TrayIcon> tray_;
  QtOverlayWindowSystem overlays_;  // the desktop lyric line's window
  std::unique_ptr<Tooltip> tooltip_;
  std::unique_ptr<GlobalHotkeys> hotkeys_;
  OpenFilesDialog openDialog_;
  FolderChooser folderChooser_;
  bool graphicsReady_ = false;
  std::chrono::steady_clock::time_point lastLyricStep_{};
  bool soundStarted_ = false;
  bool converterStarted_ = false;
  std::thread soundThread_;
  bool lyricSearchStarted_ = false;
  std::unique_ptr<DesktopPlayer> desktopPlayer_;
  std::unique_ptr<MprisService> mpris_;
  std::unique_ptr<InstanceServer> instances_;  // takes the files of a later start
  bool tablesLoaded_ = false;
  static constexpr int kBehindWindowPatienceMs = 1000;
  StartList startList_;  // the command line's files, or the saved list in two steps
  // How far the start-up left until after the first picture has come.
  enum class StartStage { kBeforeWindow, kBehindWindow, kDone };
  StartStage startStage_ = StartStage::kBeforeWindow;
  bool savedAtExit_ = false;
  bool shutDown_ = false;
  bool endedWithoutDisplay_ = false;
  bool quitRequested_ = false;
};

// Shows a start-up failure: a message box with caption "Lumo" when the
// window system is up, and the text on stderr in any case.
void ShowFatalError(const std::string& text);

}  // namespace lumo
