/*
 * Turns the text-mode setting and the user's language into one answer, traditional or not, and
 * applies it to the program. Choosing a menu item stores the mode and then goes through the same
 * apply step, which also works without a menu. The caller keeps the flag for the loaded tables and
 * passes it in each time.
 */
#include "shell/win32/text_mode_win32.h"

#include <windows.h>

#include <algorithm>

#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "platform/win32/wide_text.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/text_mode_menu.h"
#include "shell/win32/popup_menu_win32.h"
#include "text/chinese_conversion.h"
#include "text/text_mode.h"

namespace lumo {

std::string Win32UserLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return {};
  std::string locale = Utf8OfWide(name);
  // Windows puts hyphens between the parts: "zh-Hant-HK" becomes "zh_Hant_HK".
  std::replace(locale.begin(), locale.end(), '-', '_');
  return locale;
}

bool Win32WantsTraditional(const Settings& settings) {
  // A language the environment names (wine passes LANG on) comes first.
  std::string locale = LocaleLanguageName();
  if (locale.empty()) locale = Win32UserLocaleName();
  return IsTraditionalMode(TextModeNamed(settings.textMode), locale, LocaleCodePage());
}

void ApplyWin32TextMode(const Settings& settings, Win32PopupMenu* menu, bool* tablesLoaded) {
  const bool traditional = Win32WantsTraditional(settings);
  // Simplified text never causes a load, and the flag keeps later switches from loading again.
  if (traditional && !*tablesLoaded) {
    *tablesLoaded = true;
    LoadConversionTables();
  }
  SetTraditionalConverter(ToTraditional);
  SetTraditionalShown(traditional);
  if (menu == nullptr) return;
  const TextMode mode = TextModeNamed(settings.textMode);
  // The mark follows the stored mode, not the outcome: under auto the auto item stays checked even
  // when traditional is shown.
  menu->SetChecked(menu::kTextModeSimplified, mode == TextMode::kSimplified);
  menu->SetChecked(menu::kTextModeTraditional, mode == TextMode::kTraditional);
  menu->SetChecked(menu::kTextModeAuto, mode == TextMode::kAuto);
  menu->Retitle();
}

bool ChooseWin32TextMode(int id, Settings& settings, Win32PopupMenu* menu, bool* tablesLoaded) {
  if (!StoreTextModeOfMenuItem(id, settings)) return false;
  ApplyWin32TextMode(settings, menu, tablesLoaded);
  return true;
}

}  // namespace lumo
