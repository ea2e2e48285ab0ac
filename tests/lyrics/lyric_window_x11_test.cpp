// The desktop lyric line as a real X window under Xvfb: where it sits, that
// clicks at its place reach the window below it, and that it keeps
// per-pixel opacity (a 32-bit window). xwininfo and xdotool are the
// independent witnesses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <regex>

#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/qt/overlay_window_qt.h"
#include "support/test_support.h"

namespace lumo {
namespace {

class ClickCounter : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    usleep(5000);
  }
  return true;
}

int XwininfoValue(const std::string& info, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(info, m, std::regex(key + ":\\s+(-?\\d+)"))) return -1;
  return std::stoi(m[1]);
}

TEST(LyricWindowX11, PlacedClickThroughAndTranslucent) {
  if (!test::FileExists("/usr/bin/Xvfb") || !test::FileExists("/usr/bin/xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool missing";
  }
  int display = 140 + getpid() % 300;
  while (test::FileExists("/tmp/.X" + std::to_string(display) + "-lock")) ++display;
  std::string name = ":" + std::to_string(display);
  test::BackgroundProcess xvfb(
      {"/usr/bin/Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.started());
  // Ended with SIGTERM, even when the test fails: Xvfb then removes its
  // lock file and socket.
  struct EndServer {
    test::BackgroundProcess& server;
    ~EndServer() { server.Stop(SIGTERM); }
  } endServer{xvfb};
  std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
  ASSERT_TRUE(WaitFor([&] { return test::FileExists(socket); }));
  setenv("DISPLAY", name.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  static int argc = 1;
  static char arg0[] = "test_lyrics";
  static char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();

  QtOverlayWindowSystem system;
  SetOverlayWindowSystem(&system);
  LyricState lyrics_;
  ToggleLyricMode(lyrics_);
  ASSERT_TRUE(LyricWindowExists());
  int height = 1280 * 120 / 1920;

  // A window below the lyric line, covering its place.
  ClickCounter below;
  below.setWindowTitle("below");
  below.setGeometry(0, available.bottom() + 1 - height - 40, 1280, height + 40);
  below.show();
  ASSERT_TRUE(WaitFor([&] { return below.isVisible() && below.windowHandle()->isExposed(); }));
  // The lyric line on top again, as it is in use.
  ToggleLyricMode(lyrics_);
  ToggleLyricMode(lyrics_);
  lyrics_.windowText = "Moon river 月亮";
  lyrics_.windowLevel = 254;
  DrawLyricWindow(lyrics_);

  std::string info;
  ASSERT_TRUE(WaitFor([&] {
    test::CommandResult r =
        test::Run({"env", "DISPLAY=" + name, "xwininfo", "-name", "LyricClass"});
    info = r.out;
    return r.status == 0 && info.find("IsViewable") != std::string::npos;
  })) << info;
  EXPECT_EQ(XwininfoValue(info, "Absolute upper-left X"), 0) << info;
  EXPECT_EQ(XwininfoValue(info, "Width"), 1280) << info;
  EXPECT_EQ(XwininfoValue(info, "Height"), height) << info;
  EXPECT_EQ(XwininfoValue(info, "Absolute upper-left Y") + height - 1, available.bottom()) << info;
  EXPECT_EQ(XwininfoValue(info, "Depth"), 32) << info;  // per-pixel alpha

  // A click in the middle of the lyric line reaches the window below.
  int y = available.bottom() - height / 2;
  test::CommandResult click = test::Run(
      {"env", "DISPLAY=" + name, "xdotool", "mousemove", "640", std::to_string(y), "click", "1"});
  EXPECT_EQ(click.status, 0) << click.err;
  EXPECT_TRUE(WaitFor([&] { return below.presses > 0; }));

  DestroyLyricWindow(lyrics_);
  SetOverlayWindowSystem(nullptr);
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace lumo
