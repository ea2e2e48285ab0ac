#include "shell/win32/popup_menu_win32.h"

#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "shell/frame/menu_items.h"

namespace lumo {

Win32PopupMenu::Win32PopupMenu() {
  menu_ = CreatePopupMenu();
  HMENU current = menu_;
  for (const menu::MenuItem& item : menu::kMenuItems) {
    if (item.id == menu::kSubmenu) {
      current = CreatePopupMenu();
      const UINT position = static_cast<UINT>(GetMenuItemCount(menu_));
      AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current), L"");
      titles_.push_back({menu_, position, true, Utf8ToUtf16(item.text)});
    } else if (item.id == menu::kSubmenuEnd) {
      current = menu_;
    } else if (item.id == menu::kSeparator) {
      AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
    } else {
      // Only the settings carry a mark; the commands show none.
      const UINT checked = item.mark == 1 ? MF_CHECKED : MF_UNCHECKED;
      AppendMenuW(current, MF_STRING | checked, static_cast<UINT_PTR>(item.id), L"");
      titles_.push_back({current, static_cast<UINT>(item.id), false, Utf8ToUtf16(item.text)});
    }
  }
  Retitle();
}

Win32PopupMenu::~Win32PopupMenu() {
  if (menu_) DestroyMenu(menu_);  // its submenus go with it
}

void Win32PopupMenu::SetChecked(int id, bool checked) {
  CheckMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32PopupMenu::IsChecked(int id) const {
  const UINT state = GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

Win32PopupMenu::Title* Win32PopupMenu::TitleOf(int id) {
  for (Title& title : titles_) {
    if (!title.byPosition && title.item == static_cast<UINT>(id)) return &title;
  }
  return nullptr;
}

void Win32PopupMenu::Show(const Title& title) {
  const std::u16string shown = ShownText(std::u16string_view(title.text));
  std::wstring wide(shown.begin(), shown.end());
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;  // the mark stays as it is
  info.dwTypeData = wide.data();
  SetMenuItemInfoW(title.parent, title.item, title.byPosition ? TRUE : FALSE, &info);
}

void Win32PopupMenu::SetText(int id, const std::u16string& text) {
  Title* title = TitleOf(id);
  if (title == nullptr) return;
  title->text = text;
  Show(*title);
}

std::u16string Win32PopupMenu::Text(int id) const {
  for (const Title& title : titles_) {
    if (!title.byPosition && title.item == static_cast<UINT>(id)) return title.text;
  }
  return {};
}

void Win32PopupMenu::Retitle() {
  for (const Title& title : titles_) Show(title);
}

int Win32PopupMenu::Track(HWND owner, int x, int y) {
  // The owner must be in front, or the menu does not close when the user
  // clicks elsewhere.
  SetForegroundWindow(owner);
  const BOOL id = TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0,
                                 owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  return static_cast<int>(id);
}

}  // namespace lumo
