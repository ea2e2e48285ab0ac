#pragma once
// The popup menu's items in their order, with their texts and the marks
// they are built with: the one list both windows' menus are built from.
// The settings put the marks right once the menu exists.
#include "shell/frame/menu_ids.h"

namespace lumo::menu {

// An entry: a command (its id), the start of a submenu (kSubmenu, the
// submenu's title), the end of the submenu (kSubmenuEnd), or a separator.
// Submenus are one level deep.
constexpr int kSubmenu = 0, kSubmenuEnd = -1, kSeparator = -2;
// A command's mark: 1 checked, 0 unchecked, kNoMark a command that is not
// a setting.
constexpr int kNoMark = -1;

struct MenuItem {
  int id;
  const char* text;  // UTF-8; null for kSubmenuEnd and kSeparator
  int mark;
};

inline constexpr MenuItem kMenuItems[] = {
    {kAlwaysOnTop, "窗口置顶", 1},
    {kPlay, "播放", kNoMark},
    {kDelete, "删除", kNoMark},
    {kSubmenu, "输出位置", kNoMark},
    {kOutputBesideSource, "同源文件", 1},
    {kOutputUserFolder, "用户自定义", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "静音", kNoMark},
    {kMuteOff, "关", 1},
    {kMuteOn, "开", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "均衡器", kNoMark},
    {kEqualizerOff, "关", 1},
    {kEqualizerOn, "开", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "音量均衡", kNoMark},
    {kReplayGainOff, "关", 0},
    {kReplayGainTrack, "按曲目", 1},
    {kReplayGainAlbum, "按专辑", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "压缩品质", kNoMark},
    {kBitrateItems[0], "一般品质 (16k bps)", 0},
    {kBitrateItems[1], "娱乐品质 (24k bps)", 0},
    {kBitrateItems[2], "较高品质 (32k bps)", 0},
    {kBitrateItems[3], "接近 CD 品质 (48k bps)", 1},
    {kBitrateItems[4], "CD 品质 (64k bps)", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "播放方式", kNoMark},
    {kModeNormal, "一般", 0},
    {kModeListRepeat, "列表循环", 1},
    {kModeSingleRepeat, "单曲循环", 0},
    {kModeShuffle, "随机", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "列表显示", kNoMark},
    {kListTitlesTags, "标题", 1},
    {kListTitlesFileName, "文件名", 0},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSubmenu, "简繁", kNoMark},
    {kTextModeSimplified, "简体", 0},
    {kTextModeTraditional, "繁體", 0},
    {kTextModeAuto, "自动", 1},
    {kSubmenuEnd, nullptr, kNoMark},
    {kSaveAsWav, "另存为 wav", kNoMark},
    {kEditTags, "编辑标记", kNoMark},
    {kRemoveLyrics, "移除歌词", kNoMark},
    {kLyricTranslations, "显示歌词翻译", 1},
    {kOnlineLyricSearch, "在线搜索歌词", 1},
    {kSeparator, nullptr, kNoMark},
    {kQuit, "退出", kNoMark},
};

// The commands on the list row under the menu's position (left out of the
// tray icon's menu, which has no list in view).
inline constexpr int kRowCommands[] = {kPlay, kDelete, kSaveAsWav, kEditTags, kRemoveLyrics};

}  // namespace lumo::menu
