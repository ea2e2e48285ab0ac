// The text mode in the real player: a Traditional Chinese locale shows
// traditional characters (the list as drawn, the menu), TextMode=simplified
// turns that off; a Simplified Chinese locale converts nothing unless
// TextMode=traditional; the menu's items switch it while the player runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "graphics/skin.h"
#include "graphics/surface.h"
#include "platform/shown_text.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"
#include "shell/main_window.h"
#include "shell/player_shell.h"
#include "shell/popup_menu.h"
#include "support/test_support.h"

namespace lumo {
namespace {

constexpr int kPatience = 20000;  // ms; only catches hangs

struct Shown {
  bool traditional = false;
  std::vector<uint32_t> row;  // the pixels of the list's first row
  std::string menuItem;       // the tag editor's item
};

// The player in `locale` with `mode` in its settings and one song named
// `name` in its list: what it shows.
Shown ShowIn(const char* locale, const char* mode, const std::string& name) {
  setenv("LOCPATH", test::TestData("locale").c_str(), 1);
  setenv("LC_ALL", locale, 1);
  test::TempDir dir;
  const std::string song = dir / (name + ".m4a");
  std::filesystem::copy_file(test::TestData("short-lc.m4a"), song);
  test::WriteFile(dir / "Lumo.ini", std::string("[Main]\r\nTextMode=") + mode +
                                        "\r\nTotalSongNo=1\r\nCurrentSongNo=1\r\n[List]\r\n"
                                        "File0000=" +
                                        song + "\r\n");
  Shown shown;
  PlayerShell shell;
  EXPECT_TRUE(shell.StartUp({}, dir.path()));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shell.startedBehindWindow() && !shell.frame()->state().flags.listDirty; },
      kPatience));
  shown.traditional = TraditionalShown();
  const Surface& surface = *shell.skin().compositionSurface;
  for (int y = 30; y < 42; ++y)
    for (int x = 25; x < 262; ++x) shown.row.push_back(surface.PixelAt(x, y));
  shown.menuItem = shell.menu()->Action(menu::kEditTags)->text().toStdString();
  shell.ShutDown();
  return shown;
}

TEST(TextModeInThePlayer, TheLocaleAndTheSettingChooseTheScript) {
  if (!test::FileExists(test::TestData("short-lc.m4a"))) GTEST_SKIP() << "no test media";
  // What each script draws of the name written in it (the faces differ
  // by mode, so each mode is compared with itself).
  const Shown simplified = ShowIn("zh_CN.UTF-8", "simplified", "头发 晴天");
  const Shown written = ShowIn("zh_CN.UTF-8", "traditional", "頭髮 晴天");
  ASSERT_TRUE(written.traditional);
  ASSERT_NE(simplified.row, written.row) << "the two names draw alike";
  struct Case {
    const char* what;
    const char* locale;
    const char* mode;
    bool traditional;
  } cases[] = {
      {"taiwan", "zh_TW.UTF-8", "auto", true},
      {"taiwan, simplified", "zh_TW.UTF-8", "simplified", false},
      {"china", "zh_CN.UTF-8", "auto", false},
      {"china, traditional", "zh_CN.UTF-8", "traditional", true},
  };
  for (const Case& c : cases) {
    const Shown shown = ShowIn(c.locale, c.mode, "头发 晴天");
    EXPECT_EQ(shown.traditional, c.traditional) << c.what;
    EXPECT_TRUE(shown.row == (c.traditional ? written.row : simplified.row)) << c.what;
    EXPECT_EQ(shown.menuItem, c.traditional ? "編輯標記" : "编辑标记") << c.what;
  }
}

TEST(TextModeInThePlayer, TheMenuSwitchesTheModeAndStoresIt) {
  setenv("LC_ALL", "C.UTF-8", 1);
  test::TempDir dir;
  PlayerShell shell;
  ASSERT_TRUE(shell.StartUp({}, dir.path()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.startedBehindWindow(); }, kPatience));
  PopupMenu& menu = *shell.menu();
  EXPECT_TRUE(menu.IsChecked(menu::kTextModeAuto));
  struct Step {
    int item;
    const char* stored;
    bool traditional;
    const char* menuItem;
  } steps[] = {
      {menu::kTextModeTraditional, "traditional", true, "編輯標記"},
      {menu::kTextModeSimplified, "simplified", false, "编辑标记"},
      {menu::kTextModeAuto, "auto", false, "编辑标记"},
  };
  for (const Step& s : steps) {
    menu.Action(s.item)->trigger();
    EXPECT_EQ(shell.settings().textMode, s.stored);
    EXPECT_EQ(TraditionalShown(), s.traditional) << s.stored;
    EXPECT_TRUE(menu.IsChecked(s.item)) << s.stored;
    EXPECT_EQ(menu.Action(menu::kEditTags)->text().toStdString(), s.menuItem) << s.stored;
  }
  menu.Action(menu::kTextModeTraditional)->trigger();
  shell.ShutDown();
  EXPECT_NE(test::ReadFile(dir / "Lumo.ini").find("\nTextMode=traditional\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lumo
