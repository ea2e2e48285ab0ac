// The Qt popup menu is the list of items both windows' menus are built
// from: every item in its place, with its id, text and mark, submenus
// included; the items added later are in it with their ids.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <string>
#include <vector>

#include "shell/frame/menu_items.h"
#include "shell/popup_menu.h"

namespace lumo {
namespace {

// One entry of the list as a line: "id text mark", "[title", "]" or "-".
std::string EntryOf(int id, const std::string& text, int mark) {
  if (id == menu::kSubmenu) return "[" + text;
  if (id == menu::kSubmenuEnd) return "]";
  if (id == menu::kSeparator) return "-";
  return std::to_string(id) + " " + text + " " + std::to_string(mark);
}

void Walk(QMenu* m, std::vector<std::string>* out) {
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) {
      out->push_back(EntryOf(menu::kSeparator, "", 0));
    } else if (a->menu()) {
      out->push_back(EntryOf(menu::kSubmenu, a->text().toStdString(), 0));
      Walk(a->menu(), out);
      out->push_back(EntryOf(menu::kSubmenuEnd, "", 0));
    } else {
      const int mark = !a->isCheckable() ? menu::kNoMark : a->isChecked() ? 1 : 0;
      out->push_back(EntryOf(a->data().toInt(), a->text().toStdString(), mark));
    }
  }
}

TEST(PopupMenuItems, TheQtMenuIsTheList) {
  std::vector<std::string> wanted, built;
  for (const menu::MenuItem& item : menu::kMenuItems) {
    wanted.push_back(EntryOf(item.id, item.text ? item.text : "", item.mark));
  }
  PopupMenu popup([](int) {});
  Walk(popup.menu(), &built);
  EXPECT_EQ(built, wanted);
}

// The items the Windows menu must carry as on Linux.
TEST(PopupMenuItems, TheLaterItemsHaveTheirIds) {
  struct Case {
    int id;
    const char* text;
    int mark;
  } cases[] = {
      {.id = 40061, .text = "简体", .mark = 0},
      {.id = 40062, .text = "繁體", .mark = 0},
      {.id = 40063, .text = "自动", .mark = 1},
      {.id = 40050, .text = "标题", .mark = 1},
      {.id = 40051, .text = "文件名", .mark = 0},
      {.id = 40070, .text = "显示歌词翻译", .mark = 1},
      {.id = 40071, .text = "在线搜索歌词", .mark = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int found = 0;
    for (const menu::MenuItem& item : menu::kMenuItems) {
      if (item.id != c.id) continue;
      ++found;
      EXPECT_STREQ(item.text, c.text);
      EXPECT_EQ(item.mark, c.mark);
    }
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
}  // namespace lumo
