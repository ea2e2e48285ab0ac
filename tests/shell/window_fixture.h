#pragma once
// The window tests' fixture: the player brought up in this process on the
// test's virtual desktop, with xdotool as the user's hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/playback_engine.h"
#include "shell/main_window.h"
#include "shell/player_shell.h"
#include "support/test_support.h"

namespace lumo {

using test::TempDir;
using test::TestData;

inline constexpr int kPatience = 20000;  // ms; only catches hangs

// Skin positions (client pixels) of the controls the tests use.
inline const QPoint kStop{107, 110}, kPlay{128, 110}, kNext{149, 110};
inline const QPoint kMinimize{255, 7}, kClose{275, 7};
inline const QPoint kList{150, 50};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  }
  void TearDown() override { shell_.ShutDown(); }

  void Start(const std::vector<std::string>& files = {}) {
    ASSERT_TRUE(shell_.StartUp(files, dir_.path()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell_.window(), kPatience));
  }
  std::string WindowId() const { return std::to_string(shell_.window()->winId()); }
  Playlist& playlist() { return shell_.playlist(); }

  // xdotool with the pointer over the window at `at` first (client pixels).
  void Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    auto r = test::Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void MoveTo(QPoint at) {
    Xdo({"mousemove", "--window", WindowId(), std::to_string(at.x()), std::to_string(at.y())});
  }
  void Click(QPoint at, int button = 1) {
    MoveTo(at);
    Xdo({"click", std::to_string(button)});
  }
  template <typename Condition>
  bool WaitFor(Condition condition) {
    return QTest::qWaitFor(condition, kPatience);
  }

  // Drops files on the window (the fixture's player's by default) as the
  // desktop's drag and drop delivers them.
  void Drop(const std::vector<std::string>& paths, QWidget* window = nullptr) {
    if (window == nullptr) window = shell_.window();
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data.setUrls(urls);
    QPoint at(100, 50);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
  }
  // Calls a method of the tray icon's StatusNotifierItem (as the desktop's
  // notification area does: "Activate", "ContextMenu") at (0, 0); false
  // when no icon is registered.
  bool CallTrayIcon(const char* method) {
    QDBusInterface watcher("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher");
    QStringList items = watcher.property("RegisteredStatusNotifierItems").toStringList();
    if (items.isEmpty()) return false;
    QString item = items.back();
    const qsizetype slash = item.indexOf('/');
    QDBusMessage call = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash),
                                                       "org.kde.StatusNotifierItem", method);
    call << 0 << 0;
    QDBusConnection::sessionBus().asyncCall(call);
    return true;
  }
  std::string Playing() const {
    PlaybackEngine* e = shell_.engine();
    return e->IsOpen() ? e->filePath() : std::string();
  }

  TempDir dir_;
  PlayerShell shell_;
};

}  // namespace lumo
