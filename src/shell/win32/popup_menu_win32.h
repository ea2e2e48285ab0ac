#pragma once
// The player's popup menu as a Win32 menu: the items, marks and command
// ids of the Linux window's menu, texts in UTF-16. TrackPopupMenu returns
// the chosen id, which the shell hands to the frame.
//
// User-interface thread only.
#include <windows.h>

#include <string>

namespace lumo {

class Win32PopupMenu {
 public:
  Win32PopupMenu();
  ~Win32PopupMenu();
  Win32PopupMenu(const Win32PopupMenu&) = delete;
  Win32PopupMenu& operator=(const Win32PopupMenu&) = delete;

  void SetChecked(int id, bool checked);
  bool IsChecked(int id) const;
  void SetText(int id, const std::u16string& text);
  std::u16string Text(int id) const;
  // Opens the menu at screen point (x, y) for `owner`; the chosen command
  // id, 0 when the menu was closed without a choice.
  int Track(HWND owner, int x, int y);
  HMENU handle() const { return menu_; }

 private:
  HMENU menu_ = nullptr;
};

}  // namespace lumo
