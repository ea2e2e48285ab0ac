#pragma once
// The lyric search's result dialog on Win32: "字幕列表" with the song it is
// for in its caption and above the list, a list view (id 113) of the hits
// with the columns 编号 (number), 歌手 (singer), 歌曲 (song) and, when the
// source tells them, 专辑 (album), 时长 (length) and 同步 (time-stamped or
// not), and the buttons 确定 and 取消. A single click picks the focused row,
// Enter the selected one (the first row starts selected); the close box and
// Escape close it without a pick; a double click with no row focused says
// "No Items in ListView". All texts are UTF-16.
//
// The dialog runs modally on the thread that asks for it (the lyric
// search's), with no owner: the player's window goes on meanwhile. It is
// placed beside the player's window when one is given.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/result_dialog.h"

namespace lumo {

// The list view's control id.
constexpr int kResultListId = 113;

// Shows the dialog on the calling thread and returns the row picked or -1;
// when `cancel` becomes true the dialog closes and -1 is returned.
int RunWin32ResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                         const std::atomic<bool>* cancel, HWND beside);

// Makes ShowResultDialog (platform/result_dialog.h) show this dialog,
// beside `player` (null: centred on the screen); null restores the
// default (no dialog).
void InstallWin32ResultDialog(HWND player);
void UninstallWin32ResultDialog();

}  // namespace lumo
