/*
 * Lets the user pick a row from a list in a modal dialog and returns its index, or -1 without a
 * pick. RunWin32ResultDialog builds a template in memory and hands its DialogState to the dialog,
 * where Start makes the controls, fills the list and lays everything out. Clicks, buttons and a
 * timer that polls the cancel flag then end the dialog with a result. Installing stores the
 * player's window in an atomic and registers a handler, which reads it each time a dialog is asked
 * for.
 */
#include "platform/win32/result_dialog_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "platform/shown_text.h"
#include "platform/win32/wide_text.h"

namespace lumo {
namespace {

constexpr UINT kCancelTimer = 1;
// Room beside a header's text (the header's own margins).
constexpr int kHeaderMargin = 16;

std::wstring Shown(const std::string& utf8) { return WideOf(ShownText(utf8)); }

// An in-memory dialog template without controls (they are made when the
// dialog starts): popup with caption and close box, font "黑体" 11 points.
std::vector<WORD> DialogTemplate(const std::wstring& caption) {
  // The system reads the template as a fixed sequence of 16-bit words, so the order of the pushes
  // below must stay.
  std::vector<WORD> words;
  auto put32 = [&](DWORD value) {
    // Low word first, as a DWORD lies in memory on Windows.
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  auto putText = [&](const std::wstring& text) {
    words.insert(words.end(), text.begin(), text.end());
    words.push_back(0);
  };
  // DS_SETFONT makes the system expect the point size and face name after the caption; flag and
  // trailing fields belong together.
  put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  put32(0);            // extended style
  words.push_back(0);  // controls
  // Left, top, width and height in dialog units. Lay later replaces them with pixels that suit the
  // columns.
  for (int v : {0, 0, kResultDialogWidthDlu, kResultListTopDlu + kResultListHeightDlu + kResultButtonsHeightDlu}) {
    words.push_back(static_cast<WORD>(v));
  }
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  putText(caption);
  words.push_back(11);
  putText(L"黑体");
  return words;
}

// Lives on RunWin32ResultDialog's stack for the length of the modal call. The first three pointers
// are borrowed from its caller; `list` and `listFont` are filled in by Start.
struct DialogState {
  const std::string* songName;
  const std::vector<ResultDialogRow>* rows;
  const std::atomic<bool>* cancel;
  HWND beside;
  HWND list = nullptr;
  HFONT listFont = nullptr;
};

// Dialog units depend on the dialog's font, so the dialog itself has to convert them to pixels.
int Across(HWND dialog, int dlu) {
  RECT r{0, 0, dlu, 0};
  MapDialogRect(dialog, &r);
  return r.right;
}

// Kept apart from Across because vertical units have another scale than horizontal ones.
int Down(HWND dialog, int dlu) {
  RECT r{0, 0, 0, dlu};
  MapDialogRect(dialog, &r);
  return r.bottom;
}

// Makes the control with no size or place; Lay gives it both. For a child window the menu argument
// carries the control id, by which GetDlgItem finds it.
HWND Child(HWND dialog, const wchar_t* cls, const std::wstring& text, DWORD style, int id) {
  HWND child = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                               dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  // A control made by hand does not take over the dialog's font, so it is told.
  SendMessageW(child, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  return child;
}

// The dialog's face at 10 points: a face with the Chinese characters,
// which Verdana lacks where the system links no fallback to it.
HFONT ListFont() {
  HDC screen = GetDC(nullptr);
  // Negative asks for the height of the characters without the internal leading. At 96 dots per
  // inch, 10 * 96 / 72 rounds to 13, so -13. The caller owns the font.
  const int height = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"黑体");
}

// Fills the list; the width its columns take.
int FillList(HWND list, const std::vector<ResultDialogRow>& rows) {
  // The columns from kResultFirstSourceColumn on are left out when the source does not tell them.
  const int columns = ResultSourceTells(rows) ? kResultColumns : kResultFirstSourceColumn;
  for (int c = 0; c < columns; ++c) {
    std::wstring header = Shown(kResultHeaders[c]);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_SUBITEM;
    column.pszText = header.data();
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < columns; ++c) {
      std::wstring text = Shown(ResultCellText(rows[i], i, c));
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.iSubItem = c;
      item.pszText = text.data();
      // The first column's message creates the row and the others fill in its cells; only the
      // latter take the row number as wParam. Rows go in at their own index, so an item's position
      // in the list is its index in `rows`.
      SendMessageW(list, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, c == 0 ? 0 : i,
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  // Each column as wide as its header and its widest text.
  int total = 0;
  for (int c = 0; c < columns; ++c) {
    const std::wstring header = Shown(kResultHeaders[c]);
    // This fits the items' texts only, so the header is measured on its own.
    ListView_SetColumnWidth(list, c, LVSCW_AUTOSIZE);
    const int headerWidth = static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(header.c_str())));
    // With texts 60 wide and a header of 50, the header's 50 + 16 wins and the column becomes 66.
    const int width = std::max(ListView_GetColumnWidth(list, c), headerWidth + kHeaderMargin);
    ListView_SetColumnWidth(list, c, width);
    total += width;
  }
  return total;
}

// Right of the player's window when the dialog fits the work area there,
// else left of it, else below it; centred without a player window.
POINT PlaceBeside(HWND beside, SIZE size) {
  // The full screen stands in when the work area cannot be read.
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT p;
  if (beside == nullptr || !IsWindowVisible(beside) || !GetWindowRect(beside, &p)) {
    return {(area.left + area.right - size.cx) / 2, (area.top + area.bottom - size.cy) / 2};
  }
  // A dialog 400 high in a work area from 0 to 1040 has 640 as its lowest top, so a player at 800
  // gives 640. The max keeps the bounds of std::clamp in order when the dialog is taller than the
  // area.
  const LONG lowestTop = std::max(area.top, area.bottom - size.cy);
  const LONG y = std::clamp(p.top, area.top, lowestTop);
  if (p.right + kResultBesideGap + size.cx <= area.right) return {p.right + kResultBesideGap, y};
  if (p.left - kResultBesideGap - size.cx >= area.left) return {p.left - kResultBesideGap - size.cx, y};
  // The top is held at `lowestTop`, so the dialog may cover part of the player when there is no
  // room below either.
  return {std::clamp(p.left, area.left, std::max(area.left, area.right - size.cx)),
          std::min(p.bottom + kResultBesideGap, lowestTop)};
}

// Sizes the dialog to its list's columns and lays out its children.
void Lay(HWND dialog, HWND list, HWND label, int columnsWidth, HWND beside) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  // Room for a vertical scroll bar and the borders is added, so that these do not take space from
  // the columns.
  const int wanted =
      columnsWidth + GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXBORDER);
  const int width =
      std::clamp(wanted, Across(dialog, kResultDialogWidthDlu), std::max(screenWidth - 16, 1));
  const int listBottom = Down(dialog, kResultListTopDlu + kResultListHeightDlu);
  // First the client area, which the next call grows by caption and frame. Its left and top may
  // turn negative, hence the differences for the size.
  RECT frame{0, 0, width, listBottom + Down(dialog, kResultButtonsHeightDlu)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  const POINT at = PlaceBeside(beside, size);
  SetWindowPos(dialog, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER);
  MoveWindow(label, Across(dialog, 2), 0, width - Across(dialog, 4), Down(dialog, kResultListTopDlu),
             FALSE);
  MoveWindow(list, 0, Down(dialog, kResultListTopDlu), width, Down(dialog, kResultListHeightDlu), FALSE);
  const int buttonWidth = Across(dialog, kResultButtonWidthDlu);
  // Three quarters of the strip, centred in it: a strip of 40 gives a button of 30 with 5 above.
  const int buttonHeight = Down(dialog, kResultButtonsHeightDlu) * 3 / 4;
  const int buttonTop = listBottom + (Down(dialog, kResultButtonsHeightDlu) - buttonHeight) / 2;
  // The buttons are placed from the right edge leftwards, 取消 outermost.
  const int cancelLeft = width - Across(dialog, 4) - buttonWidth;
  MoveWindow(GetDlgItem(dialog, IDCANCEL), cancelLeft, buttonTop, buttonWidth, buttonHeight, FALSE);
  MoveWindow(GetDlgItem(dialog, IDOK), cancelLeft - Across(dialog, 4) - buttonWidth, buttonTop,
             buttonWidth, buttonHeight, FALSE);
}

void Start(HWND dialog, DialogState& state) {
  // Stored before any control exists, because controls can send messages to DialogProcedure while
  // they are being made.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
  SendMessageW(dialog, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1))));
  HWND label = Child(dialog, L"STATIC", Shown(*state.songName), SS_LEFT | SS_NOPREFIX, -1);
  state.list =
      Child(dialog, WC_LISTVIEWW, L"List1",
            WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kResultListId);
  Child(dialog, L"BUTTON", Shown("确定"), WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
  Child(dialog, L"BUTTON", Shown("取消"), WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  state.listFont = ListFont();
  // Must come before FillList, which measures the column widths in the list's current font.
  SendMessageW(state.list, WM_SETFONT, reinterpret_cast<WPARAM>(state.listFont), FALSE);
  ListView_SetTextBkColor(state.list, CLR_NONE);
  ListView_SetExtendedListViewStyle(state.list, LVS_EX_FULLROWSELECT);
  const int columnsWidth = FillList(state.list, *state.rows);
  // Enter right away takes the first hit.
  if (!state.rows->empty()) {
    // Both states are needed: IDOK looks for the selected row, a click for the focused one.
    ListView_SetItemState(state.list, 0, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
  }
  Lay(dialog, state.list, label, columnsWidth, state.beside);
  // Setting the flag sends no message to the dialog, so a timer has to look at it.
  if (state.cancel) SetTimer(dialog, kCancelTimer, kResultCancelPollMs, nullptr);
  SetFocus(state.list);
}

bool Notified(HWND dialog, const DialogState& state, const NMHDR& note) {
  if (note.hwndFrom != state.list) return false;
  // Gives -1 when no row has the focus.
  const int focused = ListView_GetNextItem(state.list, -1, LVNI_FOCUSED);
  if (note.code == NM_CLICK && focused >= 0) {
    // A click picks the row that has the keyboard focus.
    EndDialog(dialog, focused);
    return true;
  }
  if (note.code == NM_DBLCLK && focused < 0) {
    MessageBoxW(dialog, L"No Items in ListView", L"Error", MB_OK | MB_ICONINFORMATION);
    return true;
  }
  return false;
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until Start has stored it; messages such as WM_SETFONT arrive before WM_INITDIALOG, hence
  // the tests for null below.
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      Start(dialog, *reinterpret_cast<DialogState*>(lParam));
      // TRUE would let the system move the focus to the first control that takes it.
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && state) {
        // Enter picks the selected row (nothing without one).
        const int selected = ListView_GetNextItem(state->list, -1, LVNI_SELECTED);
        // Without a selection the dialog stays open.
        if (selected >= 0) EndDialog(dialog, selected);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {  // Escape, the close box, 取消
        EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      return state && Notified(dialog, *state, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_TIMER:
      if (wParam == kCancelTimer && state && state->cancel && state->cancel->load()) {
        EndDialog(dialog, -1);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// Atomic because the thread that asks for a dialog need not be the one that installs the player.
std::atomic<HWND> thePlayer{nullptr};

int ShowBesidePlayer(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                     const std::atomic<bool>* cancel) {
  return RunWin32ResultDialog(songName, rows, cancel, thePlayer.load());
}

}  // namespace

int RunWin32ResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                         const std::atomic<bool>* cancel, HWND beside) {
  // Start can create a list view only once its class is registered, so this comes before the
  // dialog; the static does it once per process.
  static const bool classesReady = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)classesReady;
  const std::string caption = songName.empty() ? "字幕列表" : "字幕列表 - " + songName;
  const std::vector<WORD> dialogTemplate = DialogTemplate(Shown(caption));
  DialogState state{&songName, &rows, cancel, beside};
  // Returns only after EndDialog or a failure, so the template and `state` may be locals.
  const INT_PTR chosen = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), nullptr,
      &DialogProcedure, reinterpret_cast<LPARAM>(&state));
  // Only now is the list gone that was using the font.
  if (state.listFont) DeleteObject(state.listFont);
  // Cancelling wins over a row picked between two looks of the timer.
  if (cancel && cancel->load()) return -1;
  // The range check also turns a failed dialog's -1, or any result with no rows, into "no pick".
  return chosen >= 0 && static_cast<size_t>(chosen) < rows.size() ? static_cast<int>(chosen) : -1;
}

void InstallWin32ResultDialog(HWND player) {
  // Set before the handler is registered, so that its first call already finds the player.
  // Uninstalling goes the other way round.
  thePlayer = player;
  SetResultDialogHandler(&ShowBesidePlayer);
}

void UninstallWin32ResultDialog() {
  SetResultDialogHandler(nullptr);
  thePlayer = nullptr;
}

}  // namespace lumo
