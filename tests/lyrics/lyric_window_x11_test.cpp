// The desktop lyric line as a real X window under Xvfb: where it sits, that
// clicks at its place reach the window below it, that it keeps per-pixel
// opacity (a 32-bit window), and that it holds all the ink it draws.
// xwininfo, xdotool and ImageMagick's import are the independent witnesses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>

#include "lyrics/lyric_line_renderer.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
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

// A virtual X server of the given size, made this process's display; it
// ends with SIGTERM (removing its lock file and socket) with the object,
// also when the test fails.
class VirtualScreen {
 public:
  explicit VirtualScreen(const std::string& size) {
    display_ = 140 + getpid() % 300;
    while (test::FileExists(LockFile())) ++display_;
    name_ = ":" + std::to_string(display_);
    xvfb_ = std::make_unique<test::BackgroundProcess>(std::vector<std::string>{
        "/usr/bin/Xvfb", name_, "-screen", "0", size + "x24", "-nolisten", "tcp"});
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_);
    ready_ = xvfb_->started() && WaitFor([&] { return test::FileExists(socket); });
    setenv("DISPLAY", name_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  ~VirtualScreen() {
    xvfb_->Stop(SIGTERM);
    unsetenv("DISPLAY");
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;
  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }

 private:
  std::string LockFile() const { return "/tmp/.X" + std::to_string(display_) + "-lock"; }
  int display_ = 0;
  std::string name_;
  std::unique_ptr<test::BackgroundProcess> xvfb_;
  bool ready_ = false;
};

bool ToolsMissing() {
  return !test::FileExists("/usr/bin/Xvfb") || !test::FileExists("/usr/bin/xdotool");
}

QApplication* NewApplication() {
  static int argc = 1;
  static char arg0[] = "test_lyrics";
  static char* argv[] = {arg0, nullptr};
  return new QApplication(argc, argv);
}

// The lyric line's window as xwininfo sees it, once it is viewable.
std::string LyricWindowInfo(const std::string& display) {
  std::string info;
  WaitFor([&] {
    test::CommandResult r =
        test::Run({"env", "DISPLAY=" + display, "xwininfo", "-name", "LyricClass"});
    info = r.out;
    return r.status == 0 && info.find("IsViewable") != std::string::npos;
  });
  return info;
}

// The window's own picture as the X server holds it (read by import), or a
// null image when it cannot be read.
QImage WindowPicture(const std::string& display, const std::string& info) {
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Window id: (0x[0-9a-f]+)"))) return QImage();
  test::TempDir dir;
  const std::string shot = dir / "line.png";
  auto r = test::Run({"env", "DISPLAY=" + display, "import", "-window", m[1], shot});
  if (r.status != 0) return QImage();
  QImage picture = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
  const QSize size(XwininfoValue(info, "Width"), XwininfoValue(info, "Height"));
  return picture.size() == size ? picture : QImage();
}

TEST(LyricWindowX11, PlacedClickThroughAndTranslucent) {
  if (ToolsMissing()) GTEST_SKIP() << "Xvfb or xdotool missing";
  VirtualScreen screen("1280x800");
  ASSERT_TRUE(screen.ready());
  std::string name = screen.name();
  std::unique_ptr<QApplication> app(NewApplication());
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();

  QtOverlayWindowSystem system;
  SetOverlayWindowSystem(&system);
  LyricState lyrics_;
  ToggleLyricMode(lyrics_);
  ASSERT_TRUE(LyricWindowExists());

  // A window below the lyric line, covering its place.
  ClickCounter below;
  below.setWindowTitle("below");
  below.setGeometry(0, available.bottom() + 1 - 200, 1280, 200);
  below.show();
  ASSERT_TRUE(WaitFor([&] { return below.isVisible() && below.windowHandle()->isExposed(); }));
  // The lyric line on top again, as it is in use.
  ToggleLyricMode(lyrics_);
  ToggleLyricMode(lyrics_);
  lyrics_.windowText = "Moon river 月亮";
  lyrics_.windowLevel = 254;
  DrawLyricWindow(lyrics_);

  std::string info = LyricWindowInfo(name);
  ASSERT_NE(info.find("IsViewable"), std::string::npos) << info;
  EXPECT_EQ(XwininfoValue(info, "Absolute upper-left X"), 0) << info;
  EXPECT_EQ(XwininfoValue(info, "Width"), 1280) << info;
  int height = XwininfoValue(info, "Height");
  EXPECT_GE(height, 1280 * 120 / 1920) << info;  // at least the character height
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

// The desktop line's window holds every pixel of ink it draws, whatever the
// screen's width (which sets the character height) and the face: the
// window's picture, read back from the X server, has ink, and none in its
// first or last row (ink there runs on past the window's edge).
struct InkCase {
  const char* screen;
  int codePage;  // simplified or traditional mode: another face and size
};

void PrintTo(const InkCase& c, std::ostream* out) {
  *out << c.screen << (c.codePage == kCodePageBig5 ? " traditional" : " simplified");
}

class LyricWindowInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(LyricWindowInk, TheWindowHoldsAllItsInk) {
  if (ToolsMissing()) GTEST_SKIP() << "Xvfb or xdotool missing";
  if (!test::FileExists("/usr/bin/import")) GTEST_SKIP() << "ImageMagick's import missing";
  VirtualScreen screen(GetParam().screen);
  ASSERT_TRUE(screen.ready());
  std::unique_ptr<QApplication> app(NewApplication());
  const int codePage = AnsiCodePage();
  SetAnsiCodePage(GetParam().codePage);
  QtOverlayWindowSystem system;
  SetOverlayWindowSystem(&system);
  LyricState lyrics;
  ToggleLyricMode(lyrics);
  ASSERT_TRUE(LyricWindowExists());
  // Capitals, descenders and Chinese characters, in both scripts' faces.
  lyrics.windowText = Utf8ToAnsi("Jumpy quilt gj 月亮 頭髮");
  lyrics.windowLevel = 255;
  DrawLyricWindow(lyrics);
  std::string info = LyricWindowInfo(screen.name());
  ASSERT_NE(info.find("IsViewable"), std::string::npos) << info;
  const int width = XwininfoValue(info, "Width"), height = XwininfoValue(info, "Height");

  // The window's own picture, once it shows the text.
  int first = -1, last = -1;
  bool drawn = WaitFor([&] {
    QImage picture = WindowPicture(screen.name(), info);
    if (picture.isNull()) return false;
    first = last = -1;
    for (int y = 0; y < height; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      bool ink = false;
      for (int x = 0; x < width && !ink; ++x) ink = (row[x] & 0xFFFFFF) != 0;
      if (ink && first < 0) first = y;
      if (ink) last = y;
    }
    return first >= 0;
  });
  ASSERT_TRUE(drawn) << info;
  EXPECT_GT(first, 0) << "ink rows " << first << ".." << last << " of " << height;
  EXPECT_LT(last, height - 1) << "ink rows " << first << ".." << last << " of " << height;

  DestroyLyricWindow(lyrics);
  SetOverlayWindowSystem(nullptr);
  SetAnsiCodePage(codePage);
}

// A line faded in over a longer one: the window, which is sent only the
// parts that change, ends with the new line's picture and nothing of the
// old one (no compositor here: the window shows the premultiplied colours).
TEST(LyricWindowX11, AFadeOverAnotherLineLeavesOnlyTheNewLine) {
  if (ToolsMissing()) GTEST_SKIP() << "Xvfb or xdotool missing";
  if (!test::FileExists("/usr/bin/import")) GTEST_SKIP() << "ImageMagick's import missing";
  VirtualScreen screen("1280x800");
  ASSERT_TRUE(screen.ready());
  std::unique_ptr<QApplication> app(NewApplication());
  const int codePage = AnsiCodePage();
  SetAnsiCodePage(kCodePageUtf8);
  QtOverlayWindowSystem system;
  SetOverlayWindowSystem(&system);
  LyricState lyrics;
  ToggleLyricMode(lyrics);
  ASSERT_TRUE(LyricWindowExists());
  auto show = [&](const char* text, int level) {
    lyrics.windowText = text;
    lyrics.windowLevel = level;
    DrawLyricWindow(lyrics);
    QCoreApplication::processEvents();
  };
  show("Jumpy quilt gj 月亮 頭髮 and a longer tail", 254);
  for (int level : {0, 64, 127, 191, 254}) show("第 2 行", level);
  std::string info = LyricWindowInfo(screen.name());
  ASSERT_NE(info.find("IsViewable"), std::string::npos) << info;

  LyricLineRenderer want("黑体", 1280 * 120 / 1920);
  const int width = XwininfoValue(info, "Width"), height = XwininfoValue(info, "Height");
  want.Render(CodePointsOf(u"第 2 行"), 254, width, height);
  int differing = -1;
  WaitFor([&] {
    QImage picture = WindowPicture(screen.name(), info);
    if (picture.isNull()) return false;
    differing = 0;
    for (int y = 0; y < height; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const uint32_t p = want.picture()[static_cast<size_t>(y) * width + x];
        differing += (row[x] & 0xFFFFFF) != (p & 0xFFFFFF);
      }
    }
    return differing == 0;
  });
  EXPECT_EQ(differing, 0) << "pixels unlike the new line's picture";

  DestroyLyricWindow(lyrics);
  SetOverlayWindowSystem(nullptr);
  SetAnsiCodePage(codePage);
}

INSTANTIATE_TEST_SUITE_P(Screens, LyricWindowInk,
                         ::testing::Values(InkCase{"1280x1024", kCodePageGbk},
                                           InkCase{"1920x1080", kCodePageGbk},
                                           InkCase{"1920x1080", kCodePageBig5}),
                         [](const auto& info) {
                           return std::string(info.param.screen).substr(0, 4) +
                                  (info.param.codePage == kCodePageBig5 ? "Traditional"
                                                                        : "Simplified");
                         });

}  // namespace
}  // namespace lumo
