#pragma once
// PlayerFrame: the player window's logic without the window system. The
// window records input through the On* calls as events arrive and calls
// RunFrame at most every 33 ms while FrameWantsMore says so; RunFrame acts
// on the recorded input (buttons, list, scroll bar, seek bar, keys, held
// repetition), redraws the changed areas into the skin's
// `compositionSurface` and asks
// the window to present it. Popup-menu commands, dropped files and the
// engine's end-of-song message come in through their own calls.
//
// The frame draws on the surfaces of the Skin it is given
// (`compositionSurface`, `highlightSurface`, graphics/skin.h) with the
// graphics layer's fonts, which SetUpFrameGraphics prepares; it works on
// the playlist it is given (its entries and `currentSongNo`), on the
// settings and on the engine it is given. User-interface thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/playback_engine.h"
#include "graphics/skin.h"
#include "graphics/surface.h"
#include "playlist/playlist.h"
#include "playlist/song_info_reader.h"
#include "settings/settings.h"
#include "shell/frame/shell_services.h"
#include "shell/frame/shell_state.h"

namespace lumo {

// Start-up's graphics steps: the skin surfaces in `format` (graphics/skin.h),
// the skin's GameTool on the composition surface, the font renderer
// drawing on it with the frame's default font, the surface left locked
// with `gameTool.surfaceMemory` set. False with the picture's name in
// *failedImage ("HighL.pcx", "Plate.pcx", or "" when the surface could not
// be made).
bool SetUpFrameGraphics(Skin& skin, const PixelFormat& format, const char** failedImage);
// Releases the fonts, GameTool's tables and the skin surfaces.
void ReleaseFrameGraphics(Skin& skin);

// The window's words for why a song did not start ("文件已损坏", ...), UTF-8.
const char* SongFailureWords(OpenFailure why);

// The label of menu item 40027 while no output folder was chosen, in the
// script of the locale (traditional in code page 950).
std::u16string DefaultOutputFolderLabel();

class PlayerFrame {
 public:
  // `playlist`: the songs and the current song number,
  // which the frame's commands and list edits change. `settings`: read and
  // changed by the commands, read by the drawing.
  // `services`: the window, the lyric displays and the song-file tools of
  // the shell.
  PlayerFrame(const FrameServices& services, PlaybackEngine& engine, Skin& skin, Playlist& playlist,
              Settings& settings);
  ~PlayerFrame();
  PlayerFrame(const PlayerFrame&) = delete;
  PlayerFrame& operator=(const PlayerFrame&) = delete;

  ShellState& state() { return state_; }
  const ShellState& state() const { return state_; }

  // The parts of the picture the next drawing pass redraws; the whole
  // picture is handed to the window again at the next pass.
  enum class Area { kList, kBitrate, kIndicators, kHover };
  void Invalidate(Area area);
  // Every area that shows text (the script shown changed).
  void InvalidateTexts() {
    for (Area area : {Area::kList, Area::kIndicators, Area::kHover}) Invalidate(area);
  }
  void PresentAgain() { state_.flags.presentPending = true; }

  // --- Input, recorded by the window as events arrive ---
  void OnMouseMove(int x, int y);
  void OnMouseLeave();
  void OnLeftDown();
  void OnLeftUp();
  void OnLeftDoubleClick();
  void OnRightDown();
  // Records the menu position (menuX, menuY); the window then opens the
  // popup menu at the pointer itself.
  void OnRightUp();
  // The wheel turned; delta > 0 up, < 0 down.
  void OnWheel(int delta);
  // A key (X11 key code) went down or up, with the lock states of the event.
  void OnKeyDown(int x11Keycode, bool capsLock, bool numLock);
  void OnKeyUp(int x11Keycode, bool capsLock, bool numLock);
  // Ctrl and Shift as held now (keep current; read at the start of a frame).
  void OnModifiers(bool ctrlHeld, bool shiftHeld);
  // A global hotkey (Ctrl + Alt + the key): a press and a release of the
  // key, handled with Ctrl held; frames run even while in the tray.
  void OnHotkey(int x11Keycode);
  // The window came back from the tray or from being minimised: frames
  // run, pending input is dropped, the picture is presented again.
  void OnRestored();
  // The window system lost the window's picture: present it again.
  void OnExposed();

  // --- The frame ---

  // One frame at time `nowMs` (any steady millisecond clock).
  void RunFrame(int64_t nowMs);
  // True while a frame at `nowMs` may change something: a song plays,
  // a key or button is held, the lyric displays animate, a conversion
  // runs, a hotkey is pending, a change flag is set, or the frame is not
  // yet running or closing. When false the window sleeps until its next
  // event (a pointer resting over the window sends none).
  bool FrameWantsMore(int64_t nowMs) const;
  // When FrameWantsMore says yes: milliseconds until the next frame is
  // due. 33 while anything moves besides the playing song and the lyrics;
  // with only the song playing, the instant the next lyric line, the next
  // second of the time display or the next step of the seek bar is due (at
  // most 1 s), and while the lyrics fade, the next drawing pass.
  int NextFrameDelayMs(int64_t nowMs) const;
  // True once the close sequence has ended in ShellWindow::Quit.
  bool Closed() const { return state_.frameStage == FrameStage::kClosed; }

  // --- Commands from outside the frame ---

  // A command of the command table (frame_commands.cpp): a popup-menu
  // item (menu_ids.h, 40003 ... 40071), which the tray's menu and the
  // desktop's controls give too, or a key's command (command::..., from
  // the key table of frame_keys.cpp); others do nothing.
  void ExecuteMenuCommand(int commandId);

  // One row of the command table: the command's id and its handler, which
  // takes the id (one handler may serve several ids) or nothing.
  struct CommandRow {
    int id;
    void (PlayerFrame::*withId)(int);
    void (PlayerFrame::*plain)();
  };
  // Files dropped on the window, in order.
  void HandleDroppedFiles(const std::vector<std::string>& paths);
  // The engine reported that the song ended by itself.
  void HandleEndOfSong();
  // The converter ended the job writing `target` (`written`: the file is
  // there). When it is the song the user asked to play, and no other song
  // was started since, it plays now.
  void HandleConversionEnded(const std::string& target, bool written);
  // Gapless hand-over (frame_handover.cpp): the engine asks for the song
  // to follow; the song it prepared is now heard; a change of the list or
  // the play mode drops a prepared song.
  void HandleNextSongWanted();
  void HandleSongChanged();
  void CheckPreparedSong();
  // Start-up: the window's topmost state and every menu check mark and
  // the output folder's label from the settings.
  void ApplySettingsToMenu();
  // Start-up found no sound device: the song line and the play button's
  // tooltip say so.
  void ShowNoSoundDevice();
  // Start-up with a file argument: starts song currentSongNo (the last
  // entry when 0) and scrolls the list to it.
  void PlayCurrentAtStartUp();
  // The command line's files, once the window shows: only the last is
  // taken (a folder: the songs in it, the first of which plays); such a run
  // neither loads nor saves the playlist and settings. Nothing when none.
  void TakeCommandLine(const std::vector<std::string>& files);
  // Files handed over by a later start of the program (or the desktop's
  // media controls): added as dropped ones, and the first song the last
  // path added plays (a folder: its first song in name order, as at the
  // start).
  void OpenAndPlay(const std::vector<std::string>& paths);

  // --- Song commands (also used by the hotkeys and tests) ---
  void StartSong();
  void ScrollToCurrent();
  // ScrollToCurrent, unless the user scrolled, selected or hovered over
  // the list in the last few seconds (frame_list_hand.cpp).
  void FollowCurrent();
  void PlayCommand();
  void PauseCommand();
  void StopCommand();
  void NextCommand();
  void PreviousCommand();
  void OpenFilesCommand();

  // The song's length in whole seconds from the engine's format (0 while
  // no song is open).
  int64_t SongLengthSeconds() const;

  // --- Row titles from the songs' tags (frame_song_info.cpp) ---

  // Where the rows' tags are read off this thread (the shell's reader; it
  // wakes the window when a song is read). Without one (tests, tools) the
  // rows in view are read here, when drawn.
  void SetSongInfoReader(SongInfoReader* reader) { songInfoReader_ = reader; }
  // The text of row `index` as the list draws it, after its number.
  std::string RowTitle(int index);
  // The menu's 标题 / 文件名 choice: the setting, its mark, the rows.
  void SetListTitles(ListTitleMode mode);
  // The file of entry `index` was rewritten (the tag editor saved it): its
  // information is read again and its row redrawn.
  void SongFileChanged(int index);

 private:
  // The song named to the engine to follow, and what it was chosen from.
  struct PreparedSong {
    int songNo = 0;  // 0: none
    std::string path;
    PlayMode mode = PlayMode::kNormal;
    int count = 0;
    int after = 0;  // currentSongNo when chosen
  };
  PreparedSong prepared_;
  int TakePreparedSongNo();

  // Takes what the song-information reader has read into the entries of
  // those songs, and redraws the list when a row's text changed.
  void TakeSongInfo();
  // Asks for the information of the entries first .. last - 1 not read yet.
  void RequestSongInfo(int first, int last);
  SongInfoReader* songInfoReader_ = nullptr;

  // --- The controls (frame_controls.cpp) ---
  // Each control of the window is one row of kControls: its rectangle, its
  // highlight and tooltip under the pointer, what a press and a release do,
  // what a held press repeats, and the sprite it shows while its switch is
  // on. The press, the release, the hover drawing and the indicators read
  // the rows in order and take the first that contains the pointer and
  // plays a part in that event; a new button is a row and its functions.
  struct PointerEvent {
    int x = 0, y = 0;
    bool ctrl = false, shift = false;
    bool doubleClick = false;
  };
  struct Control;
  // A press: true when the control took it (the rows after it are not
  // asked). A release: false when the frame must stop (minimise, close).
  using PointerAction = bool (PlayerFrame::*)(const PointerEvent&);
  // The hover drawing of a control: true when it shows something here.
  using HoverAction = bool (PlayerFrame::*)(const Control&, int x, int y);
  struct Control {
    const LayoutRect* area;
    const SpriteRect* highlight = nullptr;  // drawn under the pointer
    int tipId = 0;                          // 0: no tooltip
    const char16_t* tip = nullptr;
    PointerAction press = nullptr;    // null: the press goes on to the rows after
    PointerAction release = nullptr;  // null: the release does nothing here
    HoverAction hover = nullptr;      // null: the highlight and the tooltip above
    bool onDoubleClick = false;       // the press also acts as the second of a double-click
    // The repeat policy: the flag a press holds down; while it is held the
    // press acts again each frame after the repeat delay. Null: no repeat.
    bool HeldFlags::*holds = nullptr;
    const SpriteRect* onSprite = nullptr;  // shown while isOn says so
    bool (PlayerFrame::*isOn)() const = nullptr;
    CursorShape cursor = CursorShape::kArrow;  // the pointer's shape over it
  };
  static const Control kControls[];
  static std::span<const Control> Controls();  // kControls, for every file
  bool ShowHover(const Control& c, const SpriteRect* sprite, int tipId, const char16_t* tip);
  bool HoverPlayButton(const Control& c, int x, int y);
  bool HoverVersionLink(const Control& c, int x, int y);
  bool HoverListRow(const Control& c, int x, int y);
  bool KeepStill(const PointerEvent&) { return true; }
  bool PressSeekBar(const PointerEvent& e);
  bool PressScrollTrack(const PointerEvent& e);
  bool PressScrollUp(const PointerEvent& e);
  bool PressScrollDown(const PointerEvent& e);
  bool PressListRow(const PointerEvent& e);
  bool PressBitrate(const PointerEvent& e);
  bool ReleaseListRow(const PointerEvent& e);
  bool ReleaseStop(const PointerEvent& e);
  bool ReleasePlay(const PointerEvent& e);
  bool ReleaseNext(const PointerEvent& e);
  bool ReleaseOpen(const PointerEvent& e);
  bool ReleaseBitrate(const PointerEvent& e);
  bool ReleaseLyricButton(const PointerEvent& e);
  bool ReleaseEqualizer(const PointerEvent& e);
  bool ReleaseVolume(const PointerEvent& e);
  bool ReleaseMinimize(const PointerEvent& e);
  bool ReleaseClose(const PointerEvent& e);
  bool ReleaseLyricPanel(const PointerEvent& e);
  bool LyricModeOn() const { return state_.lyricMode; }
  bool EqualizerOn() const;

  // Input (frame_input.cpp: mouse, selection, repetition; frame_keys.cpp).
  bool HandleFrameInput(bool ctrl, bool shift);  // false: stop the frame
  bool HandleInputRecords(bool ctrl, bool shift);
  bool LeftPress(int x, int y, bool doubleClick);
  bool LeftRelease(int x, int y, bool ctrl, bool shift);
  // The end of every hold of the pointer (the scroll bar, the thumb).
  void ReleaseHolds();
  // The list drag's drop, when one was made; true when a drag had started.
  bool EndListDrag();
  void ScrollLineUp();
  void ScrollLineDown();
  bool RepeatHeldKey(bool shift);
  bool RepeatHeldControl();
  bool RepeatPage(int y);
  void DragThumb(int y);
  void DragListRow(int y);
  void DoubleClick(int x, int y);
  void Wheel();
  void KeyDown(const KeyEvent& event, bool ctrl, bool shift);
  void KeyUp(const KeyEvent& event, bool ctrl, bool shift);
  void PageByPointer(int y, bool up);
  void FocusUp(bool shift);
  void FocusDown(bool shift);
  void ShiftAnchor(bool shift);
  void SelectOnly(int index);
  void SelectRange(int a, int b);
  void DeleteSelection();
  void DeleteFocusRow();
  // The user's hand in the list (frame_list_hand.cpp).
  struct ListView {
    int scrollTop = 0;
    int focusRow = -1;
    std::set<int> selection;
  };
  ListView CurrentListView() const;
  bool PointerOverList() const;
  // Records the time when this frame's input moved the view, the focus or
  // the selection from `before`, or the pointer is over the list.
  void NoteListHand(const ListView& before);
  // Asks before `count` entries go at once (Yes for one).
  bool ConfirmRemoval(size_t count);
  // The song that was current left the list: it stops and the song line
  // is emptied until a song plays.
  void CurrentSongRemoved();
  bool songLineCleared_ = false;        // the song line shows nothing ...
  bool songLineBlank_ = false;          // ... and has been emptied on the surface
  int64_t listHandAt_ = INT64_MIN / 2;  // frame time of the user's last touch of the list
  void ChangeVolume(int step);
  void SetEqualizer(bool on);
  void SetReplayGain(ReplayGainChoice mode);
  void SetMute(bool on);
  void CycleBitrate();
  void ClampScrollTop();
  int Count() const;
  bool EntryConverting(int index) const;
  // A figure that changes whenever a running conversion's shown percent
  // does, or a job starts or ends.
  static int ConversionStamp();
  // The song change: lyrics for song currentSongNo, the engine stopped
  // (when `stopFirst`) and the song played.
  void BeginSong(bool stopFirst);
  // A song that did not start (frame_song_failure.cpp): the notice, the
  // play button at rest, and the next song due after a moment.
  struct SongSkip {
    bool pending = false;
    int64_t at = -1;  // frame time the next song is tried; -1: from the next frame
    int failedInARow = 0;
  };
  SongSkip skip_;
  bool noSoundDevice_ = false;  // the play button's tooltip tells why nothing plays
  void SongDidNotStart(const PlaylistEntry& entry, const PlayResult& result);
  void RunSongSkip();
  void CancelSongSkip();
  void WaitForConversion(const PlaylistEntry& entry);
  void ShowSongNotice(const std::string& words, const std::string& title);
  bool AwaitsConversion(const std::string& path) const;
  void GoToSong(int songNo);
  // The play button's symbol: the pause symbol while a song plays or is
  // asked to play (also one waiting for its conversion), the play symbol
  // otherwise. The commands set it; the drawing pass puts it on the button
  // (DrawPlayButton).
  void ShowPlayButton(bool pauseSymbol);
  bool playButtonPause_ = false;       // the symbol the button must show ...
  bool drawnPlayButtonPause_ = false;  // ... and the one its background holds
  // The playlist index of the popup menu's row, -1 when the menu was not
  // opened over a list row.
  int MenuRow() const;
  const PlaylistEntry* FocusMenuRow(int* row);
  // The command table and its handlers (frame_commands.cpp; the keys' own
  // in frame_keys.cpp).
  static const CommandRow kCommandRows[];
  void EqualizerCommand(int id);
  void ReplayGainCommand(int id);
  void ListTitlesCommand(int id);
  void PlayModeCommand(int id);
  void BitrateCommand(int id);
  void DeleteMenuCommand(int id);
  void MuteCommand(int id);
  void LyricItemCommand(int id);
  void LyricOffsetCommand(int id);
  void AlwaysOnTopCommand();
  void OutputBesideSourceCommand();
  void OutputFolderCommand();
  void RestoreWindowCommand();
  void PlayRowCommand();
  void RowFileCommand(int id);
  void EditRowTagsCommand();
  void VolumeKeyCommand(int id);
  void ListKeyCommand(int id);
  void ListEndCommand(int id);
  void PitchTempoCommand(int id);
  void PauseKeyCommand(int id);
  void SelectAllCommand(int id);
  void SetPlayMode(PlayMode mode);
  void SetBitrate(int index);
  void SelectDefaultFont();
  void SelectListFont();
  void FillRect(int left, int top, int right, int bottom, uint32_t colour);
  void Repeat(int y, bool shift);
  // The seek bar (seek_bar.cpp).
  bool SeekBarPress(int x, int y);
  void SeekBarDrag(int x);
  void SeekBarRelease(int x);
  // A click on the lyric panel: the song seeks to the clicked line's time.
  void SeekToLyricRow(int y);
  void SeekTo(double seconds);
  int SeekThumbLeft(int position) const;
  int SeekPositionAt(int x) const;

  // Drawing (frame_drawing.cpp, frame_list_drawing.cpp, frame_hover.cpp).
  void FirstFrame();
  void CloseFrame();
  void DrawingPass(bool shift);
  void DrawList();
  void DrawListRow(const LayoutRect& area, int first, int index);
  static int RowTopAt(int first, int index);  // the top of entry index's row
  void DrawScrollBar();
  void DrawScrollArrow(int top, bool up, bool held);
  void DrawSongBlock();
  void DrawBitrate();
  void DrawIndicators();
  void DrawHover();
  void DrawPlayButton();
  void DrawSeekBar();
  void Present();
  void RestoreRect(const Rect& r);
  void BlitImage(int x, int y, const SpriteRect& sprite);
  void BlitImage(int x, int y, int w, int h, int sx, int sy);
  void StampBackground(const LayoutRect& at, const Surface* source, int sx, int sy);
  void FillColour(int x, int y, int w, int h, uint32_t colour);
  void RaisedBox(int x, int y, int w, int h);
  void UnlockSurface();
  void LockSurface();
  void SetHoverTooltip(int id, const std::u16string& text, const LayoutRect& area);
  std::u16string SongInfoTooltip(int index);

  ShellWindow& window_;
  LyricDisplays& lyricDisplays_;
  SongFileTools& songFiles_;
  PlaybackEngine& engine_;
  Skin& skin_;
  Playlist& playlist_;
  Settings& settings_;
  ShellState state_;
  std::unique_ptr<Surface> backgroundCopy_;
  std::unique_ptr<Surface> playButtonCopy_;
  int64_t now_ = 0;
  int shownRunningPercent_ = -1;  // conversion percent FrameWantsMore last saw drawn
  int64_t shownSongSecond_ = -1;  // the time the song line shows
  // Everything FrameWantsMore looks at except a playing song.
  bool SomethingMoves() const;
  // The same without the lyric displays' animation.
  bool SomethingMovesBesidesLyrics() const;
  // A part of the picture waits for the next drawing pass.
  bool PictureChanged() const;
  bool InputPending() const;
  bool PassDue(bool songBlock) const;
  void DrawSongLine(bool songBlock);
  // Milliseconds from `nowMs` until the next drawing pass is due (at least 1).
  int NextPassDelayMs(int64_t nowMs) const;
  int PlayingFrameDelayMs() const;
  // The song asked to play while the converter still had to write it.
  std::string playWhenConverted_;
};

}  // namespace lumo
