// The Win32 popup menu is built from the list the Linux menu is built
// from: every item in its place with the Linux id, text and mark, the
// submenus included; a text mode shown in traditional characters retitles
// it and choosing an item's mark leaves the others alone.
#include "shell/win32/popup_menu_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "shell/frame/menu_items.h"
#include "shell/win32/text_mode_win32.h"

namespace lumo {
namespace {

std::string Line(int id, const std::string& text, int mark) {
  if (id == menu::kSubmenu) return "[" + text;
  if (id == menu::kSubmenuEnd) return "]";
  if (id == menu::kSeparator) return "-";
  return std::to_string(id) + " " + text + " " + std::to_string(mark);
}

std::string TextAt(HMENU m, int position) {
  wchar_t text[256] = {};
  const int n = GetMenuStringW(m, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return Utf16ToUtf8(std::u16string(text, text + (n > 0 ? n : 0)));
}

// The menu as the list's lines; a command's mark is -1 when it is a
// command (the list says which), else its check state.
void Walk(HMENU m, std::vector<std::string>* out) {
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(m, static_cast<UINT>(i), TRUE, &info));
    if (info.fType & MFT_SEPARATOR) {
      out->push_back(Line(menu::kSeparator, "", 0));
    } else if (info.hSubMenu) {
      out->push_back(Line(menu::kSubmenu, TextAt(m, i), 0));
      Walk(info.hSubMenu, out);
      out->push_back(Line(menu::kSubmenuEnd, "", 0));
    } else {
      int mark = (info.fState & MFS_CHECKED) ? 1 : 0;
      for (const menu::MenuItem& item : menu::kMenuItems) {
        if (item.id == static_cast<int>(info.wID) && item.mark == menu::kNoMark) mark = -1;
      }
      out->push_back(Line(static_cast<int>(info.wID), TextAt(m, i), mark));
    }
  }
}

TEST(Win32PopupMenu, IsTheLinuxMenusList) {
  std::vector<std::string> wanted, built;
  for (const menu::MenuItem& item : menu::kMenuItems) {
    wanted.push_back(Line(item.id, item.text ? item.text : "", item.mark));
  }
  Win32PopupMenu popup;
  Walk(popup.handle(), &built);
  EXPECT_EQ(built, wanted);
  // A command never shows a mark.
  EXPECT_FALSE(popup.IsChecked(menu::kQuit));
}

TEST(Win32PopupMenu, MarksAndTextsByIdAndTheShownScript) {
  Win32PopupMenu popup;
  popup.SetChecked(menu::kTextModeTraditional, true);
  popup.SetChecked(menu::kTextModeAuto, false);
  EXPECT_TRUE(popup.IsChecked(menu::kTextModeTraditional));
  EXPECT_FALSE(popup.IsChecked(menu::kTextModeAuto));
  EXPECT_FALSE(popup.IsChecked(menu::kTextModeSimplified));
  EXPECT_TRUE(popup.IsChecked(menu::kListTitlesTags));
  popup.SetText(menu::kOutputUserFolder, u"D:/音乐");
  EXPECT_EQ(popup.Text(menu::kOutputUserFolder), u"D:/音乐");

  // Shown in traditional characters: every title, the submenus' too; the
  // items keep their own texts.
  SetTraditionalConverter([](std::string_view utf8) {
    return std::string(utf8) == "简繁" ? std::string("簡繁") : "T:" + std::string(utf8);
  });
  SetTraditionalShown(true);
  popup.Retitle();
  std::vector<std::string> lines;
  Walk(popup.handle(), &lines);
  SetTraditionalShown(false);
  SetTraditionalConverter(nullptr);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[簡繁"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "40010 T:退出 -1"), lines.end());
  EXPECT_EQ(popup.Text(menu::kQuit), u"退出");
}

// The tray's menu acts without the list: the row commands are left out,
// the rest stays in its order; put back, they are in their places with the
// texts shown meanwhile (a retitle while they were out included).
TEST(Win32PopupMenu, TheTraysMenuLeavesOutTheRowCommands) {
  const auto lines = [](bool rows, const std::string& prefix) {
    std::vector<std::string> out;
    for (const menu::MenuItem& item : menu::kMenuItems) {
      const int* end = std::end(menu::kRowCommands);
      if (!rows && std::find(std::begin(menu::kRowCommands), end, item.id) != end) continue;
      out.push_back(Line(item.id, item.text ? prefix + item.text : "", item.mark));
    }
    return out;
  };
  Win32PopupMenu popup;
  std::vector<std::string> tray, back;
  popup.ShowRowCommands(false);
  Walk(popup.handle(), &tray);
  EXPECT_EQ(tray, lines(false, ""));
  SetTraditionalConverter([](std::string_view utf8) { return "T:" + std::string(utf8); });
  SetTraditionalShown(true);
  popup.Retitle();
  popup.ShowRowCommands(true);
  Walk(popup.handle(), &back);
  SetTraditionalShown(false);
  SetTraditionalConverter(nullptr);
  EXPECT_EQ(back, lines(true, "T:"));
}

// The 简繁 items choose the text mode: stored, marked alone, shown; every
// other id is left to the frame.
TEST(Win32TextMode, TheItemsChooseStoreAndMarkTheMode) {
  struct Case {
    int id;
    const char* stored;
    bool traditional;
  } cases[] = {
      {.id = menu::kTextModeTraditional, .stored = "traditional", .traditional = true},
      {.id = menu::kTextModeSimplified, .stored = "simplified", .traditional = false},
      {.id = menu::kTextModeAuto, .stored = "auto", .traditional = false},
  };
  // Auto follows the language: simplified Chinese here.
  SetLocaleCodePage(kCodePageUtf8);
  _putenv("LANG=zh_CN.UTF-8");
  Settings settings;
  Win32PopupMenu popup;
  bool tablesLoaded = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(ChooseWin32TextMode(c.id, settings, &popup, &tablesLoaded));
    EXPECT_EQ(settings.textMode, c.stored);
    EXPECT_EQ(TraditionalShown(), c.traditional);
    for (int id : {menu::kTextModeSimplified, menu::kTextModeTraditional, menu::kTextModeAuto}) {
      EXPECT_EQ(popup.IsChecked(id), id == c.id) << id;
    }
  }
  EXPECT_TRUE(tablesLoaded);  // traditional came once
  EXPECT_FALSE(ChooseWin32TextMode(menu::kListTitlesFileName, settings, &popup, &tablesLoaded));
  EXPECT_EQ(settings.textMode, "auto");
  SetTraditionalShown(false);
  SetLocaleCodePage(0);
}

}  // namespace
}  // namespace lumo
