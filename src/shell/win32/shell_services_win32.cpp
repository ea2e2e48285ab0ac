// The Win32 window side of the frame's services.
#include <windows.h>
// after windows.h
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

#include "engine/playback_engine.h"
#include "engine/wav_export.h"
#include "lyrics/lyric_files.h"
#include "lyrics/lyric_search_worker.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/win32/wide_text.h"
#include "shell/frame/player_frame.h"
#include "shell/frame/shell_lyrics.h"
#include "shell/win32/main_window_win32.h"
#include "shell/win32/player_shell_win32.h"
#include "shell/win32/popup_menu_win32.h"
#include "platform/code_page.h"
#include "shell/win32/tooltip_win32.h"
#include "shell/win32/tray_icon_win32.h"
#include "shell/wiring/song_files.h"

namespace lumo {
namespace {

// wchar_t has 16 bits on Windows, so units are copied one by one and surrogate pairs stay whole.
std::wstring WideOf16(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Paths are held with "/", while the dialogs answer with backslashes.
std::u16string InnerOf(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return std::u16string(path.begin(), path.end());
}

// The open dialog's filters: the songs, the files the converter takes
// (the extensions the list knows), all files; each a label and its
// patterns, ended by zeros.
std::wstring OpenDialogFilters() {
  // Extensions abc and xyz give "*.abc,*.xyz" for the label and "*.abc;*.xyz" for the patterns, as
  // the dialog separates patterns by semicolons.
  std::wstring shown, patterns;
  for (const std::string& e : EncodedExtensions()) {
    const std::wstring pattern = L"*." + std::wstring(e.begin(), e.end());
    shown += (shown.empty() ? L"" : L",") + pattern;
    patterns += (patterns.empty() ? L"" : L";") + pattern;
  }
  std::wstring filters = L"Audio (*.m4a)";
  // Zeros are added as single characters, because appending a literal stops at its first zero. The
  // second zero that ends the whole list is the string's own terminator.
  filters += L'\0';
  filters += L"*.m4a";
  filters += L'\0';
  filters += L"Encoded (" + shown + L")";
  filters += L'\0';
  filters += patterns;
  filters += L'\0';
  filters += L"All Files (*.*)";
  filters += L'\0';
  filters += L"*.*";
  filters += L'\0';
  return filters;
}

// The folder chooser starts in the folder chosen last.
int CALLBACK StartInFolder(HWND dialog, UINT message, LPARAM, LPARAM folder) {
  // The dialog can take a selection only once it is initialised; TRUE says that the last argument
  // is a path string and not an item list.
  if (message == BFFM_INITIALIZED && folder != 0)
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
  return 0;
}

// The paths of a multiple-selection answer: the folder, then the names, each
// ended by a zero; a single choice is the whole path alone.
std::vector<std::u16string> ChosenPaths(const wchar_t* buffer) {
  // The buffer must end in two zeros, since the unit after the first string is read in either
  // case. "C:\Music", "a.m4a", "b.m4a" become "C:/Music/a.m4a" and "C:/Music/b.m4a";
  // "C:\Music\a.m4a" alone comes back as one path.
  std::vector<std::u16string> paths;
  const std::wstring first = buffer;
  const wchar_t* name = buffer + first.size() + 1;
  if (*name == 0) {
    if (!first.empty()) paths.push_back(InnerOf(first));
    return paths;
  }
  for (; *name != 0; name += std::wcslen(name) + 1) paths.push_back(InnerOf(first + L"\\" + name));
  return paths;
}

}  // namespace

// --- ShellWindow ---

void Win32PlayerShell::PresentFrame() {
  if (window_) window_->Present();
}

void Win32PlayerShell::SetTopmost(bool on) {
  if (window_) window_->SetTopmost(on);
}

void Win32PlayerShell::SetMenuCheck(int commandId, bool checked) {
  if (menu_) menu_->SetChecked(commandId, checked);
}

void Win32PlayerShell::SetMenuText(int commandId, const std::u16string& text) {
  if (menu_) menu_->SetText(commandId, text);
}

std::string Win32PlayerShell::ChooseFolder() {
  BROWSEINFOW info = {};
  info.hwndOwner = hwnd();
  info.lpszTitle = L"Select mp4 folder";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  // The callback gets a bare pointer into this string, so it must live until the dialog has
  // closed.
  std::wstring start = WideOf16(lastFolder_);
  if (!start.empty()) {
    info.lpfn = &StartInFolder;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  }
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return {};
  // SHGetPathFromIDListW takes no size and expects room for MAX_PATH characters.
  wchar_t path[MAX_PATH] = {};
  const bool ok = SHGetPathFromIDListW(chosen, path) != 0;
  // The caller owns the item list; it is freed before the result is tested, so both ways out
  // release it.
  CoTaskMemFree(chosen);
  if (!ok) return {};
  lastFolder_ = InnerOf(path);
  return Utf16ToUtf8(lastFolder_);
}

std::vector<std::string> Win32PlayerShell::ChooseFilesToOpen() {
  // The dialog reads this buffer as the preset file name, so it must start with a zero. It also
  // has to hold the folder and all chosen names; a selection that doesn't fit makes the call fail,
  // and the result is empty as for a cancel.
  std::vector<wchar_t> buffer(65536, L'\0');
  // Named locals, because the dialog structure keeps only pointers to their characters.
  const std::wstring filters = OpenDialogFilters();
  const std::wstring folder = WideOf16(lastOpenFolder_);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd();
  dialog.lpstrFilter = filters.c_str();
  dialog.lpstrDefExt = L"m4a";
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrTitle = L"Insert/Delete";
  // With multiple selection, OFN_EXPLORER makes the names come separated by zeros, the form
  // ChosenPaths reads.
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&dialog)) return {};
  std::vector<std::u16string> files = ChosenPaths(buffer.data());
  // The next dialog opens in the folder of a single choice.
  if (files.size() == 1) lastOpenFolder_ = files.front().substr(0, files.front().rfind(u'/'));
  std::vector<std::string> paths;
  for (const std::u16string& file : files) paths.push_back(Utf16ToUtf8(file));
  return paths;
}

// The frame is in the middle of its work: the window changes once it is
// done, as the system's own minimise and restore would.
void Win32PlayerShell::MinimizeToTray() {
  Post([this] { HideToTray(); });
}

void Win32PlayerShell::RestoreFromTray() {
  Post([this] { BackFromTray(); });
}

// The system's move loop would run inside the frame: it starts once the
// frame is done.
void Win32PlayerShell::StartWindowDrag(int, int) { dragPending_ = true; }

void Win32PlayerShell::SetCursor(CursorShape shape) {
  if (window_) window_->SetCursorShape(shape);
}

// Win32 rectangles leave out their right and bottom edges: an area from 10 to 19 is passed as 10
// to 20, ten pixels wide.
void Win32PlayerShell::SetTooltip(const std::u16string& text, const LayoutRect& area) {
  // The frame's areas hold their last row and column.
  if (tooltip_) tooltip_->Set(text, {area.left, area.top, area.right + 1, area.bottom + 1});
}

// Only marks the end and takes the program out of sight; the window and the other objects still
// exist afterwards, so a call from inside the frame doesn't destroy what is running.
void Win32PlayerShell::Quit() {
  quitRequested_ = true;
  schedule_.Stop();
  if (window_) ShowWindow(hwnd(), SW_HIDE);
  if (tray_) tray_->Remove();
}

// --- LyricDisplays ---

void Win32PlayerShell::ToggleLyricMode(bool on) {
  // The shared function is given no target state, so it is called only when the mode differs from
  // `on`; asking for the current mode twice changes nothing. The lumo:: is needed because the
  // member of the same name hides it.
  if ((lyrics_.lyricMode == 1) != on) lumo::ToggleLyricMode(lyrics_);
  // Turning the mode on with no lines loaded only requests a load through this flag.
  if (lyrics_.lyricMode == 1 && lyrics_.timeline.empty()) lyrics_.reloadLyrics = 1;
}

void Win32PlayerShell::LoadLyrics(const std::string& songPath, std::string* lyricFile) {
  SetCurrentLyricSong(songPath);
  lyrics_.timeline.Load(songPath, lyricFile, lyrics_.lyricMode, settings_.lyricsDir);
}

void Win32PlayerShell::LyricStep(int64_t positionCs) {
  RunShellLyricStep(lyrics_, settings_, playlist_, positionCs, lastLyricStep_);
}

bool Win32PlayerShell::LyricsAnimating() const {
  return engine_ && LyricDisplaysAnimating(lyrics_, *engine_);
}

bool Win32PlayerShell::LyricLineTime(int row, int32_t* timeCs) const {
  return lyrics_.timeline.LineTimeAt(row - 2, timeCs);
}

int64_t Win32PlayerShell::NextLyricMomentCs() const {
  // With the mode off the answer lies later than any position, so no moment comes due.
  return lyrics_.lyricMode == 1 ? lyrics_.timeline.NextMoment(settings_.lyricLead) : INT64_MAX;
}

void Win32PlayerShell::ClearLyricLine() {
  // An already empty line needs no redraw.
  if (lyrics_.windowText.empty()) return;
  lyrics_.windowText.clear();
  DrawLyricWindow(lyrics_);
}

void Win32PlayerShell::ImportLyricFile(const std::string& lrcPath, const std::string& songPath) {
  lumo::ImportLyricFile(lyrics_, settings_.lyricsDir, lrcPath, songPath);
}

void Win32PlayerShell::RemoveLyricFile(const std::string& songPath) {
  lumo::RemoveLyricFile(settings_.lyricsDir, songPath);
}

void Win32PlayerShell::ShowPitchMessage() {
  lumo::ShowPitchMessage(lyrics_, effects_.pitchSemitones.load());
}

void Win32PlayerShell::ShowTempoMessage() {
  lumo::ShowTempoMessage(lyrics_, effects_.tempoChange.load());
}

void Win32PlayerShell::ShiftLyricOffset(int deltaMs) { lumo::ShiftLyricOffset(lyrics_, deltaMs); }

// --- SongFileTools ---

void Win32PlayerShell::OpenTagEditor(const std::string& songPath, int index) {
  tagEditor_.Open(songPath, index);
}
// A negative index stands for no open editor.
bool Win32PlayerShell::TagEditorOpen() const { return tagEditor_.editingIndex() >= 0; }
void Win32PlayerShell::SwitchTagEditor(const std::string& songPath, int index) {
  tagEditor_.Switch(songPath, index);
}

void Win32PlayerShell::SaveToWav(const std::string& songPath) {
  // The callback keeps `this`, so the shell must outlive the export, and its own copy of the path,
  // as the caller's reference may be gone by then. The message box goes through Post so that it
  // opens on the user-interface thread, whichever thread reports.
  StartWavExport(
      effects_, songPath, [this, songPath](const WavExportReport& report) {
        const std::u16string text = WavExportNotice(report, songPath);
        if (text.empty()) return;  // the program is ending
        Post([this, text] {
          MessageBoxW(hwnd(), WideOf16(text).c_str(), L"Lumo", MB_OK | MB_ICONINFORMATION);
        });
      });
}

}  // namespace lumo
