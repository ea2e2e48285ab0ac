// The player's commands: songs (play, pause, stop, next, previous, open),
// the popup menu, dropped files, the end of a song, and the settings'
// check marks in the menu.
#include <algorithm>

#include "convert/conversion_queue.h"
#include "engine/effect_values.h"
#include "engine/sound_output.h"
#include "graphics/skin.h"
#include "lyrics/lyric_files.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"
#include "shell/wiring/song_files.h"
#include "shell/wiring/wiring.h"
#include "text/lyric_store.h"

namespace lumo {
namespace {

// A folder's path as the menu shows it (the path itself stays as it is).
std::u16string PathShownInMenu(const std::string& path) { return AnsiToUtf16(PathTextShown(path)); }

}  // namespace

// --- Song commands ---

void PlayerFrame::BeginSong(bool stopFirst) {
  PlaylistEntry* entry = playlist_.EntryAt(std::max(playlist_.currentSongNo, 1) - 1);
  if (entry == nullptr) return;
  const std::string path = entry->path;
  if (path != playWhenConverted_) playWhenConverted_.clear();
  skip_.pending = false;
  // A target chosen on the bar belongs to the song it was chosen in.
  state_.seek.seekBarTarget = -1;
  if (stopFirst) engine_.Stop();
  const PlayResult started = engine_.Play(path);
  if (!started.started) {
    SongDidNotStart(*entry, started);
    return;
  }
  // Lyrics are looked for only for a song that plays. The play button
  // shows the pause symbol while a song plays.
  services_.LoadLyrics(path, &entry->lyricFile);
  ShowPlayButton(true);
  state_.songLineNotice.clear();
  songLineCleared_ = false;
  skip_.failedInARow = 0;
}

void PlayerFrame::ShowPlayButton(bool pauseSymbol) {
  if (pauseSymbol)
    StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
  else
    StampBackground(kPlayButton, playButtonCopy_.get(), 0, 0);
  RestoreRect(ToRect(kPlayButton));
  state_.flags.hoverDirty = true;
}

void PlayerFrame::StartSong() { BeginSong(true); }

void PlayerFrame::ScrollToCurrent() {
  ListState& l = state_.list;
  const int count = Count();
  l.scrollTop = playlist_.currentSongNo - 3;
  if (count < playlist_.currentSongNo + 2) l.scrollTop = count - kListRows;
  l.scrollTop = std::max(0, l.scrollTop);
}

void PlayerFrame::PlayCommand() {
  if (engine_.IsPaused()) {
    StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
    state_.lastHighlight = kPlayButton;
    state_.flags.hoverDirty = true;
    engine_.TogglePause();
    return;
  }
  if (engine_.IsOpen() || Count() == 0) return;
  state_.lastHighlight = kPlayButton;
  StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
  const int index = std::max(playlist_.currentSongNo, 1) - 1;
  if (playlist_.EntryAt(index) != nullptr && !EntryConverting(index)) {
    if (playlist_.currentSongNo == 0) playlist_.currentSongNo = 1;
    StartSong();
    FollowCurrent();
  }
  state_.flags.hoverDirty = true;
  state_.flags.listDirty = true;
}

void PlayerFrame::PauseCommand() {
  state_.lastHighlight = kPlayButton;
  if (!engine_.IsPaused())
    StampBackground(kPlayButton, playButtonCopy_.get(), 0, 0);
  else
    StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
  state_.flags.hoverDirty = true;
  engine_.TogglePause();
}

void PlayerFrame::StopCommand() {
  state_.lastHighlight = kPlayButton;
  StampBackground(kPlayButton, playButtonCopy_.get(), 0, 0);
  CancelSongSkip();
  engine_.Stop();
  services_.ClearLyricLine();
  state_.flags.hoverDirty = true;
}

void PlayerFrame::NextCommand() {
  if (Count() > 0) GoToSong(NextSongNo(playlist_, settings_.playMode));
}

void PlayerFrame::PreviousCommand() {
  if (Count() > 0) GoToSong(PreviousSongNo(playlist_, settings_.playMode));
}

// Makes `songNo` current and starts it unless the converter is still
// writing it.
void PlayerFrame::GoToSong(int songNo) {
  playlist_.currentSongNo = songNo;
  if (!EntryConverting(playlist_.currentSongNo - 1)) {
    StartSong();
    FollowCurrent();
  }
  state_.flags.listDirty = true;
  state_.flags.hoverDirty = true;
}

void PlayerFrame::OpenFilesCommand() {
  const std::vector<std::string> paths = services_.ChooseFilesToOpen();
  if (!paths.empty()) {
    for (const std::string& path : paths) AddIncomingFile(playlist_, settings_, path);
    const int count = Count();
    state_.list.scrollTop = count > kListRows ? count - kListRows : 0;
  }
  state_.flags.listDirty = true;
}

void PlayerFrame::PlayCurrentAtStartUp() {
  const int count = Count();
  if (count == 0) return;
  if (playlist_.currentSongNo == 0) playlist_.currentSongNo = count;
  StartSong();
  // A file of another format is still to be converted: it plays once it is.
  state_.list.scrollTop = std::max(0, std::min(playlist_.currentSongNo - 3, count - kListRows));
  state_.flags.listDirty = true;
}

void PlayerFrame::OpenAndPlay(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() > 1) HandleDroppedFiles({paths.begin(), paths.end() - 1});
  const int before = Count();
  HandleDroppedFiles({paths.back()});
  if (Count() == before) return;
  playlist_.currentSongNo = before + 1;
  PlayCurrentAtStartUp();
}

// --- Settings with check marks ---

void PlayerFrame::SetEqualizer(bool on) {
  lumo::SetEqualizer(settings_, engine_.effects(),
                     on ? 1 : 0);  // the streaming threads' switch and the settings
  services_.SetMenuCheck(menu::kEqualizerOn, on);
  services_.SetMenuCheck(menu::kEqualizerOff, !on);
  state_.flags.indicatorsDirty = true;
}

void PlayerFrame::SetReplayGain(int mode) {
  lumo::SetReplayGainMode(settings_, engine_.effects(), mode);
  for (int m = 0; m < 3; ++m) services_.SetMenuCheck(menu::kReplayGainItems[m], m == mode);
}

void PlayerFrame::SetMute(bool on) {
  services_.SetMenuCheck(menu::kMuteOff, !on);
  services_.SetMenuCheck(menu::kMuteOn, on);
  engine_.SetVolume(engine_.effects().masterVolume.load(), on ? 0 : settings_.volume);
  state_.muted = on;
  state_.flags.indicatorsDirty = true;
}

void PlayerFrame::SetPlayMode(int mode) {
  for (int item : menu::kPlayModeItems) services_.SetMenuCheck(item, false);
  settings_.playMode = mode;
  if (mode >= 0 && mode < 4) services_.SetMenuCheck(menu::kPlayModeItems[mode], true);
  StoreSetting(settings_, &Settings::playMode);
}

void PlayerFrame::SetBitrate(int index) {
  for (int item : menu::kBitrateItems) services_.SetMenuCheck(item, false);
  settings_.bitrateIndex = index;
  services_.SetMenuCheck(menu::kBitrateItems[index], true);
  StoreSetting(settings_, &Settings::bitrateIndex);
  state_.flags.bitrateDirty = true;
}

void PlayerFrame::CycleBitrate() {
  SetBitrate((std::clamp(settings_.bitrateIndex, 0, kBitrateCount - 1) + 1) % kBitrateCount);
  state_.bitratePressed = false;
}

void PlayerFrame::ApplySettingsToMenu() {
  services_.SetTopmost(settings_.alwaysOnTop != 0);
  services_.SetMenuCheck(menu::kAlwaysOnTop, settings_.alwaysOnTop != 0);
  if (settings_.outputPath.empty()) settings_.outputMethod = 0;
  services_.SetMenuCheck(menu::kOutputBesideSource, settings_.outputMethod == 0);
  services_.SetMenuCheck(menu::kOutputUserFolder, settings_.outputMethod != 0);
  services_.SetMenuText(menu::kOutputUserFolder, settings_.outputPath.empty()
                                                     ? DefaultOutputFolderLabel()
                                                     : PathShownInMenu(settings_.outputPath));
  services_.SetMenuCheck(menu::kEqualizerOff, engine_.effects().equalizerOn.load() != 1);
  services_.SetMenuCheck(menu::kEqualizerOn, engine_.effects().equalizerOn.load() == 1);
  for (int mode = 0; mode < 4; ++mode)
    services_.SetMenuCheck(menu::kPlayModeItems[mode], settings_.playMode == mode);
  for (int mode = 0; mode < 3; ++mode)
    services_.SetMenuCheck(menu::kReplayGainItems[mode], settings_.replayGainSetting == mode);
  for (int i = 0; i < kBitrateCount; ++i)
    services_.SetMenuCheck(menu::kBitrateItems[i], settings_.bitrateIndex == i);
  services_.SetMenuCheck(menu::kListTitlesTags, settings_.listTitles == ListTitleMode::kTags);
  services_.SetMenuCheck(menu::kListTitlesFileName,
                         settings_.listTitles == ListTitleMode::kFileName);
  services_.SetMenuCheck(menu::kLyricTranslations, settings_.lyricTranslations != 0);
  services_.SetMenuCheck(menu::kOnlineLyricSearch, settings_.lyricSearch != 0);
}

bool PlayerFrame::ExecuteLyricMenuCommand(int id) {
  switch (id) {
    case menu::kLyricTranslations:
      settings_.lyricTranslations = settings_.lyricTranslations ? 0 : 1;
      services_.SetMenuCheck(id, settings_.lyricTranslations != 0);
      StoreSetting(settings_, &Settings::lyricTranslations);
      return true;
    case menu::kOnlineLyricSearch:
      settings_.lyricSearch = settings_.lyricSearch ? 0 : 1;
      services_.SetMenuCheck(id, settings_.lyricSearch != 0);
      StoreSetting(settings_, &Settings::lyricSearch);
      return true;
    default:
      return false;
  }
}

// --- The popup menu ---

int PlayerFrame::MenuRow() const {
  const int x = state_.menuX, y = state_.menuY;
  if (!kListArea.Contains(x, y)) return -1;
  const int row = (y - kRowTop) / kRowHeight;
  if (row < 0 || row >= kListRows) return -1;
  return state_.list.scrollTop + row;
}

void PlayerFrame::ExecuteMenuCommand(int id) {
  ListState& l = state_.list;
  const int row = MenuRow();
  const PlaylistEntry* rowEntry = row >= 0 ? playlist_.EntryAt(row) : nullptr;
  switch (id) {
    case menu::kEqualizerOn:
    case menu::kEqualizerOff:
      SetEqualizer(id == menu::kEqualizerOn);
      return;
    case menu::kReplayGainOff:
    case menu::kReplayGainTrack:
    case menu::kReplayGainAlbum:
      SetReplayGain(id - menu::kReplayGainOff);
      return;
    case menu::kListTitlesTags:
    case menu::kListTitlesFileName:
      SetListTitles(id == menu::kListTitlesTags ? ListTitleMode::kTags : ListTitleMode::kFileName);
      return;
    case menu::kModeNormal:
    case menu::kModeListRepeat:
    case menu::kModeSingleRepeat:
    case menu::kModeShuffle:
      SetPlayMode(static_cast<int>(std::find(menu::kPlayModeItems, menu::kPlayModeItems + 4, id) -
                                   menu::kPlayModeItems));
      return;
    case menu::kQuit:
      CloseFrame();
      return;
    case menu::kDelete:
      if (kListArea.Contains(state_.menuX, state_.menuY) && !l.selection.empty()) DeleteSelection();
      return;
    case menu::kMuteOff:
    case menu::kMuteOn:
      SetMute(id == menu::kMuteOn);
      return;
    case menu::kPlay:
      if (row < 0) return;
      l.focusRow = row;
      SelectOnly(row);
      if (Count() > 0) {
        state_.lastHighlight = kPlayButton;
        StampBackground(kPlayButton, skin_.highlightSurface.get(), kPauseSymbol.x, kPauseSymbol.y);
        if (rowEntry != nullptr && !EntryConverting(row)) {
          playlist_.currentSongNo = row + 1;
          StartSong();
        }
      }
      state_.flags.hoverDirty = state_.flags.listDirty = true;
      return;
    case menu::kAlwaysOnTop:
      settings_.alwaysOnTop = settings_.alwaysOnTop ? 0 : 1;
      services_.SetTopmost(settings_.alwaysOnTop != 0);
      services_.SetMenuCheck(menu::kAlwaysOnTop, settings_.alwaysOnTop != 0);
      StoreSetting(settings_, &Settings::alwaysOnTop);
      return;
    case menu::kOutputBesideSource:
      settings_.outputMethod = 0;
      services_.SetMenuCheck(menu::kOutputBesideSource, true);
      services_.SetMenuCheck(menu::kOutputUserFolder, false);
      StoreSetting(settings_, &Settings::outputMethod);
      return;
    case menu::kOutputUserFolder: {
      const std::string folder = services_.ChooseFolder();
      if (folder.empty()) return;
      settings_.outputMethod = 1;
      settings_.outputPath = folder;
      services_.SetMenuText(menu::kOutputUserFolder, PathShownInMenu(folder));
      services_.SetMenuCheck(menu::kOutputBesideSource, false);
      services_.SetMenuCheck(menu::kOutputUserFolder, true);
      StoreSetting(settings_, &Settings::outputMethod);
      StoreSetting(settings_, &Settings::outputPath);
      return;
    }
    case menu::kSaveAsWav:
      if (row < 0) return;
      l.focusRow = row;
      if (rowEntry != nullptr) services_.SaveToWav(rowEntry->path);
      state_.flags.listDirty = true;
      return;
    case menu::kEditTags:
      if (row < 0) return;
      l.focusRow = row;
      SelectOnly(row);
      // An open editor moves to this row's song (saving the one it showed).
      if (rowEntry != nullptr && !EntryConverting(row)) {
        if (services_.TagEditorOpen())
          services_.SwitchTagEditor(rowEntry->path, row);
        else
          services_.OpenTagEditor(rowEntry->path, row);
      }
      state_.flags.hoverDirty = state_.flags.listDirty = true;
      return;
    case menu::kRemoveLyrics:
      if (row < 0) return;
      l.focusRow = row;
      if (rowEntry != nullptr) services_.RemoveLyricFile(rowEntry->path);
      state_.flags.listDirty = true;
      return;
    default:
      if (ExecuteLyricMenuCommand(id)) return;
      if (id >= menu::kBitrateItems[0] && id <= menu::kBitrateItems[kBitrateCount - 1])
        SetBitrate(id - menu::kBitrateItems[0]);
      return;
  }
}

// --- Dropped files and the end of a song ---

void PlayerFrame::HandleDroppedFiles(const std::vector<std::string>& paths) {
  const bool wasEmpty = Count() == 0;
  for (const std::string& path : ExpandFolders(paths)) {
    if (IsLyricFileName(path)) {
      // A lyric file belongs to the current song; without one it is ignored.
      const std::string* song = playlist_.PathOf(playlist_.currentSongNo);
      if (song != nullptr) services_.ImportLyricFile(path, *song);
    } else {
      AddIncomingFile(playlist_, settings_, path);
    }
  }
  const int count = Count();
  if (wasEmpty && count > 0)
    playlist_.currentSongNo = count;
  else
    state_.list.scrollTop = count > kListRows ? count - kListRows : 0;
  state_.frameActive = true;
  state_.flags.presentPending = true;
  state_.flags.listDirty = true;
}

void PlayerFrame::HandleConversionEnded(const std::string& target, bool written) {
  if (target.empty() || target != playWhenConverted_) return;
  playWhenConverted_.clear();
  if (!written) return;
  for (int i = 0; i < Count(); ++i) {
    if (playlist_.EntryAt(i)->path != target) continue;
    playlist_.currentSongNo = i + 1;
    StartSong();
    FollowCurrent();
    state_.flags.listDirty = true;
    return;
  }
}

void PlayerFrame::HandleEndOfSong() {
  // The song prepared for the hand-over, when there was one (a shuffle
  // draw is not made twice), else the play mode's rule. One that does not
  // start says why and is passed over after a moment (SongDidNotStart).
  const int prepared = TakePreparedSongNo();
  playlist_.currentSongNo = prepared != 0 ? prepared : SongNoAfterEnd(playlist_, settings_.playMode);
  const PlaylistEntry* entry = playlist_.EntryAt(playlist_.currentSongNo - 1);
  if (entry != nullptr && EntryConverting(playlist_.currentSongNo - 1)) {
    WaitForConversion(*entry);
  } else if (entry != nullptr) {
    BeginSong(false);
    FollowCurrent();
  }
  if (!engine_.IsOpen()) {
    ShowPlayButton(false);
    services_.ClearLyricLine();
  }
  state_.flags.presentPending = true;
  state_.flags.listDirty = true;
  state_.flags.hoverDirty = true;
}

}  // namespace lumo
