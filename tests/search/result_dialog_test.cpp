// The result dialog on a virtual X server (Xvfb started here), shown from
// another thread as the lyric search worker shows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/qt/result_dialog_qt.h"

namespace lumo {
namespace {

// Xvfb on a display it picks itself (-displayfd), killed at exit.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // Never outlives the test; SIGTERM lets it remove its lock and socket.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The display number and a newline, once the server is ready. The
    // pipe stays open: the server fails when its write finds it closed.
    readEnd_ = fds[0];
    std::string number;
    char c;
    while (read(readEnd_, &c, 1) == 1 && c != '\n') number += c;
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (readEnd_ >= 0) close(readEnd_);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  int readEnd_ = -1;
  std::string display_;
};

// One application for the test process, on its own virtual display. It
// is never destroyed: it lives until the process ends.
QApplication* App() {
  static VirtualDisplay* xvfb = new VirtualDisplay;
  static QApplication* app = [] {
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_search";
    static char* argv[] = {name, nullptr};
    auto* made = new QApplication(argc, argv);
    InstallQtResultDialog();
    return made;
  }();
  return app;
}

const std::vector<ResultDialogRow> kRows = {{"周杰伦", "晴天 (live)", "", -1, -1},
                                            {"Beyoncé", "Halo", "", -1, -1},
                                            {"王菲", "約定 🎵", "", -1, -1}};

int VisibleDialogs() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QDialog*>(w) && w->isVisible()) ++count;
  }
  return count;
}

// The dialog's user-interface thread runs it in an event loop of its own,
// so the test acts from a timer: `act` runs in that loop once the dialog
// is on screen.
void WhenDialogOpens(std::function<void(QDialog*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog && dialog->isVisible() && !qobject_cast<QMessageBox*>(w)) {
        poll->stop();
        poll->deleteLater();
        act(dialog);
        return;
      }
    }
  });
  poll->start();
}

// Shows the dialog from a worker thread, as the lyric search does, and
// returns its answer once the test's actions closed it.
int ShowFromWorker(std::vector<ResultDialogRow> rows, const std::atomic<bool>* cancel = nullptr,
                   std::string songName = "晴天") {
  std::future<int> answer = std::async(std::launch::async, [rows, cancel, songName] {
    return ShowResultDialog(songName, rows, cancel);
  });
  bool done = QTest::qWaitFor(
      [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
  EXPECT_TRUE(done) << "the dialog did not close";
  return done ? answer.get() : -2;
}

TEST(ResultDialog, ListsTheHitsAndAClickPicksWhileFramesGoOn) {
  ASSERT_NE(App(), nullptr);
  int frames = 0;
  QTimer frameTimer;
  QObject::connect(&frameTimer, &QTimer::timeout, [&] { ++frames; });
  frameTimer.start(33);
  bool acted = false;
  WhenDialogOpens([&](QDialog* dialog) {
    acted = true;
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("字幕列表 - 晴天"));
    EXPECT_FALSE(dialog->isModal());
    auto* list = dialog->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* header = list->headerItem();
    EXPECT_EQ(header->text(0), QString::fromUtf8("编号"));
    EXPECT_EQ(header->text(1), QString::fromUtf8("歌手"));
    EXPECT_EQ(header->text(2), QString::fromUtf8("歌曲"));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Site hits tell no album, length or sync: those columns stay hidden.
    for (int column = 3; column < 6; ++column) EXPECT_TRUE(list->isColumnHidden(column));
    for (int i = 0; i < 3; ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      EXPECT_EQ(row->text(0), QString::number(i + 1));
      EXPECT_EQ(row->text(1).toStdString(), kRows[i].artist);
      EXPECT_EQ(row->text(2).toStdString(), kRows[i].title);
      // Columns fit their widest text.
      EXPECT_GE(list->columnWidth(2), list->fontMetrics().horizontalAdvance(row->text(2)));
    }
    // The player's frames go on while the dialog is open.
    int framesBefore = frames;
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= framesBefore + 3; }, 60000));
    QRect second = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  });
  EXPECT_EQ(ShowFromWorker(kRows), 1);
  EXPECT_TRUE(acted);
  EXPECT_EQ(VisibleDialogs(), 0);
}

TEST(ResultDialog, TheCloseBoxPicksNothing) {
  ASSERT_NE(App(), nullptr);
  WhenDialogOpens([&](QDialog* dialog) {
    dialog->close();  // what the window system's close box does
  });
  EXPECT_EQ(ShowFromWorker(kRows), -1);
}

// The buttons pick the selected row or nothing; the dialog is as wide as
// its columns and stands beside the player's window, not over it (right of
// it when there is room, else left of it).
TEST(ResultDialog, ButtonsAndAPlaceBesideThePlayer) {
  ASSERT_NE(App(), nullptr);
  const std::vector<ResultDialogRow> rows = {
      {"周杰伦", "晴天", "叶惠美", 269, 1},
      {"A very long artist name that runs on and on", "And a title longer than most", "Album", 10, 0}};
  struct Case {
    const char* name;
    QPoint player;       // where the player's window stands
    const char* button;  // the button pressed
    int answer;
  } cases[] = {
      {"room on the right", QPoint(40, 60), "确定", 1},
      {"no room on the right", QPoint(900, 60), "取消", -1},
  };
  for (const Case& c : cases) {
    QWidget player(nullptr, Qt::Window | Qt::FramelessWindowHint);
    player.setGeometry(QRect(c.player, QSize(300, 220)));
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    QRect dialogPlace;
    int columns = 0;
    WhenDialogOpens([&](QDialog* dialog) {
      dialogPlace = dialog->frameGeometry();
      auto* list = dialog->findChild<QTreeWidget*>();
      for (int column = 0; column < list->columnCount(); ++column) {
        if (!list->isColumnHidden(column)) columns += list->columnWidth(column);
      }
      QTest::keyClick(list, Qt::Key_Down);
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(c.button)) button->click();
      }
    });
    EXPECT_EQ(ShowFromWorker(rows), c.answer) << c.name;
    EXPECT_FALSE(dialogPlace.intersects(player.frameGeometry())) << c.name;
    EXPECT_EQ(dialogPlace.left() > player.frameGeometry().right(), c.player.x() < 500) << c.name;
    EXPECT_GE(dialogPlace.width(), columns) << c.name;
  }
}

// The keys: Enter picks the selected row (the first one when the list
// opens, the list's own keys move it), Escape closes without a pick.
TEST(ResultDialog, EnterPicksTheSelectedRowAndEscapeCloses) {
  ASSERT_NE(App(), nullptr);
  struct Case {
    std::vector<Qt::Key> keys;
    int answer;
  } cases[] = {
      {{Qt::Key_Return}, 0},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, 2},
      {{Qt::Key_Down, Qt::Key_Escape}, -1},
  };
  for (const Case& c : cases) {
    WhenDialogOpens([&](QDialog* dialog) {
      auto* list = dialog->findChild<QTreeWidget*>();
      list->setFocus();
      for (Qt::Key key : c.keys) QTest::keyClick(list, key);
    });
    EXPECT_EQ(ShowFromWorker(kRows), c.answer) << c.keys.size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleDialogs() == 0; }, 60000));
  }
}

// The lyrics service's records tell album, length and whether the lyrics
// are time-stamped; the dialog names the song above the list too.
TEST(ResultDialog, ServiceRecordsShowAlbumLengthAndSync) {
  ASSERT_NE(App(), nullptr);
  const std::vector<ResultDialogRow> records = {{"周杰伦", "晴天", "叶惠美", 269, 1},
                                                {"Someone & Co", "Sunny", "", -1, 0}};
  QStringList first, second;
  QString label;
  WhenDialogOpens([&](QDialog* dialog) {
    auto* list = dialog->findChild<QTreeWidget*>();
    if (auto* song = dialog->findChild<QLabel*>("Song")) label = song->text();
    for (int column = 0; column < 6; ++column) {
      EXPECT_FALSE(list->isColumnHidden(column));
      first << list->topLevelItem(0)->text(column);
      second << list->topLevelItem(1)->text(column);
    }
    EXPECT_EQ(list->headerItem()->text(3), QString::fromUtf8("专辑"));
    EXPECT_EQ(list->headerItem()->text(4), QString::fromUtf8("时长"));
    EXPECT_EQ(list->headerItem()->text(5), QString::fromUtf8("同步"));
    dialog->close();
  });
  EXPECT_EQ(ShowFromWorker(records, nullptr, "周杰伦 - 晴天"), -1);
  EXPECT_EQ(label, QString::fromUtf8("周杰伦 - 晴天"));
  EXPECT_EQ(first, (QStringList{"1", QString::fromUtf8("周杰伦"), QString::fromUtf8("晴天"),
                                QString::fromUtf8("叶惠美"), "4:29", QString::fromUtf8("是")}));
  EXPECT_EQ(second, (QStringList{"2", "Someone & Co", "Sunny", "", "", QString::fromUtf8("否")}));
}

TEST(ResultDialog, DoubleClickOnAnEmptyListShowsTheNoticeAndStaysOpen) {
  ASSERT_NE(App(), nullptr);
  QString notice, caption;
  bool stayed = false;
  WhenDialogOpens([&](QDialog* dialog) {
    auto* list = dialog->findChild<QTreeWidget*>();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    QTimer::singleShot(0, [&] {
      (void)QTest::qWaitFor(
          [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 60000);
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        notice = box->text();
        caption = box->windowTitle();
        box->accept();
      }
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));  // nothing to pick
    stayed = dialog->isVisible();
    dialog->close();
  });
  EXPECT_EQ(ShowFromWorker({}), -1);
  EXPECT_EQ(notice, "No Items in ListView");
  EXPECT_EQ(caption, "Error");
  EXPECT_TRUE(stayed);
}

TEST(ResultDialog, CancelClosesTheDialog) {
  ASSERT_NE(App(), nullptr);
  std::atomic<bool> cancel{false};
  WhenDialogOpens([&](QDialog*) { cancel = true; });
  EXPECT_EQ(ShowFromWorker(kRows, &cancel), -1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleDialogs() == 0; }, 60000));
}

// The program quitting ends every event loop, the dialog's too: that is
// no answer of the user's, and the search must not take it for "none".
TEST(ResultDialog, QuittingUnderTheDialogIsNoAnswer) {
  ASSERT_NE(App(), nullptr);
  WhenDialogOpens([&](QDialog*) { QCoreApplication::exit(0); });
  EXPECT_EQ(ShowFromWorker(kRows), kResultDialogAbandoned);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QDialog*>(w)) w->close();
  }
}

}  // namespace
}  // namespace lumo
