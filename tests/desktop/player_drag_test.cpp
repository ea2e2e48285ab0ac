// Dragging the player's window by its body under a window manager
// (openbox, which moves the window itself): the real program on a virtual
// X server, 200 px in 10 steps in one xdotool run and one run per step;
// the X server's geometry of the window before and after.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>

#include "desktop_support.h"
#include "support/test_support.h"

namespace lumo {
namespace {

// The window's top-left corner on the screen as the X server has it.
bool WindowCorner(const std::string& window, int* x, int* y) {
  auto r = test::Run({"xwininfo", "-id", window});
  std::smatch m;
  if (!std::regex_search(r.out, m,
                         std::regex("Absolute upper-left X: +(-?\\d+)\\s+Absolute "
                                    "upper-left Y: +(-?\\d+)")))
    return false;
  *x = std::stoi(m[1]);
  *y = std::stoi(m[2]);
  return true;
}

#ifdef LUMO_PLAYER_PATH
TEST(PlayerDrag, FollowsThePointerUnderAWindowManager) {
  if (!test::HaveProgram("openbox") || !test::HaveProgram("xdotool")) GTEST_SKIP() << "no openbox";
  test::VirtualDisplay display;
  test::PrivateBus bus;
  if (!display.ok() || !bus.ok()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::BackgroundProcess wm({"openbox", "--sm-disable"});
  ASSERT_TRUE(test::WaitFor([] {
    auto r = test::Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    return r.out.find("window id") != std::string::npos;
  })) << "openbox does not manage the screen";
  test::TempDir dir;
  std::filesystem::copy_file(LUMO_PLAYER_PATH, dir / "lumo");
  test::BackgroundProcess player({dir / "lumo"});
  std::string window;
  ASSERT_TRUE(test::WaitFor([&] {
    window = test::Run({"xdotool", "search", "--onlyvisible", "--name", "^Lumo$"}).out;
    return !window.empty();
  }));
  window = window.substr(0, window.find('\n'));
  struct Case {
    const char* name;
    int dx;
    bool oneRun;
  };
  for (const Case& c :
       {Case{"fast to the right", 200, true}, Case{"step by step back", -200, false}}) {
    SCOPED_TRACE(c.name);
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(WindowCorner(window, &x0, &y0));
    const std::string step = std::to_string(c.dx / 10);
    std::vector<std::string> press = {"xdotool", "mousemove", "--window",  window,
                                      "8",       "60",        "mousedown", "1"};
    if (c.oneRun) {
      for (int i = 0; i < 10; ++i)
        press.insert(press.end(), {"mousemove_relative", "--", step, "0"});
      press.insert(press.end(), {"mouseup", "1"});
      ASSERT_EQ(test::Run(press).status, 0);
    } else {
      ASSERT_EQ(test::Run(press).status, 0);
      for (int i = 0; i < 10; ++i)
        ASSERT_EQ(test::Run({"xdotool", "mousemove_relative", "--", step, "0"}).status, 0);
      ASSERT_EQ(test::Run({"xdotool", "mouseup", "1"}).status, 0);
    }
    int x = 0, y = 0;
    EXPECT_TRUE(test::WaitFor([&] {
      return WindowCorner(window, &x, &y) && x == x0 + c.dx && y == y0;
    })) << x
        << "," << y << " from " << x0 << "," << y0;
  }
  player.Stop(SIGTERM);
  wm.Stop(SIGTERM);
}
#endif

}  // namespace
}  // namespace lumo
