// The Win32 result dialog on a display (skipped without one): the rows
// with their numbers and texts, UTF-16 outside any ANSI code page, the
// source's columns only when it tells them; a click on a row picks it,
// Enter the selected one, Escape none; a cancel closes it.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/win32/result_dialog_win32.h"

namespace lumo {
namespace {

// This process's visible dialog window, or null.
HWND OurDialog() {
  // The callback has no captures, so it can serve as a plain function pointer; the window it finds
  // comes back through the LPARAM, which carries the address of this variable.
  HWND found = nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM out) -> BOOL {
        wchar_t cls[16] = {};
        DWORD process = 0;
        // Other programs on the desktop may have dialogs of the same class open, so the process id
        // must match too.
        GetWindowThreadProcessId(hwnd, &process);
        GetClassNameW(hwnd, cls, 16);
        if (process != GetCurrentProcessId() || wcscmp(cls, L"#32770") != 0 ||
            !IsWindowVisible(hwnd)) {
          return TRUE;
        }
        *reinterpret_cast<HWND*>(out) = hwnd;
        // FALSE ends the enumeration at the first match; TRUE above goes on to the next window.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits (at most 20 s) for the dialog.
HWND WaitForDialog() {
  // 400 tries, 50 ms apart, make the 20 s; a dialog that is already up returns without any sleep.
  for (int i = 0; i < 400; ++i) {
    if (HWND found = OurDialog()) return found;
    Sleep(50);
  }
  return nullptr;
}

// Text of one cell as UTF-8, cut at 255 UTF-16 units. The list belongs to another thread, so
// SendMessageW waits until that thread has filled the buffer; the pointer is valid there because
// both threads share this process.
std::string Cell(HWND list, int row, int column) {
  wchar_t text[256] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  const auto n = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Utf16ToUtf8(std::u16string(text, text + n));
}

int Columns(HWND list) {
  return static_cast<int>(SendMessageW(ListView_GetHeader(list), HDM_GETITEMCOUNT, 0, 0));
}

// Tries to create a tiny window that is not shown; failure counts as having no display, and the
// tests then skip.
bool HaveDisplay() {
  HWND probe =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

struct Answer {
  const char* name;
  // What is done to the open dialog.
  void (*act)(HWND dialog, HWND list);
  // The index into the rows that the dialog must return, or -1 for none.
  int picked;
};

void ClickSecondRow(HWND, HWND list) {
  RECT r = {};
  // LVM_GETITEMRECT reads the wanted part of the item from `left` before it overwrites the
  // rectangle.
  r.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Posted, not sent: the button-up is queued behind the button-down without waiting for the first
  // to be handled.
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}
// The command the dialog manager makes of the key is posted directly, so the test does not depend
// on keyboard focus.
void Enter(HWND dialog, HWND) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); }
void Escape(HWND dialog, HWND) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }
void CloseBox(HWND dialog, HWND) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

void PrintTo(const Answer& a, std::ostream* out) { *out << a.name; }
class ResultDialogWin32 : public testing::TestWithParam<Answer> {};

// The albums are empty, so the dialog is expected to leave that column out. The clef in the second
// title lies outside the BMP and takes a surrogate pair in UTF-16.
const std::vector<ResultDialogRow> kRows = {
    {.artist = "周杰伦", .title = "晴天", .album = ""},
    {.artist = "Someone", .title = "晴天 (live) 𝄞", .album = ""},
    {.artist = "이소라", .title = "바람이 분다", .album = ""},
};

TEST_P(ResultDialogWin32, ShowsTheRowsAndAnswers) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  // The call returns only once the dialog has closed, so it runs on its own thread while this one
  // drives the window.
  std::future<int> picked = std::async(
      std::launch::async, [] { return RunWin32ResultDialog("晴天", kRows, nullptr, nullptr); });
  HWND dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, kResultListId);
  ASSERT_NE(list, nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(dialog, caption, 64);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(caption, caption + wcslen(caption))), "字幕列表 - 晴天");
  // Fatal on a mismatch, because the cells read below need all three rows.
  ASSERT_EQ(ListView_GetItemCount(list), 3);
  EXPECT_EQ(Columns(list), 3);  // no album, length or synced told
  EXPECT_EQ(Cell(list, 0, 0), "1");
  EXPECT_EQ(Cell(list, 2, 0), "3");
  EXPECT_EQ(Cell(list, 1, 2), "晴天 (live) 𝄞");
  EXPECT_EQ(Cell(list, 2, 1), "이소라");
  // The first row starts selected: Enter right away takes it.
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 0);
  GetParam().act(dialog, list);
  // A bounded wait comes first, since get() alone would block for as long as the dialog stayed
  // open.
  ASSERT_EQ(picked.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(picked.get(), GetParam().picked);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResultDialogWin32,
                         testing::Values(Answer{"Click", &ClickSecondRow, 1},
                                         Answer{"Enter", &Enter, 0}, Answer{"Escape", &Escape, -1},
                                         Answer{"CloseBox", &CloseBox, -1}),
                         [](const testing::TestParamInfo<Answer>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST(ResultDialogWin32Source, ColumnsOfTheSourceAndACancel) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  // Atomic because this thread sets it while the dialog's thread reads it.
  std::atomic<bool> cancel{false};
  const std::vector<ResultDialogRow> rows = {
      {.artist = "A", .title = "B", .album = "C", .durationSeconds = 125, .synced = 1}};
  // The lambda refers to `rows` and `cancel`; both are declared before the future, whose
  // destructor waits for the thread, so they outlive its use of them.
  std::future<int> picked = std::async(
      std::launch::async, [&] { return RunWin32ResultDialog("", rows, &cancel, nullptr); });
  HWND dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, kResultListId);
  EXPECT_EQ(Columns(list), 6);
  EXPECT_EQ(Cell(list, 0, 3), "C");
  // 125 s is 2 * 60 + 5.
  EXPECT_EQ(Cell(list, 0, 4), "2:05");
  EXPECT_EQ(Cell(list, 0, 5), "是");
  cancel = true;
  ASSERT_EQ(picked.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(picked.get(), -1);
  EXPECT_EQ(OurDialog(), nullptr);
}

}  // namespace
}  // namespace lumo
