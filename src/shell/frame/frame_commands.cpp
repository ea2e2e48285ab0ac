// The player's commands: songs (play, pause, stop, next, previous, open),
// the popup menu, dropped files, the end of a song, and the settings'
// check marks in the menu.
#include <algorithm>
#include <iterator>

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
  // Song numbers count from 1 and 0 means that no song is current, while EntryAt counts rows from
  // 0. So 0 and 1 both give row 0, and 7 gives row 6. An empty list ends at the null test.
  PlaylistEntry* entry = playlist_.EntryAt(std::max(playlist_.currentSongNo, 1) - 1);
  if (entry == nullptr) return;
  const std::string path = entry->path;
  // Starting a different song gives up the wait for a file being converted. If the path stayed
  // remembered, HandleConversionEnded would later switch away from the song chosen here.
  if (path != playWhenConverted_) playWhenConverted_.clear();
  skip_.pending = false;
  // A target chosen on the bar belongs to the song it was chosen in.
  state_.seek.seekBarTarget = -1;
  if (stopFirst) engine_.Stop();
  const PlayResult started = engine_.Play(path);
  // A failed start leaves here before the resets below, so failedInARow keeps its count over
  // consecutive failures and only a song that really starts sets it to zero.
  if (!started.started) {
    SongDidNotStart(*entry, started);
    return;
  }
  // Lyrics are looked for only for a song that plays. The play button
  // shows the pause symbol while a song plays.
  lyricDisplays_.LoadLyrics(path, &entry->lyricFile);
  ShowPlayButton(true);
  // DrawSongLine puts a notice first and the cleared state second, so both must go before the time
  // and format of the new song can be drawn.
  state_.songLineNotice.clear();
  songLineCleared_ = false;
  skip_.failedInARow = 0;
}

void PlayerFrame::ShowPlayButton(bool pauseSymbol) {
  // This only records the wanted symbol. DrawPlayButton compares it with the drawn one in the next
  // pass and repaints the button's background, which wipes the highlight, so the hover drawing is
  // asked for as well.
  playButtonPause_ = pauseSymbol;
  Invalidate(Area::kHover);
}

void PlayerFrame::StartSong() { BeginSong(true); }

void PlayerFrame::ScrollToCurrent() {
  ListState& l = state_.list;
  const int count = Count();
  // Two rows stay visible above the current song: song 10 is row 9 and gives a top row of 7. With
  // fewer than two songs after it, the last page is shown instead. Song 1 would give -2, and a
  // list shorter than a page also goes negative, so the last step raises both to 0.
  l.scrollTop = playlist_.currentSongNo - 3;
  if (count < playlist_.currentSongNo + 2) l.scrollTop = count - kListRows;
  l.scrollTop = std::max(0, l.scrollTop);
}

void PlayerFrame::PlayCommand() {
  if (engine_.IsPaused()) {
    ShowPlayButton(true);
    engine_.TogglePause();
    return;
  }
  // A song that is open and not paused is left alone, so the command never restarts what is
  // playing. Paused songs were dealt with above.
  if (engine_.IsOpen() || Count() == 0) return;
  ShowPlayButton(true);
  const int index = std::max(playlist_.currentSongNo, 1) - 1;
  if (playlist_.EntryAt(index) != nullptr && !EntryConverting(index)) {
    // BeginSong would take row 0 for the number 0 too, but the number itself has to become 1,
    // because the scrolling and the choice of the next song work from it.
    if (playlist_.currentSongNo == 0) playlist_.currentSongNo = 1;
    StartSong();
    FollowCurrent();
  }
  Invalidate(Area::kList);
}

void PlayerFrame::PauseCommand() {
  // The symbol is chosen from the state before the toggle: paused now means playing afterwards,
  // which calls for the pause symbol. With the two lines swapped the button would show the
  // opposite.
  ShowPlayButton(engine_.IsPaused());
  engine_.TogglePause();
}

void PlayerFrame::StopCommand() {
  ShowPlayButton(false);
  // A skip left waiting by a song that did not start is dropped too, or it could start another
  // song after the user asked for silence.
  CancelSongSkip();
  engine_.Stop();
  lyricDisplays_.ClearLyricLine();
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
  // The number moves even when the file is still being converted. In that case nothing is started
  // and only the redraws below follow.
  playlist_.currentSongNo = songNo;
  if (!EntryConverting(playlist_.currentSongNo - 1)) {
    StartSong();
    FollowCurrent();
  }
  Invalidate(Area::kList);
  Invalidate(Area::kHover);
}

void PlayerFrame::OpenFilesCommand() {
  const std::vector<std::string> paths = window_.ChooseFilesToOpen();
  if (!paths.empty()) {
    for (const std::string& path : paths) AddIncomingFile(playlist_, settings_, path);
    const int count = Count();
    // Shows the last page, where the added files are. A list that fits on one page starts at its
    // top.
    state_.list.scrollTop = count > kListRows ? count - kListRows : 0;
  }
  Invalidate(Area::kList);
}

void PlayerFrame::PlayCurrentAtStartUp() {
  const int count = Count();
  if (count == 0) return;
  // Without a current song the last entry is taken, which is how a single file from the command
  // line, just added to the list, comes to play.
  if (playlist_.currentSongNo == 0) playlist_.currentSongNo = count;
  StartSong();
  // A file of another format is still to be converted: it plays once it is.
  state_.list.scrollTop = std::max(0, std::min(playlist_.currentSongNo - 3, count - kListRows));
  Invalidate(Area::kList);
}

void PlayerFrame::TakeCommandLine(const std::vector<std::string>& files) {
  if (files.empty()) return;
  // Only the last argument is used. It may be a folder, which can expand to several songs; playing
  // then begins at song 1 instead of the current number.
  const std::vector<std::string> songs = ExpandFolders({files.back()});
  for (const std::string& song : songs) AddIncomingFile(playlist_, settings_, song);
  if (songs.size() > 1) playlist_.currentSongNo = 1;
  if (Count() > 0) PlayCurrentAtStartUp();
  Invalidate(Area::kList);
}

void PlayerFrame::OpenAndPlay(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // The earlier paths go in first, so that the count taken next is the list's length just before
  // the last path is added. With 5 songs and 3 paths of one song each, two make it 7, and the last
  // path's song gets number 8. If that path adds no entry, as with a lyric file, nothing is
  // started.
  if (paths.size() > 1) HandleDroppedFiles({paths.begin(), paths.end() - 1});
  const int before = Count();
  HandleDroppedFiles({paths.back()});
  if (Count() == before) return;
  playlist_.currentSongNo = before + 1;
  PlayCurrentAtStartUp();
}

// --- Settings with check marks ---

void PlayerFrame::SetEqualizer(bool on) {
  // The lumo:: prefix is needed: inside this class the plain name finds the member function, which
  // takes a single bool, and hides the free function that changes the engine and the settings.
  lumo::SetEqualizer(settings_, engine_.effects(),
                     on ? 1 : 0);  // the streaming threads' switch and the settings
  window_.SetMenuCheck(menu::kEqualizerOn, on);
  window_.SetMenuCheck(menu::kEqualizerOff, !on);
  Invalidate(Area::kIndicators);
}

void PlayerFrame::SetReplayGain(ReplayGainChoice mode) {
  lumo::SetReplayGainMode(settings_, engine_.effects(), mode);
  for (int m = 0; m < 3; ++m)
    window_.SetMenuCheck(menu::kReplayGainItems[m], m == static_cast<int>(mode));
}

void PlayerFrame::SetMute(bool on) {
  window_.SetMenuCheck(menu::kMuteOff, !on);
  window_.SetMenuCheck(menu::kMuteOn, on);
  // Muting sends 0 to the engine but leaves settings_.volume alone, so that unmuting can bring
  // back the former level.
  engine_.SetVolume(engine_.effects().masterVolume.load(), on ? 0 : settings_.volume);
  state_.muted = on;
  Invalidate(Area::kIndicators);
}

void PlayerFrame::SetPlayMode(PlayMode mode) {
  for (int item : menu::kPlayModeItems) window_.SetMenuCheck(item, false);
  settings_.playMode = mode;
  const int index = static_cast<int>(mode);
  // A mode outside 0 to 3 checks no item. The test keeps the index within the table, for instance
  // when PlayModeCommand does not find its id and passes the table's length.
  if (index >= 0 && index < 4) window_.SetMenuCheck(menu::kPlayModeItems[index], true);
  StoreSetting(settings_, &Settings::playMode);
}

void PlayerFrame::SetBitrate(int index) {
  for (int item : menu::kBitrateItems) window_.SetMenuCheck(item, false);
  settings_.bitrateIndex = index;
  // The index is used here unchecked, so callers must pass one that lies within the table.
  // CycleBitrate makes sure of it with its clamp and remainder.
  window_.SetMenuCheck(menu::kBitrateItems[index], true);
  StoreSetting(settings_, &Settings::bitrateIndex);
  Invalidate(Area::kBitrate);
}

void PlayerFrame::CycleBitrate() {
  // The clamp comes before the step because the stored index may be out of range: -3 becomes 0 and
  // moves on to 1. The last index wraps round to 0.
  SetBitrate((std::clamp(settings_.bitrateIndex, 0, kBitrateCount - 1) + 1) % kBitrateCount);
  state_.bitratePressed = false;
}

void PlayerFrame::ApplySettingsToMenu() {
  window_.SetTopmost(settings_.alwaysOnTop != 0);
  window_.SetMenuCheck(menu::kAlwaysOnTop, settings_.alwaysOnTop != 0);
  // The user folder cannot be in force without a path, so the method falls back before the marks
  // below are set from it. The change is made in memory and not stored here.
  if (settings_.outputPath.empty()) settings_.outputMethod = OutputMethod::kBesideSource;
  window_.SetMenuCheck(menu::kOutputBesideSource,
                       settings_.outputMethod == OutputMethod::kBesideSource);
  window_.SetMenuCheck(menu::kOutputUserFolder,
                       settings_.outputMethod != OutputMethod::kBesideSource);
  window_.SetMenuText(menu::kOutputUserFolder, settings_.outputPath.empty()
                                                   ? DefaultOutputFolderLabel()
                                                   : PathShownInMenu(settings_.outputPath));
  // The equalizer's marks follow the engine's live switch, not the settings, so the effects must
  // already hold the right value when this runs. Only the value 1 counts as on.
  window_.SetMenuCheck(menu::kEqualizerOff, engine_.effects().equalizerOn.load() != 1);
  window_.SetMenuCheck(menu::kEqualizerOn, engine_.effects().equalizerOn.load() == 1);
  for (int mode = 0; mode < 4; ++mode)
    window_.SetMenuCheck(menu::kPlayModeItems[mode],
                         settings_.playMode == static_cast<PlayMode>(mode));
  for (int mode = 0; mode < 3; ++mode)
    window_.SetMenuCheck(menu::kReplayGainItems[mode],
                         settings_.replayGainSetting == static_cast<ReplayGainChoice>(mode));
  for (int i = 0; i < kBitrateCount; ++i)
    window_.SetMenuCheck(menu::kBitrateItems[i], settings_.bitrateIndex == i);
  window_.SetMenuCheck(menu::kListTitlesTags, settings_.listTitles == ListTitleMode::kTags);
  window_.SetMenuCheck(menu::kListTitlesFileName, settings_.listTitles == ListTitleMode::kFileName);
  window_.SetMenuCheck(menu::kLyricTranslations, settings_.lyricTranslations != 0);
  window_.SetMenuCheck(menu::kOnlineLyricSearch, settings_.lyricSearch != 0);
}

void PlayerFrame::LyricItemCommand(int id) {
  // Every id other than kLyricTranslations is taken for the online search, so the command table
  // may send only these two items here. The choice is repeated below because StoreSetting needs
  // the member pointer, which the reference cannot give.
  int& on = id == menu::kLyricTranslations ? settings_.lyricTranslations : settings_.lyricSearch;
  on = on ? 0 : 1;
  window_.SetMenuCheck(id, on != 0);
  if (id == menu::kLyricTranslations)
    StoreSetting(settings_, &Settings::lyricTranslations);
  else
    StoreSetting(settings_, &Settings::lyricSearch);
}

// --- The command table ---

namespace {

using Row = PlayerFrame::CommandRow;
// The two overloads let the table mix handlers that need the id with handlers that do not. The
// handler's signature picks the overload, and the unused pointer stays null for ExecuteMenuCommand
// to test.
constexpr Row R(int id, void (PlayerFrame::*run)(int)) { return Row{id, run, nullptr}; }
constexpr Row R(int id, void (PlayerFrame::*run)()) { return Row{id, nullptr, run}; }

}  // namespace

// Menu items and keyboard commands share one range of ids, and the first matching row wins, so an
// id must not appear twice. Handlers listed for several ids read the id to tell which was meant.
// An id without a row does nothing.
const PlayerFrame::CommandRow PlayerFrame::kCommandRows[] = {
    R(menu::kEqualizerOn, &PlayerFrame::EqualizerCommand),
    R(menu::kEqualizerOff, &PlayerFrame::EqualizerCommand),
    R(command::kToggleEqualizer, &PlayerFrame::EqualizerCommand),
    R(menu::kReplayGainOff, &PlayerFrame::ReplayGainCommand),
    R(menu::kReplayGainTrack, &PlayerFrame::ReplayGainCommand),
    R(menu::kReplayGainAlbum, &PlayerFrame::ReplayGainCommand),
    R(menu::kListTitlesTags, &PlayerFrame::ListTitlesCommand),
    R(menu::kListTitlesFileName, &PlayerFrame::ListTitlesCommand),
    R(menu::kModeNormal, &PlayerFrame::PlayModeCommand),
    R(menu::kModeListRepeat, &PlayerFrame::PlayModeCommand),
    R(menu::kModeSingleRepeat, &PlayerFrame::PlayModeCommand),
    R(menu::kModeShuffle, &PlayerFrame::PlayModeCommand),
    R(menu::kQuit, &PlayerFrame::CloseFrame),
    R(menu::kDelete, &PlayerFrame::DeleteMenuCommand),
    R(menu::kMuteOff, &PlayerFrame::MuteCommand),
    R(menu::kMuteOn, &PlayerFrame::MuteCommand),
    R(command::kToggleMute, &PlayerFrame::MuteCommand),
    R(menu::kPlay, &PlayerFrame::PlayRowCommand),
    R(menu::kAlwaysOnTop, &PlayerFrame::AlwaysOnTopCommand),
    R(menu::kOutputBesideSource, &PlayerFrame::OutputBesideSourceCommand),
    R(menu::kOutputUserFolder, &PlayerFrame::OutputFolderCommand),
    R(menu::kSaveAsWav, &PlayerFrame::RowFileCommand),
    R(menu::kEditTags, &PlayerFrame::EditRowTagsCommand),
    R(menu::kRemoveLyrics, &PlayerFrame::RowFileCommand),
    R(menu::kLyricTranslations, &PlayerFrame::LyricItemCommand),
    R(menu::kOnlineLyricSearch, &PlayerFrame::LyricItemCommand),
    R(menu::kBitrateItems[0], &PlayerFrame::BitrateCommand),
    R(menu::kBitrateItems[1], &PlayerFrame::BitrateCommand),
    R(menu::kBitrateItems[2], &PlayerFrame::BitrateCommand),
    R(menu::kBitrateItems[3], &PlayerFrame::BitrateCommand),
    R(menu::kBitrateItems[4], &PlayerFrame::BitrateCommand),
    R(command::kPause, &PlayerFrame::PauseKeyCommand),
    R(command::kPauseAtTarget, &PlayerFrame::PauseKeyCommand),
    R(command::kRestoreWindow, &PlayerFrame::RestoreWindowCommand),
    R(command::kListFirst, &PlayerFrame::ListEndCommand),
    R(command::kListLast, &PlayerFrame::ListEndCommand),
    R(command::kListFirstExtend, &PlayerFrame::ListEndCommand),
    R(command::kListLastExtend, &PlayerFrame::ListEndCommand),
    R(command::kPitchDown, &PlayerFrame::PitchTempoCommand),
    R(command::kPitchUp, &PlayerFrame::PitchTempoCommand),
    R(command::kTempoDown, &PlayerFrame::PitchTempoCommand),
    R(command::kTempoUp, &PlayerFrame::PitchTempoCommand),
    R(command::kPitchTempoReset, &PlayerFrame::PitchTempoCommand),
    R(command::kPlaySong, &PlayerFrame::PlayCommand),
    R(command::kStopSong, &PlayerFrame::StopCommand),
    R(command::kPreviousSong, &PlayerFrame::PreviousCommand),
    R(command::kNextSong, &PlayerFrame::NextCommand),
    R(command::kLyricsEarlier, &PlayerFrame::LyricOffsetCommand),
    R(command::kLyricsLater, &PlayerFrame::LyricOffsetCommand),
    R(command::kSelectAll, &PlayerFrame::SelectAllCommand),
    R(command::kOpenFiles, &PlayerFrame::OpenFilesCommand),
    R(command::kVolumeUp, &PlayerFrame::VolumeKeyCommand),
    R(command::kVolumeDown, &PlayerFrame::VolumeKeyCommand),
    R(command::kFocusUp, &PlayerFrame::ListKeyCommand),
    R(command::kFocusDown, &PlayerFrame::ListKeyCommand),
    R(command::kFocusUpExtend, &PlayerFrame::ListKeyCommand),
    R(command::kFocusDownExtend, &PlayerFrame::ListKeyCommand),
    R(command::kPageUp, &PlayerFrame::ListKeyCommand),
    R(command::kPageDown, &PlayerFrame::ListKeyCommand),
    R(command::kDeleteSelection, &PlayerFrame::ListKeyCommand),
};

void PlayerFrame::ExecuteMenuCommand(int id) {
  for (const CommandRow& row : kCommandRows) {
    if (row.id != id) continue;
    if (row.withId != nullptr)
      (this->*row.withId)(id);
    else
      (this->*row.plain)();
    return;
  }
}

// --- The menu's own commands ---

int PlayerFrame::MenuRow() const {
  // The row is worked out from where the menu was opened, not from where the pointer is now. The
  // result is a list index: with 20 rows scrolled away, the third visible row gives 22. It can lie
  // past the last entry, so callers must still look the entry up.
  const int x = state_.menuX, y = state_.menuY;
  if (!kListArea.Contains(x, y)) return -1;
  const int row = (y - kRowTop) / kRowHeight;
  if (row < 0 || row >= kListRows) return -1;
  return state_.list.scrollTop + row;
}

void PlayerFrame::EqualizerCommand(int id) {
  if (id == command::kToggleEqualizer)
    SetEqualizer(engine_.effects().equalizerOn.load() == 0);
  else
    SetEqualizer(id == menu::kEqualizerOn);
}

void PlayerFrame::ReplayGainCommand(int id) {
  // The subtraction needs the three menu ids to be consecutive and in the order of the enum's
  // values: the item two after kReplayGainOff gives the value 2.
  SetReplayGain(static_cast<ReplayGainChoice>(id - menu::kReplayGainOff));
}

void PlayerFrame::ListTitlesCommand(int id) {
  SetListTitles(id == menu::kListTitlesTags ? ListTitleMode::kTags : ListTitleMode::kFileName);
}

void PlayerFrame::PlayModeCommand(int id) {
  // The mode is the id's place in the table, so these ids need not be consecutive, but the table
  // must keep the enum's order. The third item gives mode 2.
  SetPlayMode(static_cast<PlayMode>(
      std::find(std::begin(menu::kPlayModeItems), std::end(menu::kPlayModeItems), id) -
      std::begin(menu::kPlayModeItems)));
}

// Unlike the play modes, the bitrates rely on consecutive ids: the index is the distance from the
// first item.
void PlayerFrame::BitrateCommand(int id) { SetBitrate(id - menu::kBitrateItems[0]); }

void PlayerFrame::DeleteMenuCommand(int) {
  // The whole selection is deleted, not just the row under the menu, but only if the menu was
  // opened over the list.
  if (kListArea.Contains(state_.menuX, state_.menuY) && !state_.list.selection.empty())
    DeleteSelection();
}

void PlayerFrame::MuteCommand(int id) {
  SetMute(id == command::kToggleMute ? !state_.muted : id == menu::kMuteOn);
}

void PlayerFrame::AlwaysOnTopCommand() {
  settings_.alwaysOnTop = settings_.alwaysOnTop ? 0 : 1;
  window_.SetTopmost(settings_.alwaysOnTop != 0);
  window_.SetMenuCheck(menu::kAlwaysOnTop, settings_.alwaysOnTop != 0);
  StoreSetting(settings_, &Settings::alwaysOnTop);
}

void PlayerFrame::OutputBesideSourceCommand() {
  settings_.outputMethod = OutputMethod::kBesideSource;
  window_.SetMenuCheck(menu::kOutputBesideSource, true);
  window_.SetMenuCheck(menu::kOutputUserFolder, false);
  StoreSetting(settings_, &Settings::outputMethod);
}

void PlayerFrame::OutputFolderCommand() {
  const std::string folder = window_.ChooseFolder();
  // Without a chosen folder the method, the path and the marks all stay as they were.
  if (folder.empty()) return;
  settings_.outputMethod = OutputMethod::kUserFolder;
  settings_.outputPath = folder;
  window_.SetMenuText(menu::kOutputUserFolder, PathShownInMenu(folder));
  window_.SetMenuCheck(menu::kOutputBesideSource, false);
  window_.SetMenuCheck(menu::kOutputUserFolder, true);
  // Method and path are stored together, since ApplySettingsToMenu falls back to the source's
  // folder when it finds no path.
  StoreSetting(settings_, &Settings::outputMethod);
  StoreSetting(settings_, &Settings::outputPath);
}

void PlayerFrame::RestoreWindowCommand() { window_.RestoreFromTray(); }

void PlayerFrame::LyricOffsetCommand(int id) {
  lyricDisplays_.ShiftLyricOffset(id == command::kLyricsEarlier ? 500 : -500);
}

// --- The commands on the menu's list row ---

// The entry of the menu's row, the row focused; nullptr when the menu was
// not opened over a row (*row -1) or the row has no entry.
const PlaylistEntry* PlayerFrame::FocusMenuRow(int* row) {
  *row = MenuRow();
  if (*row < 0) return nullptr;
  // The focus moves even to an empty row below the last entry. Then the row is valid while the
  // entry is null, which is why callers test both.
  state_.list.focusRow = *row;
  return playlist_.EntryAt(*row);
}

void PlayerFrame::PlayRowCommand() {
  int row = -1;
  const PlaylistEntry* entry = FocusMenuRow(&row);
  if (row < 0) return;
  SelectOnly(row);
  if (Count() > 0) {
    ShowPlayButton(true);
    if (entry != nullptr && !EntryConverting(row)) {
      // The row counts from 0 and the song number from 1, so row 22 becomes song 23.
      playlist_.currentSongNo = row + 1;
      StartSong();
    }
  }
  Invalidate(Area::kHover);
  Invalidate(Area::kList);
}

// "Save to wav" and the lyric file's removal, for the row's song.
void PlayerFrame::RowFileCommand(int id) {
  int row = -1;
  const PlaylistEntry* entry = FocusMenuRow(&row);
  if (row < 0) return;
  if (entry != nullptr && id == menu::kSaveAsWav) songFiles_.SaveToWav(entry->path);
  if (entry != nullptr && id == menu::kRemoveLyrics) lyricDisplays_.RemoveLyricFile(entry->path);
  Invalidate(Area::kList);
}

void PlayerFrame::EditRowTagsCommand() {
  int row = -1;
  const PlaylistEntry* entry = FocusMenuRow(&row);
  if (row < 0) return;
  SelectOnly(row);
  // An open editor moves to this row's song (saving the one it showed).
  if (entry != nullptr && !EntryConverting(row)) {
    if (songFiles_.TagEditorOpen())
      songFiles_.SwitchTagEditor(entry->path, row);
    else
      songFiles_.OpenTagEditor(entry->path, row);
  }
  Invalidate(Area::kHover);
  Invalidate(Area::kList);
}

// --- Dropped files and the end of a song ---

void PlayerFrame::HandleDroppedFiles(const std::vector<std::string>& paths) {
  // Taken before the files are added, because afterwards a list that was empty can no longer be
  // told from one that was not.
  const bool wasEmpty = Count() == 0;
  for (const std::string& path : ExpandFolders(paths)) {
    if (IsLyricFileName(path)) {
      // A lyric file belongs to the current song; without one it is ignored.
      const std::string* song = playlist_.PathOf(playlist_.currentSongNo);
      if (song != nullptr) lyricDisplays_.ImportLyricFile(path, *song);
    } else {
      AddIncomingFile(playlist_, settings_, path);
    }
  }
  const int count = Count();
  // Files dropped on an empty list make the last one current without starting it: four songs give
  // number 4. Otherwise the current song stays and the list scrolls to its last page.
  if (wasEmpty && count > 0)
    playlist_.currentSongNo = count;
  else
    state_.list.scrollTop = count > kListRows ? count - kListRows : 0;
  state_.frameActive = true;
  PresentAgain();
  Invalidate(Area::kList);
}

void PlayerFrame::HandleConversionEnded(const std::string& target, bool written) {
  // While no song is awaited playWhenConverted_ is empty, so an empty target has to be turned away
  // first or it would count as a match.
  if (target.empty() || target != playWhenConverted_) return;
  // The wait ends whether or not the file was written, so a failed conversion leaves nothing
  // behind that a later one could match.
  playWhenConverted_.clear();
  if (!written) return;
  // The song is looked up by its path, since rows may have moved or gone during the conversion.
  // The first match plays, and if the song has left the list nothing starts.
  for (int i = 0; i < Count(); ++i) {
    if (playlist_.EntryAt(i)->path != target) continue;
    playlist_.currentSongNo = i + 1;
    StartSong();
    FollowCurrent();
    Invalidate(Area::kList);
    return;
  }
}

void PlayerFrame::HandleEndOfSong() {
  // The song prepared for the hand-over, when there was one (a shuffle
  // draw is not made twice), else the play mode's rule. One that does not
  // start says why and is passed over after a moment (SongDidNotStart).
  const int prepared = TakePreparedSongNo();
  // A prepared number of 0 means that no song was prepared. The null tests below cover a number
  // that has no entry.
  playlist_.currentSongNo =
      prepared != 0 ? prepared : SongNoAfterEnd(playlist_, settings_.playMode);
  const PlaylistEntry* entry = playlist_.EntryAt(playlist_.currentSongNo - 1);
  if (entry != nullptr && EntryConverting(playlist_.currentSongNo - 1)) {
    WaitForConversion(*entry);
  } else if (entry != nullptr) {
    // Unlike StartSong, this does not stop the engine before Play, which leaves the hand-over from
    // the ended song uncut.
    BeginSong(false);
    FollowCurrent();
  }
  // Reached with the engine closed when there is no next song, when the next one is still being
  // converted or when it did not start. The button then returns to the play symbol and the old
  // lyric line goes.
  if (!engine_.IsOpen()) {
    ShowPlayButton(false);
    lyricDisplays_.ClearLyricLine();
  }
  PresentAgain();
  Invalidate(Area::kList);
  Invalidate(Area::kHover);
}

}  // namespace lumo
