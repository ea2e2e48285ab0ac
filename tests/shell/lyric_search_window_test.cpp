// The lyric search in the player: lyric mode on, a song without lyrics
// plays, the result dialog opens over the running player, one click on a
// hit stores the lyrics and the timeline shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "../search/lyric_server.h"
#include "engine/playback_engine.h"
#include "lyrics/lyric_timeline.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "shell/main_window.h"
#include "shell/player_shell.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;

constexpr int kPatience = 60000;  // ms; only catches hangs

TEST(LyricSearchWindow, OneClickInTheListStoresAndShowsTheLyrics) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::LyricServer site(
      {{200, "/search?q=%E6%99%B4%E5%A4%A9",
        test::SiteAHit("7", "晴天", "周杰伦") + test::SiteAHit("8", "晴天 (live)", "周杰伦")},
       {200, "/download/lrc/8", "\xEF\xBB\xBF[00:00.10]故事的小黄花\n"}});
  TempDir home, songs;
  test::WriteFile(home / "Lumo.ini", "[Main]\r\nLyricSources=siteA\r\nLyricSiteA=" + site.base() +
                                         "\r\nLyricCaFile=" + test::Authorities().caFile + "\r\n");
  std::string song = songs / "晴天.m4a";
  std::filesystem::copy_file(test::TestData("he2-stereo.m4a"), song);

  PlayerShell shell;
  ASSERT_TRUE(shell.StartUp({QString::fromStdString(song)}, home.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  // The command line's song is taken once the window shows.
  ASSERT_TRUE(QTest::qWaitFor([] { return thePlaylist.Count() == 1; }, kPatience));
  ASSERT_EQ(thePlaylist.Count(), 1);

  // The dialog runs in an event loop of its own: the click comes from a
  // timer that finds it there, as xdotool's click on the second row.
  bool clicked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (!dialog || !dialog->isVisible() || clicked) continue;
      auto* list = dialog->findChild<QTreeWidget*>();
      if (!list || list->topLevelItemCount() != 2) continue;
      clicked = true;
      QPoint at =
          list->viewport()->mapTo(dialog, list->visualItemRect(list->topLevelItem(1)).center());
      auto r = test::Run({"xdotool", "mousemove", "--window", std::to_string(dialog->winId()),
                          std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
      EXPECT_EQ(r.status, 0) << r.err;
    }
  });
  poll.start(20);

  // Lyric mode on, then the song starts again: no lyric file, so it is searched.
  auto lyricButton = std::to_string(220), buttonRow = std::to_string(110);
  ASSERT_EQ(test::Run({"xdotool", "mousemove", "--window", std::to_string(shell.window()->winId()),
                       lyricButton, buttonRow, "click", "1"})
                .status,
            0);
  ASSERT_TRUE(QTest::qWaitFor([] { return lyricMode == 1; }, kPatience));
  std::string stored = home / "Lyrics/晴天.lrc";
  EXPECT_FALSE(test::FileExists(stored));
  // Stop, then play: the song starts again and loads its lyrics.
  for (int x : {107, 128}) {
    ASSERT_EQ(
        test::Run({"xdotool", "mousemove", "--window", std::to_string(shell.window()->winId()),
                   std::to_string(x), buttonRow, "click", "1"})
            .status,
        0);
    QTest::qWait(300);
  }

  ASSERT_TRUE(QTest::qWaitFor([&] { return test::FileExists(stored); }, kPatience));
  EXPECT_TRUE(clicked);
  EXPECT_EQ(test::ReadFile(stored), "[00:00.10]故事的小黄花\n");
  EXPECT_EQ(site.Requests().back(), "/download/lrc/8");
  ASSERT_TRUE(QTest::qWaitFor([] { return !theLyricTimeline.empty(); }, kPatience));
  EXPECT_EQ(theLyricTimeline.lines().begin()->second, "故事的小黄花");
  shell.ShutDown();
}

// With the lyrics service answering one record for a playing song without
// lyrics, switching lyric mode on is enough: the lyrics are stored and
// shown without any dialog.
TEST(LyricSearchWindow, LyricModeOnFindsTheServiceRecordWithoutADialog) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::LyricServer service(
      {{200, "/api/get?track_name=%E6%99%B4%E5%A4%A9&artist_name=%E5%91%A8%E6%9D%B0%E4%BC%A6"
             "&album_name=&duration=6",
        "{\"id\":1,\"trackName\":\"晴天\",\"duration\":6,"
        "\"syncedLyrics\":\"[00:00.10]故事的小黄花\\n[00:03.00]从出生那年就飘着\\n\"}"}});
  TempDir home, songs;
  // Normal play mode: the song does not start again by itself.
  test::WriteFile(home / "Lumo.ini", "[Main]\r\nPlayMode=0\r\nLrclibBase=" + service.base() +
                                         "\r\nLyricCaFile=" + test::Authorities().caFile + "\r\n");
  std::string song = songs / "周杰伦 - 晴天.m4a";
  std::filesystem::copy_file(test::TestData("he2-stereo.m4a"), song);

  PlayerShell shell;
  ASSERT_TRUE(shell.StartUp({QString::fromStdString(song)}, home.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  bool dialogSeen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(w) && w->isVisible()) dialogSeen = true;
    }
  });
  poll.start(20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.engine()->playing.load() == 1; }, kPatience));
  ASSERT_EQ(test::Run({"xdotool", "mousemove", "--window", std::to_string(shell.window()->winId()),
                       "220", "110", "click", "1"})
                .status,
            0);
  std::string stored = home / "Lyrics/周杰伦 - 晴天.lrc";
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::FileExists(stored); }, 15000));
  ASSERT_TRUE(QTest::qWaitFor([] { return !theLyricTimeline.empty(); }, kPatience));
  EXPECT_EQ(theLyricTimeline.lines().begin()->second, "故事的小黄花");
  EXPECT_FALSE(dialogSeen);
  shell.ShutDown();
}

// Quitting while a search in traditional mode waits for its site: the
// search (which made its words with the BIG5/GBK tables) ends, nothing is
// stored, and the tables are freed only once it has. scripts/sanitize.sh
// runs this under AddressSanitizer, which reports a read of freed tables.
TEST(LyricSearchWindow, QuittingDuringATraditionalModeSearchEndsItFirst) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::LyricServer site({}, test::ServerKind::kSilent);
  TempDir home, songs;
  test::WriteFile(home / "Lumo.ini",
                  "[Main]\r\nPlayMode=0\r\nLyricSources=siteA\r\nLyricSiteA=" + site.base() +
                      "\r\nLyricCaFile=" + test::Authorities().caFile + "\r\n");
  std::string song = songs / "头发 - 歌手.m4a";
  std::filesystem::copy_file(test::TestData("he2-stereo.m4a"), song);
  SetAnsiCodePage(kCodePageBig5);
  struct Restore {
    ~Restore() { SetAnsiCodePage(0); }
  } restore;

  PlayerShell shell;
  ASSERT_TRUE(shell.StartUp({QString::fromStdString(song)}, home.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.engine()->playing.load() == 1; }, kPatience));
  ASSERT_EQ(test::Run({"xdotool", "mousemove", "--window", std::to_string(shell.window()->winId()),
                       "220", "110", "click", "1"})
                .status,
            0);
  // The search has made its words and waits for the site.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !site.Requests().empty(); }, kPatience));
  shell.ShutDown();
  // A search ended by quitting stores nothing.
  for (const auto& file : std::filesystem::recursive_directory_iterator(home.path())) {
    EXPECT_NE(file.path().extension(), ".lrc") << file.path();
  }
}

}  // namespace
}  // namespace lumo
