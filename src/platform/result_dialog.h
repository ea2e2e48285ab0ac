#pragma once
// The lyric search's result dialog for code below the window shell: a list
// of hits (number, singer, song; album, length and whether the lyrics are
// time-stamped when the source tells them) for one song, from which the
// user picks one with a click or Enter. The shell installs the window
// system's dialog at start-up; until then (and in tools and tests) nothing
// is shown and nothing is picked.
#include <atomic>
#include <string>
#include <vector>

namespace lumo {

struct ResultDialogRow {
  std::string artist;  // UTF-8
  std::string title;   // UTF-8
  std::string album;   // UTF-8; "" when unknown
  int durationSeconds = -1;  // -1: unknown
  int synced = -1;           // 1 time-stamped, 0 plain lyrics, -1 unknown
};

// The answer of a dialog taken down without the user's answer: the
// program is quitting (its event loops end under the dialog).
inline constexpr int kResultDialogAbandoned = -2;

// What both systems' dialogs show: the template in dialog units (its
// narrowest width, the list's place, the row of buttons under it), the
// gap to the player's window beside it, how often a cancel is looked for,
// and the columns; the album, length and synced columns (from
// kResultFirstSourceColumn on) only when the source tells them.
inline constexpr int kResultDialogWidthDlu = 452;
inline constexpr int kResultListTopDlu = 10, kResultListHeightDlu = 116;
inline constexpr int kResultButtonsHeightDlu = 20, kResultButtonWidthDlu = 50;
inline constexpr int kResultBesideGap = 8;
inline constexpr int kResultCancelPollMs = 50;
inline constexpr int kResultColumns = 6;
inline constexpr int kResultFirstSourceColumn = 3;
inline constexpr const char* kResultHeaders[kResultColumns] = {"编号", "歌手", "歌曲",
                                                               "专辑", "时长", "同步"};
// The text (UTF-8) of row `index`'s `column`: its number from 1, artist,
// title, album, length as m:ss, synced as 是 / 否 ("" when unknown).
std::string ResultCellText(const ResultDialogRow& row, size_t index, int column);
// True when a row tells the album, the length or whether it is synced.
bool ResultSourceTells(const std::vector<ResultDialogRow>& rows);

// Shows the rows (also when there are none) for the song named `songName`
// (UTF-8) and returns when the dialog is closed: the index of the row
// picked, -1 when the user closed it without a pick (the close box or
// Escape), or kResultDialogAbandoned. May be called from any thread
// and blocks that thread; when `cancel` becomes true the dialog is closed
// and -1 returned.
int ShowResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                     const std::atomic<bool>* cancel = nullptr);

using ResultDialogHandler = int (*)(const std::string& songName,
                                    const std::vector<ResultDialogRow>& rows,
                                    const std::atomic<bool>* cancel);
// Replaces the handler; nullptr restores the default (picks nothing).
// Returns the previous handler (nullptr when it was the default).
ResultDialogHandler SetResultDialogHandler(ResultDialogHandler handler);

}  // namespace lumo
