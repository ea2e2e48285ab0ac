#include "shell/win32/popup_menu_win32.h"

#include "platform/win32/wide_text.h"
#include "shell/frame/menu_ids.h"

namespace lumo {
namespace {

// One item: a command (id, text, mark: 1 checked, 0 unchecked, -1 a
// command without a mark), the start of a submenu (id 0, its title) or
// its end (id -1), or a separator (id -2).
struct MenuItem {
  int id;
  const char* text;
  int mark;
};
constexpr int kSubmenu = 0, kEnd = -1, kSeparator = -2, kCommand = -1;

constexpr MenuItem kItems[] = {
    {menu::kAlwaysOnTop, "窗口置顶", 1},
    {menu::kPlay, "播放", kCommand},
    {menu::kDelete, "删除", kCommand},
    {kSubmenu, "输出位置", 0},
    {menu::kOutputBesideSource, "同源文件", 1},
    {menu::kOutputUserFolder, "用户自定义", 0},
    {kEnd, nullptr, 0},
    {kSubmenu, "静音", 0},
    {menu::kMuteOff, "关", 1},
    {menu::kMuteOn, "开", 0},
    {kEnd, nullptr, 0},
    {kSubmenu, "均衡器", 0},
    {menu::kEqualizerOff, "关", 1},
    {menu::kEqualizerOn, "开", 0},
    {kEnd, nullptr, 0},
    {kSubmenu, "音量均衡", 0},
    {menu::kReplayGainOff, "关", 0},
    {menu::kReplayGainTrack, "按曲目", 1},
    {menu::kReplayGainAlbum, "按专辑", 0},
    {kEnd, nullptr, 0},
    {kSubmenu, "压缩品质", 0},
    {menu::kBitrateItems[0], "一般品质 (16k bps)", 0},
    {menu::kBitrateItems[1], "娱乐品质 (24k bps)", 0},
    {menu::kBitrateItems[2], "较高品质 (32k bps)", 0},
    {menu::kBitrateItems[3], "接近 CD 品质 (48k bps)", 1},
    {menu::kBitrateItems[4], "CD 品质 (64k bps)", 0},
    {kEnd, nullptr, 0},
    {kSubmenu, "播放方式", 0},
    {menu::kModeNormal, "一般", 0},
    {menu::kModeListRepeat, "列表循环", 1},
    {menu::kModeSingleRepeat, "单曲循环", 0},
    {menu::kModeShuffle, "随机", 0},
    {kEnd, nullptr, 0},
    {menu::kSaveAsWav, "另存为 wav", kCommand},
    {menu::kEditTags, "编辑标记", kCommand},
    {menu::kRemoveLyrics, "移除歌词", kCommand},
    {kSeparator, nullptr, 0},
    {menu::kQuit, "退出", kCommand},
};

}  // namespace

Win32PopupMenu::Win32PopupMenu() {
  menu_ = CreatePopupMenu();
  HMENU parent = menu_;
  HMENU current = menu_;
  for (const MenuItem& item : kItems) {
    if (item.id == kSubmenu) {
      current = CreatePopupMenu();
      AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current),
                  WideOf(item.text).c_str());
    } else if (item.id == kEnd) {
      current = parent;
    } else if (item.id == kSeparator) {
      AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
    } else {
      const UINT checked = item.mark == 1 ? MF_CHECKED : MF_UNCHECKED;
      AppendMenuW(current, MF_STRING | checked, static_cast<UINT_PTR>(item.id),
                  WideOf(item.text).c_str());
    }
  }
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

void Win32PopupMenu::SetText(int id, const std::u16string& text) {
  std::wstring wide(text.begin(), text.end());
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;  // the mark stays as it is
  info.dwTypeData = wide.data();
  SetMenuItemInfoW(menu_, static_cast<UINT>(id), FALSE, &info);
}

std::u16string Win32PopupMenu::Text(int id) const {
  wchar_t buffer[256] = {};
  const int n = GetMenuStringW(menu_, static_cast<UINT>(id), buffer, 256, MF_BYCOMMAND);
  return std::u16string(buffer, buffer + (n > 0 ? n : 0));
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
