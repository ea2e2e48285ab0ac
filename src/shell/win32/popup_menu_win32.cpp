/*
 * Builds the popup menu from the shared item table and keeps each item's own text beside the Win32
 * menu. Items are appended with empty strings, and Show then writes the visible text, converted by
 * ShownText, so a text can be replaced or converted again without losing the original. Track takes
 * the row commands out or puts them in just before the menu opens and restores them afterwards;
 * their stored texts stay in the list throughout.
 */
#include "shell/win32/popup_menu_win32.h"

#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "shell/frame/menu_items.h"

namespace lumo {
namespace {

// The position in its parent of the item that opens `submenu`, -1 when
// there is none.
int PositionOf(HMENU parent, HMENU submenu) {
  // On a bad handle the count is -1, so the loop is skipped and the answer is -1.
  for (int i = 0; i < GetMenuItemCount(parent); ++i) {
    if (GetSubMenu(parent, i) == submenu) return i;
  }
  return -1;
}

bool IsRowCommand(int id) {
  for (int row : menu::kRowCommands) {
    if (row == id) return true;
  }
  return false;
}

}  // namespace

Win32PopupMenu::Win32PopupMenu() {
  menu_ = CreatePopupMenu();
  HMENU current = menu_;
  for (const menu::MenuItem& item : menu::kMenuItems) {
    if (item.id == menu::kSubmenu) {
      current = CreatePopupMenu();
      AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current), L"");
      titles_.push_back({menu_, 0, current, Utf8ToUtf16(item.text)});
    } else if (item.id == menu::kSubmenuEnd) {
      current = menu_;
    } else if (item.id == menu::kSeparator) {
      AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
    } else {
      // Only the settings carry a mark; the commands show none.
      const UINT checked = item.mark == 1 ? MF_CHECKED : MF_UNCHECKED;
      AppendMenuW(current, MF_STRING | checked, static_cast<UINT_PTR>(item.id), L"");
      titles_.push_back({current, static_cast<UINT>(item.id), nullptr, Utf8ToUtf16(item.text)});
    }
  }
  Retitle();
}

Win32PopupMenu::~Win32PopupMenu() {
  if (menu_) DestroyMenu(menu_);  // its submenus go with it
}

void Win32PopupMenu::SetChecked(int id, bool checked) {
  // By command, the search goes down into the submenus, so the top menu's handle reaches each id.
  CheckMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32PopupMenu::IsChecked(int id) const {
  const UINT state = GetMenuState(menu_, static_cast<UINT>(id), MF_BYCOMMAND);
  // An absent item gives -1, whose bits are all set; without the first test it would count as
  // checked.
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

Win32PopupMenu::Title* Win32PopupMenu::TitleOf(int id) {
  for (Title& title : titles_) {
    // Submenu titles carry item 0 and are passed over, so an id can't match one of them.
    if (!title.submenu && title.item == static_cast<UINT>(id)) return &title;
  }
  return nullptr;
}

void Win32PopupMenu::Show(const Title& title) {
  UINT item = title.item;
  if (title.submenu) {
    const int position = PositionOf(title.parent, title.submenu);
    if (position < 0) return;
    item = static_cast<UINT>(position);
  }
  const std::u16string shown = ShownText(std::u16string_view(title.text));
  std::wstring wide(shown.begin(), shown.end());
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;  // the mark stays as it is
  info.dwTypeData = wide.data();
  SetMenuItemInfoW(title.parent, item, title.submenu ? TRUE : FALSE, &info);
}

void Win32PopupMenu::SetText(int id, const std::u16string& text) {
  Title* title = TitleOf(id);
  if (title == nullptr) return;
  // Stored before showing: a row command that is out of the menu gets this text when it is put
  // back.
  title->text = text;
  Show(*title);
}

std::u16string Win32PopupMenu::Text(int id) const {
  for (const Title& title : titles_) {
    if (!title.submenu && title.item == static_cast<UINT>(id)) return title.text;
  }
  return {};
}

void Win32PopupMenu::Retitle() {
  for (const Title& title : titles_) Show(title);
}

// The row commands are commands of the menu's top level without marks:
// put back at their places in the list, with their texts.
void Win32PopupMenu::ShowRowCommands(bool shown) {
  // A second insertion without this test would show the row commands twice.
  if (shown == rowCommandsShown_) return;
  rowCommandsShown_ = shown;
  if (!shown) {
    for (int id : menu::kRowCommands) DeleteMenu(menu_, static_cast<UINT>(id), MF_BYCOMMAND);
    return;
  }
  // Counts top-level places: a submenu takes one, its contents and end mark none. For A, submenu,
  // X, end, R the count is 0 at A, 1 at the submenu and 2 at R, where R goes in. Going front to
  // back keeps each place right, as everything before it is already there.
  UINT position = 0;
  bool inSubmenu = false;
  for (const menu::MenuItem& item : menu::kMenuItems) {
    if (item.id == menu::kSubmenuEnd) {
      inSubmenu = false;
      continue;
    }
    if (inSubmenu) continue;
    if (IsRowCommand(item.id)) {
      InsertMenuW(menu_, position, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(item.id), L"");
      if (const Title* title = TitleOf(item.id)) Show(*title);
    }
    inSubmenu = item.id == menu::kSubmenu;
    ++position;
  }
}

int Win32PopupMenu::Track(HWND owner, int x, int y, bool listCommands) {
  ShowRowCommands(listCommands);
  // The owner must be in front, or the menu does not close when the user
  // clicks elsewhere.
  SetForegroundWindow(owner);
  const BOOL id = TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0,
                                 owner, nullptr);
  // An empty message makes the owner's thread switch tasks, so that the menu closes properly the
  // next time it is opened.
  PostMessageW(owner, WM_NULL, 0, 0);
  ShowRowCommands(true);
  return static_cast<int>(id);
}

}  // namespace lumo
