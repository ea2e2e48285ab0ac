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
