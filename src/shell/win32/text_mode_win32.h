#pragma once
// The text mode in lumo.exe: the setting "TextMode" (the 简繁 submenu's
// 简体 / 繁體 / 自动), auto meaning the user's language in Windows'
// settings. Applying it loads the conversion tables when traditional
// characters are wanted, sets what the program shows, marks the menu's
// item and shows the menu's texts in that script.
//
// User-interface thread only.
#include "settings/settings.h"

namespace lumo {

class Win32PopupMenu;

// The user's language as a locale name in the form the text mode reads
// ("zh_TW", "zh_Hant_HK"); "" when Windows tells none.
std::string Win32UserLocaleName();
bool Win32WantsTraditional(const Settings& settings);
// `tablesLoaded` tells and records whether the tables are in memory.
void ApplyWin32TextMode(const Settings& settings, Win32PopupMenu* menu, bool* tablesLoaded);
// For a text-mode item's id: stores the chosen mode and applies it (true);
// false for every other id.
bool ChooseWin32TextMode(int id, Settings& settings, Win32PopupMenu* menu, bool* tablesLoaded);

}  // namespace lumo
