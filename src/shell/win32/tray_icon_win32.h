#pragma once
// The player's notification-area icon: shown while the window is in the
// tray; a left click (or double-click) brings the window back, a right
// click opens the popup menu. The icon's messages come to the main window
// as kTrayMessage.
//
// User-interface thread only.
#include <windows.h>

#include <functional>

namespace lumo {

constexpr UINT kTrayMessage = WM_APP + 10;

class Win32TrayIcon {
 public:
  // `restore` and `openMenu` (at a screen point) answer the icon's clicks.
  Win32TrayIcon(HWND window, std::function<void()> restore,
                std::function<void(int x, int y)> openMenu);
  ~Win32TrayIcon();
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  // False when the system has no notification area.
  bool Add();
  void Remove();
  bool Shown() const { return shown_; }
  // The icon's callback message (lParam: the mouse message).
  void Handle(LPARAM lParam);

 private:
  NOTIFYICONDATAW Data() const;

  HWND window_;
  std::function<void()> restore_;
  std::function<void(int, int)> openMenu_;
  bool shown_ = false;
};

}  // namespace lumo
