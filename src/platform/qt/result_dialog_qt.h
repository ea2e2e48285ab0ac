#pragma once
// The lyric search's result dialog on Qt: a list of hits with the columns
// 编号 (number), 歌手 (singer) and 歌曲 (song); a single click picks the
// focused row and closes the dialog, the close box closes it without a
// pick, Escape does nothing. It has no owner window and blocks no other
// window: the player's frames and controls go on while it is open.
#include <atomic>
#include <vector>

#include "platform/result_dialog.h"

namespace lumo {

// Shows the dialog on the calling thread, which must be the user-interface
// thread, and returns the row picked or -1. When `cancel` becomes true the
// dialog closes and -1 is returned.
int RunResultDialog(const std::vector<ResultDialogRow>& rows,
                    const std::atomic<bool>* cancel = nullptr);

// Makes ShowResultDialog (platform/result_dialog.h) show this dialog. Any
// thread may then call it: from another thread the dialog is shown on the
// user-interface thread while the calling thread waits for the answer.
// Call on the user-interface thread once the QApplication exists.
void InstallQtResultDialog();

}  // namespace lumo
