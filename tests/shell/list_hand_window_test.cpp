// The list under the user's hand in the real window: a list scrolled away
// from the playing song stays where it is when the song changes, and a
// Shift range deleted with the Delete key (asked and answered Yes) removes
// exactly the entries that were chosen; answered No, none.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"
#include "window_fixture.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

int RowY(int k) { return 30 + 12 * k + 5; }

class ListHandTest : public WindowTest {
 protected:
  // `count` songs of their own names (00.m4a ...), the first playing.
  void StartWithSongs(int count) {
    Start();
    for (int i = 0; i < count; ++i) {
      const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + ".m4a";
      fs::copy_file(TestData(i % 2 ? "he2-stereo.m4a" : "long-he1.m4a"), songs_ / name);
      paths_.push_back(songs_ / name);
    }
    Drop(paths_);
    ASSERT_TRUE(WaitFor([&] { return playlist().Count() == count; }));
    playlist().currentSongNo = 1;
    Click(kPlay);
    ASSERT_TRUE(WaitFor([&] { return Playing() == paths_[0]; }));
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> listed;
    for (int n = 1; n <= playlist().Count(); ++n) listed.push_back(*playlist().PathOf(n));
    return listed;
  }
  ListState& List() { return shell_.frame()->state().list; }
  // Turns the wheel down over the list `rows` times, each turn taken by
  // a frame before the next.
  void ScrollDown(int rows) {
    MoveTo(kList);
    for (int i = 0; i < rows; ++i) {
      const int top = List().scrollTop;
      Xdo({"click", "5"});
      ASSERT_TRUE(WaitFor([&] { return List().scrollTop == top + 1; }));
    }
  }
  // Answers the next Yes/No box with the button `answer` ("是" or "否");
  // its text is kept in *question.
  void Answer(const char* answer, QString* question) {
    auto* watch = new QTimer(shell_.window());
    QObject::connect(watch, &QTimer::timeout, [=] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      *question = box->windowTitle() + ": " + box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(answer)) b->click();
      watch->deleteLater();
    });
    watch->start(20);
  }
  TempDir songs_;
  std::vector<std::string> paths_;
};

TEST_F(ListHandTest, AScrolledListStaysWhenTheSongChanges) {
  StartWithSongs(30);
  ScrollDown(12);
  Click(kNext);  // the hand goes from the list to the next button
  ASSERT_TRUE(WaitFor([&] { return playlist().currentSongNo == 2 && !Playing().empty(); }));
  EXPECT_EQ(List().scrollTop, 12);
}

TEST_F(ListHandTest, ShiftRangeAndDeleteRemoveExactlyTheChosenEntries) {
  StartWithSongs(12);
  ScrollDown(4);
  Click({100, RowY(1)});  // entry 5
  ASSERT_TRUE(WaitFor([&] { return List().selection == std::set<int>{5}; }));
  // The hand pauses: two clicks within the double-click time are one double-click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  Xdo({"keydown", "shift"});
  Click({100, RowY(3)});  // to entry 7
  Xdo({"keyup", "shift"});
  ASSERT_TRUE(WaitFor([&] {
    return List().selection == std::set<int>{5, 6, 7};
  })) << testing::PrintToString(List().selection);
  std::vector<std::string> expected = Listed();
  expected.erase(expected.begin() + 5, expected.begin() + 8);

  QString question;
  Answer("否", &question);
  Xdo({"key", "Delete"});
  ASSERT_TRUE(WaitFor([&] { return !question.isEmpty(); }));
  EXPECT_EQ(question.toStdString(), "Lumo: 确定要从播放列表中删除这 3 首歌曲吗?");
  EXPECT_EQ(playlist().Count(), 12);

  question.clear();
  Answer("是", &question);
  Xdo({"key", "Delete"});
  ASSERT_TRUE(WaitFor([&] { return playlist().Count() == 9; }));
  EXPECT_EQ(Listed(), expected);
  EXPECT_EQ(Playing(), paths_[0]) << "the playing song stays";
}

}  // namespace
}  // namespace lumo
