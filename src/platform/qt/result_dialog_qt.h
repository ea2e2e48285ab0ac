#pragma once
// The lyric search's result dialog on Qt: the song it is for in its
// caption and above the list, and a list of hits with the columns 编号
// (number), 歌手 (singer), 歌曲 (song) and, when the source tells them,
// 专辑 (album), 时长 (length) and 同步 (time-stamped or not). A single
// click picks the focused row, Enter the selected one (the first row
// starts selected); the close box and Escape close it without a pick. It
// has no owner window and blocks no other window: the player's frames and
// controls go on while it is open.
#include <atomic>
#include <vector>

#include "platform/result_dialog.h"

namespace lumo {

// Shows the dialog on the calling thread, which must be the user-interface
// thread, and returns the row picked or -1. When `cancel` becomes true the
// dialog closes and -1 is returned.
int RunResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                    const std::atomic<bool>* cancel = nullptr);

// Makes ShowResultDialog (platform/result_dialog.h) show this dialog. Any
// thread may then call it: from another thread the dialog is shown on the
// user-interface thread while the calling thread waits for the answer.
// Call on the user-interface thread once the QApplication exists.
void InstallQtResultDialog();

}  // namespace lumo
