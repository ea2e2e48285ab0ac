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
#include "lyrics/lyric_search_worker.h"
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

// Starts the player on a copy of the test song named `name` (in `songs`),
// with `settings` ([Main] lines, each ending in CR LF) and the test
// authority in its Lumo.ini (in `home`), and waits until it plays.
::testing::AssertionResult PlaySong(PlayerShell& shell, const TempDir& home, const TempDir& songs,
                                    const std::string& settings, const std::string& name) {
  test::WriteFile(home / "Lumo.ini",
                  "[Main]\r\n" + settings + "LyricCaFile=" + test::Authorities().caFile + "\r\n");
  std::string song = songs / name;
  std::filesystem::copy_file(test::TestData("he2-stereo.m4a"), song);
  if (!shell.StartUp({song}, home.path()))
    return ::testing::AssertionFailure() << "the player did not start";
  if (!QTest::qWaitForWindowExposed(shell.window(), kPatience))
    return ::testing::AssertionFailure() << "no window";
  if (!QTest::qWaitFor([&] { return shell.engine()->IsOpen(); }, kPatience))
    return ::testing::AssertionFailure() << "the song does not play";
  return ::testing::AssertionSuccess();
}

// Switches lyric mode with a click on the lyric button.
::testing::AssertionResult ClickLyricButton(PlayerShell& shell) {
  auto r = test::Run({"xdotool", "mousemove", "--window", std::to_string(shell.window()->winId()),
                      "220", "110", "click", "1"});
  if (r.status != 0) return ::testing::AssertionFailure() << r.err;
  return ::testing::AssertionSuccess();
}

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
  ASSERT_TRUE(shell.StartUp({song}, home.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  // The command line's song is taken once the window shows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.playlist().Count() == 1; }, kPatience));
  ASSERT_EQ(shell.playlist().Count(), 1);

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
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().lyricMode == 1; }, kPatience));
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.lyrics().timeline.empty(); }, kPatience));
  EXPECT_EQ(shell.lyrics().timeline.lines().begin()->second, "故事的小黄花");
  shell.ShutDown();
}

// The result dialog in the player, driven by the keyboard: it names the
// song, shows the site's entities decoded; Down and Enter pick the
// second hit, Escape closes it without a pick and marks the song as
// searched (an empty lyric file, nothing reloaded).
TEST(LyricSearchWindow, TheDialogNamesTheSongAndTakesEnterAndEscape) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  struct Case {
    std::vector<std::string> keys;
    std::string stored;
  } cases[] = {{{"Down", "Return"}, "[00:00.10]second\n"}, {{"Escape"}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front());
    test::LyricServer site({{200, "/search?q=%E6%99%B4%E5%A4%A9",
                             test::SiteAHit("7", "晴天", "Someone &amp; Co") +
                                 test::SiteAHit("8", "晴天 &#8545;", "周杰伦")},
                            {200, "/download/lrc/8", "[00:00.10]second\n"}});
    TempDir home, songs;
    PlayerShell shell;
    ASSERT_TRUE(PlaySong(shell, home, songs,
                         "PlayMode=0\r\nLyricSources=siteA\r\nLyricSiteA=" + site.base() + "\r\n",
                         "晴天.m4a"));

    // The dialog's own event loop runs while it is open: a timer finds it
    // and gives it the keyboard.
    QStringList title, artists, titles;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible() || !title.isEmpty()) continue;
        auto* list = dialog->findChild<QTreeWidget*>();
        if (!list || list->topLevelItemCount() != 2) continue;
        title << dialog->windowTitle();
        for (int i = 0; i < 2; ++i) {
          artists << list->topLevelItem(i)->text(1);
          titles << list->topLevelItem(i)->text(2);
        }
        std::vector<std::string> xdo = {"xdotool", "windowfocus", "--sync",
                                        std::to_string(dialog->winId()), "key"};
        xdo.insert(xdo.end(), c.keys.begin(), c.keys.end());
        auto r = test::Run(xdo);
        EXPECT_EQ(r.status, 0) << r.err;
      }
    });
    poll.start(20);
    ASSERT_TRUE(ClickLyricButton(shell));
    std::string stored = home / "Lyrics/晴天.lrc";
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::FileExists(stored); }, kPatience));
    EXPECT_EQ(test::ReadFile(stored), c.stored);
    EXPECT_EQ(title, QStringList{QString::fromUtf8("字幕列表 - 晴天")});
    EXPECT_EQ(artists, (QStringList{"Someone & Co", QString::fromUtf8("周杰伦")}));
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("晴天"), QString::fromUtf8("晴天 Ⅱ")}));
    EXPECT_EQ(site.Requests().size(), c.stored.empty() ? 1u : 2u);
    if (!c.stored.empty()) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.lyrics().timeline.empty(); }, kPatience));
      EXPECT_EQ(shell.lyrics().timeline.lines().begin()->second, "second");
    } else {
      EXPECT_TRUE(QTest::qWaitFor(
          [] { return WaitForLyricSearchIdle(std::chrono::milliseconds(0)); }, kPatience));
      EXPECT_TRUE(shell.lyrics().timeline.empty());
    }
    shell.ShutDown();
  }
}

// With the lyrics service answering one record for a playing song without
// lyrics, switching lyric mode on is enough: the lyrics are stored and
// shown without any dialog.
TEST(LyricSearchWindow, LyricModeOnFindsTheServiceRecordWithoutADialog) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::LyricServer service(
      {{200, "/api/get?track_name=%E6%99%B4%E5%A4%A9&artist_name=%E5%91%A8%E6%9D%B0%E4%BC%A6"
             "&duration=6",
        "{\"id\":1,\"trackName\":\"晴天\",\"duration\":6,"
        "\"syncedLyrics\":\"[00:00.10]故事的小黄花\\n[00:03.00]从出生那年就飘着\\n\"}"}});
  TempDir home, songs;
  PlayerShell shell;
  // Normal play mode: the song does not start again by itself.
  ASSERT_TRUE(PlaySong(shell, home, songs, "PlayMode=0\r\nLrclibBase=" + service.base() + "\r\n",
                       "周杰伦 - 晴天.m4a"));
  bool dialogSeen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(w) && w->isVisible()) dialogSeen = true;
    }
  });
  poll.start(20);
  ASSERT_TRUE(ClickLyricButton(shell));
  std::string stored = home / "Lyrics/周杰伦 - 晴天.lrc";
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::FileExists(stored); }, 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.lyrics().timeline.empty(); }, kPatience));
  EXPECT_EQ(shell.lyrics().timeline.lines().begin()->second, "故事的小黄花");
  EXPECT_FALSE(dialogSeen);
  shell.ShutDown();
}

// While the search for the playing song waits on the service, the panel
// shows the search line; when it ends with nothing, the no-lyrics notice.
TEST(LyricSearchWindow, ThePanelShowsTheSearchWhileItWaits) {
  if (!std::filesystem::exists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::LyricServer service(
      {{404,
        "/api/get?track_name=%E6%99%B4%E5%A4%A9&artist_name=%E5%91%A8%E6%9D%B0%E4%BC%A6"
        "&duration=6",
        "{GATE}"}});
  TempDir home, songs;
  PlayerShell shell;
  ASSERT_TRUE(PlaySong(shell, home, songs, "PlayMode=0\r\nLrclibBase=" + service.base() + "\r\n",
                       "周杰伦 - 晴天.m4a"));
  ASSERT_TRUE(ClickLyricButton(shell));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.lyrics().timeline.noticeSearching; }, kPatience));
  std::string stored = home / "Lyrics/周杰伦 - 晴天.lrc";
  EXPECT_FALSE(test::FileExists(stored));
  service.OpenGate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::FileExists(stored); }, kPatience));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.lyrics().timeline.noticeSearching; }, kPatience));
  EXPECT_TRUE(shell.lyrics().timeline.empty());
  EXPECT_EQ(test::ReadFile(stored), "");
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
  ASSERT_TRUE(shell.StartUp({song}, home.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shell.engine()->IsOpen(); }, kPatience));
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
