/*
 * Puts one icon in the notification area and turns its mouse messages into the two callbacks.
 * Adding and removing are guarded by one flag, so repeated calls do nothing and the destructor can
 * always remove. The window has to pass the icon's callback messages on to the handler.
 */
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cwchar>

#include "shell/win32/tray_icon_win32.h"

namespace lumo {

Win32TrayIcon::Win32TrayIcon(HWND window, std::function<void()> restore,
                             std::function<void(int x, int y)> openMenu)
    : window_(window), restore_(std::move(restore)), openMenu_(std::move(openMenu)) {}

Win32TrayIcon::~Win32TrayIcon() { Remove(); }

NOTIFYICONDATAW Win32TrayIcon::Data() const {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!data.hIcon) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  std::wcsncpy(data.szTip, L"Lumo", sizeof(data.szTip) / sizeof(data.szTip[0]) - 1);
  return data;
}

bool Win32TrayIcon::Add() {
  if (shown_) return true;
  NOTIFYICONDATAW data = Data();
  shown_ = Shell_NotifyIconW(NIM_ADD, &data) != 0;
  return shown_;
}

void Win32TrayIcon::Remove() {
  if (!shown_) return;
  // The system finds the icon by window and uID, so removal builds the same pair as Add.
  NOTIFYICONDATAW data = Data();
  Shell_NotifyIconW(NIM_DELETE, &data);
  shown_ = false;
}

void Win32TrayIcon::Handle(LPARAM lParam) {
  switch (LOWORD(lParam)) {
    // A double-click also brings button-up messages, so restore_ can run more than once and must
    // bear it.
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (restore_) restore_();
      break;
    case WM_RBUTTONUP: {
      POINT at;
      // The low word of lParam holds just the mouse message, so the menu's place is asked from the
      // cursor.
      GetCursorPos(&at);
      if (openMenu_) openMenu_(at.x, at.y);
      break;
    }
    default:
      break;
  }
}

}  // namespace lumo
