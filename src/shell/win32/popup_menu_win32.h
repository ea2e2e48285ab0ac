#pragma once
// The player's popup menu as a Win32 menu: built from the same list of
// items, marks and command ids as the Linux window's menu
// (shell/frame/menu_items.h), texts in UTF-16 and shown in the text mode's
// script. TrackPopupMenu returns the chosen id, which the shell hands to
// the frame.
//
// User-interface thread only.
#include <windows.h>

#include <string>
#include <vector>

namespace lumo {

class Win32PopupMenu {
 public:
  Win32PopupMenu();
  ~Win32PopupMenu();
  Win32PopupMenu(const Win32PopupMenu&) = delete;
  Win32PopupMenu& operator=(const Win32PopupMenu&) = delete;

  void SetChecked(int id, bool checked);
  bool IsChecked(int id) const;
  // Replaces the item's own text (shown in the text mode's script).
  void SetText(int id, const std::u16string& text);
  // The item's own text, as set.
  std::u16string Text(int id) const;
  // Shows every item's text again in the text mode's script, after the
  // mode changed.
  void Retitle();
  // Opens the menu at screen point (x, y) for `owner`; the chosen command
  // id, 0 when the menu was closed without a choice. Without
  // `listCommands` (the menu of the tray icon, with no list in view) the
  // commands on the list's rows are left out.
  int Track(HWND owner, int x, int y, bool listCommands = true);
  // Takes the row commands out of the menu or puts them back in their
  // places; Track does so for the tray's menu.
  void ShowRowCommands(bool shown);
  HMENU handle() const { return menu_; }

 private:
  // An item's place and own text: a command by its id, a submenu's title
  // by its submenu (found in the menu when shown, as row commands come and
  // go before it).
  struct Title {
    HMENU parent;
    UINT item;      // a command's id
    HMENU submenu;  // a submenu's; null for a command
    std::u16string text;
  };
  Title* TitleOf(int id);
  void Show(const Title& title);

  HMENU menu_ = nullptr;
  std::vector<Title> titles_;
  bool rowCommandsShown_ = true;
};

}  // namespace lumo
