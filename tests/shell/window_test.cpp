// The player's real window on the virtual X server: xdotool moves the
// pointer, clicks and types as a user would; the tests wait for what the
// window, the engine, the menu and the settings file show.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "graphics/skin.h"
#include "platform/code_page.h"
#include "platform/glyph_rasterizer.h"
#include "playlist/playlist.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"
#include "shell/frame_driver.h"
#include "shell/main_window.h"
#include "shell/player_shell.h"
#include "shell/popup_menu.h"
#include "shell/tray_icon.h"
#include "support/test_support.h"
#include "text/chinese_conversion.h"
#include "window_fixture.h"

namespace lumo {
namespace {

TEST_F(WindowTest, MapsWithItsSkinShapeWhereStartUpPutsIt) {
  Start();
  auto info = test::Run({"xwininfo", "-shape", "-id", WindowId()});
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("Map State: IsViewable"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("-geometry 300x220+490+290"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Window shape extents:  300x120+0+0"), std::string::npos) << info.out;

  // The X server's outline is the skin's: every run of the top 120 rows.
  auto runs = RegionFromSurface(shell_.skin().compositionSurface.get(), 300, 120, kSkinKeyColour);
  ASSERT_TRUE(runs && !runs->empty());
  QRegion expected;
  for (const Rect& r : *runs) expected += QRect(r.left, r.top, r.width(), r.height());
  EXPECT_TRUE(shell_.window()->mask().xored(expected).isEmpty());

  // The screen shows the composition surface itself inside the outline,
  // once the frames have stopped (the pointer is away) and the last one
  // is on the screen.
  Xdo({"mousemove", "0", "0"});
  ASSERT_TRUE(WaitFor([&] {
    return shell_.frame()->state().frameStage == FrameStage::kRunning &&
           !shell_.driver()->Scheduled();
  }));
  shell_.window()->repaint();
  TempDir shot;
  auto picture = test::Run(
      {"import", "-window", "root", "-crop", "300x120+490+290", "+repage", shot / "window.png"});
  ASSERT_EQ(picture.status, 0) << picture.err;
  QImage screen(QString::fromStdString(shot / "window.png"));
  ASSERT_EQ(screen.size(), QSize(300, 120));
  int compared = 0, different = 0;
  for (const Rect& r : *runs) {
    for (int x = r.left; x < r.right; x += 3) {
      Rgb want = shell_.skin().compositionSurface->ColourAt(x, r.top);
      QRgb got = screen.pixel(x, r.top);
      ++compared;
      if (std::abs(qRed(got) - want.r) > 8 || std::abs(qGreen(got) - want.g) > 8 ||
          std::abs(qBlue(got) - want.b) > 8) {
        ++different;
      }
    }
  }
  EXPECT_GT(compared, 5000);
  EXPECT_EQ(different, 0) << different << " of " << compared;
}

// The faces of the first picture are matched once and remembered beside
// the settings; a later start opens them from there and draws the same.
TEST_F(WindowTest, AStartWithRememberedFacesDrawsTheSamePicture) {
  auto picture = [](PlayerShell& shell) {
    std::vector<uint32_t> pixels;
    const Surface& surface = *shell.skin().compositionSurface;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 300; ++x) {
        const Rgb c = surface.ColourAt(x, y);
        pixels.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
      }
    return pixels;
  };
  auto settled = [&](PlayerShell& shell) {
    return WaitFor([&] {
      return shell.startedBehindWindow() &&
             shell.frame()->state().frameStage == FrameStage::kRunning &&
             !shell.driver()->Scheduled();
    });
  };
  Xdo({"mousemove", "0", "0"});
  const FontMatchCounts before = FontMatchCountsNow();
  Start();
  ASSERT_TRUE(settled(shell_));
  const FontMatchCounts first = FontMatchCountsNow();
  EXPECT_EQ(first.remembered, before.remembered);
  EXPECT_GT(first.matched, before.matched);
  const std::string record = test::ReadFile(dir_ / "FontMatches.cache");
  EXPECT_NE(record.find("match\t10\tVerdana\t"), std::string::npos) << record;
  const std::vector<uint32_t> matched = picture(shell_);
  shell_.ShutDown();

  PlayerShell again;
  ASSERT_TRUE(again.StartUp({}, dir_.path()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(again.window(), kPatience));
  ASSERT_TRUE(settled(again));
  const FontMatchCounts second = FontMatchCountsNow();
  EXPECT_EQ(second.matched, first.matched);
  EXPECT_GT(second.remembered, first.remembered);
  EXPECT_TRUE(picture(again) == matched);
  EXPECT_EQ(test::ReadFile(dir_ / "FontMatches.cache"), record);
  again.ShutDown();
}

TEST_F(WindowTest, PlayPauseStopAndNextOverRealSongs) {
  Start();
  const std::string first = TestData("long-he1.m4a"), second = TestData("he2-stereo.m4a");
  Drop({first, second});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() == 2; }));
  EXPECT_EQ(playlist().currentSongNo, 2);  // dropped on an empty list: the last is current
  EXPECT_EQ(Playing(), "");

  Click(kPlay);
  ASSERT_TRUE(WaitFor([&] { return Playing() == second; }));
  const auto audio = std::filesystem::path(std::getenv("SDL_DISKAUDIOFILE"));
  ASSERT_TRUE(WaitFor(
      [&] { return std::filesystem::exists(audio) && std::filesystem::file_size(audio) > 44100; }));

  Click(kPlay);  // the same button pauses
  ASSERT_TRUE(WaitFor([&] { return shell_.engine()->IsPaused(); }));
  Click(kPlay);
  ASSERT_TRUE(WaitFor([&] { return !shell_.engine()->IsPaused(); }));
  EXPECT_EQ(Playing(), second);

  Click(kStop);
  ASSERT_TRUE(WaitFor([&] { return Playing().empty(); }));

  Click(kNext);  // list repeat: after the last comes the first
  ASSERT_TRUE(WaitFor([&] { return Playing() == first; }));
  EXPECT_EQ(playlist().currentSongNo, 1);
}

TEST_F(WindowTest, TheNextSongStartsWhenOneEnds) {
  Start();
  const std::string first = TestData("short-lc.m4a"), second = TestData("he2-stereo.m4a");
  Drop({first, second});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() == 2; }));
  MoveTo({60, 35});  // a double click on the first row plays it
  Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_TRUE(WaitFor([&] { return Playing() == first; }));
  // The engine's end of song reaches the window's thread, which starts
  // the next song by the play mode.
  ASSERT_TRUE(WaitFor([&] { return Playing() == second; }));
  EXPECT_EQ(playlist().currentSongNo, 2);
}

TEST_F(WindowTest, RightClickMenuCommandChangesSettingAndCheckMark) {
  Start();
  ASSERT_EQ(shell_.settings().alwaysOnTop, 0);
  PopupMenu& menu = *shell_.menu();
  EXPECT_FALSE(menu.IsChecked(menu::kAlwaysOnTop));
  EXPECT_TRUE(menu.IsChecked(menu::kModeListRepeat));

  Click(kList, 3);
  ASSERT_TRUE(WaitFor([&] { return menu.IsOpen(); }));
  QAction* item = menu.Action(menu::kAlwaysOnTop);
  QPoint at = menu.menu()->mapToGlobal(menu.menu()->actionGeometry(item).center());
  Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
  Xdo({"click", "1"});

  ASSERT_TRUE(WaitFor([&] { return shell_.settings().alwaysOnTop == 1; }));
  EXPECT_TRUE(menu.IsChecked(menu::kAlwaysOnTop));
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_TRUE(shell_.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(shell_.window()->isVisible());
}

// The start sets the marks and texts before the menu is first built: they
// are on it once it is.
TEST(PopupMenuTest, MarksAndTextsSetBeforeTheMenuIsBuiltAreOnIt) {
  PopupMenu menu([](int) {});
  menu.SetChecked(menu::kMuteOn, true);
  menu.SetChecked(menu::kMuteOff, false);
  menu.SetText(menu::kOutputUserFolder, QStringLiteral("/music/out"));
  EXPECT_TRUE(menu.IsChecked(menu::kMuteOn));
  EXPECT_FALSE(menu.IsChecked(menu::kMuteOff));
  EXPECT_EQ(menu.Text(menu::kOutputUserFolder), QStringLiteral("/music/out"));
  EXPECT_TRUE(menu.IsChecked(menu::kModeListRepeat));  // as built
  menu.SetChecked(menu::kMuteOn, false);
  EXPECT_FALSE(menu.IsChecked(menu::kMuteOn));
}

TEST_F(WindowTest, CloseButtonWritesTheSettings) {
  Start();
  // Equalizer on from the keyboard, the key the E indicator shares.
  MoveTo(kList);
  Xdo({"key", "e"});
  ASSERT_TRUE(WaitFor([this] { return shell_.engine()->effects().equalizerOn.load() == 1; }));
  EXPECT_TRUE(shell_.menu()->IsChecked(menu::kEqualizerOn));
  EXPECT_FALSE(shell_.menu()->IsChecked(menu::kEqualizerOff));

  Click(kClose);
  // The window leaves the screen with the frame that saw the click.
  ASSERT_TRUE(WaitFor([&] { return shell_.frame()->state().frameStage != FrameStage::kRunning; }));
  EXPECT_FALSE(shell_.window()->isVisible());
  ASSERT_TRUE(WaitFor([&] { return shell_.quitRequested(); }));
  shell_.ShutDown();
  std::string ini = test::ReadFile(dir_ / "Lumo.ini");
  EXPECT_NE(ini.find("Equalizer=1"), std::string::npos) << ini;
}

// A save that fails tells the user once, in a box, and leaves the file
// the settings name as it was (here a FIFO the settings file links to).
TEST_F(WindowTest, AFailedSaveTellsTheUserOnce) {
  const std::string fifo = dir_ / "settings.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink(fifo.c_str(), (dir_ / "Lumo.ini").c_str()), 0);
  Start();
  QStringList texts;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    texts << box->text();
    box->accept();
  });
  watch.start(20);
  shell_.ShutDown();
  watch.stop();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_NE(texts[0].toStdString().find("设置"), std::string::npos) << texts[0].toStdString();
  EXPECT_NE(texts[0].toStdString().find(dir_ / "Lumo.ini"), std::string::npos);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Songs in a folder that is away (a drive not mounted) stay in the list
// through a start and a quit, are passed over by the next song while away,
// and play once the folder is back.
TEST_F(WindowTest, SongsOfAFolderThatIsAwayStayAndPlayOnceBack) {
  const std::string here = dir_ / "here.m4a", away = dir_ / "drive/away.m4a";
  std::filesystem::create_directory(dir_ / "drive");
  std::filesystem::copy_file(TestData("he2-stereo.m4a"), here);
  std::filesystem::copy_file(TestData("long-he1.m4a"), away);
  test::WriteFile(dir_ / "Lumo.ini",
                  "[Main]\r\nTotalSongNo=2\r\nCurrentSongNo=1\r\n[List]\r\n"
                  "File0000=" +
                      here + "\r\nFile0001=" + away + "\r\n");
  std::filesystem::rename(dir_ / "drive", dir_ / "drive-off");
  {
    PlayerShell shell;
    ASSERT_TRUE(shell.StartUp({}, dir_.path()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
    shell.ShutDown();
  }
  IniFile saved;
  ASSERT_TRUE(saved.Load(dir_ / "Lumo.ini"));
  EXPECT_EQ(saved.sections["List"]["File0001"], away);

  Start();
  ASSERT_EQ(playlist().Count(), 2);
  Click(kNext);  // list repeat: the song away is passed over
  ASSERT_TRUE(WaitFor([&] { return Playing() == here; }));
  std::filesystem::rename(dir_ / "drive-off", dir_ / "drive");
  Click(kNext);
  ASSERT_TRUE(WaitFor([&] { return Playing() == away; }));
}

// Records the regions the window paints.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
  std::vector<QRegion> regions;
};

TEST_F(WindowTest, APresentPaintsOnlyThePixelsThatChanged) {
  Start();
  Xdo({"mousemove", "0", "0"});
  ASSERT_TRUE(WaitFor([&] {
    return shell_.frame()->state().frameStage == FrameStage::kRunning &&
           !shell_.driver()->Scheduled();
  }));
  PaintRecorder recorder;
  shell_.window()->installEventFilter(&recorder);
  // Once start-up's own frames are done, nothing changed: nothing is painted.
  ASSERT_TRUE(WaitFor([&] {
    recorder.regions.clear();
    shell_.window()->Present();
    QTest::qWait(200);
    return recorder.regions.empty() && !shell_.driver()->Scheduled();
  }));

  // Two small changes apart: two rectangles, each just their pixels. A
  // change in the hidden lyric panel, below the outline, is not sent.
  Surface& surface = *shell_.skin().compositionSurface;
  auto invert = [&surface](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        surface.SetPixel(x, y, surface.PixelAt(x, y) ^ 0xFFFF);
  };
  const QRect text(100, 30, 10, 5), thumb(20, 90, 4, 2), hidden(50, 150, 8, 8);
  invert(text);
  invert(thumb);
  invert(hidden);
  shell_.window()->Present();
  ASSERT_TRUE(WaitFor([&] { return !recorder.regions.empty(); }));
  QRegion painted;
  for (const QRegion& r : recorder.regions) painted += r;
  EXPECT_EQ(painted, QRegion(text) + QRegion(thumb));
  // The outline grows to the panel: it is all painted anew, with what the
  // panel holds now, and a later present has nothing left to send.
  recorder.regions.clear();
  ASSERT_TRUE(shell_.window()->SetShape(kWindowHeight));
  ASSERT_TRUE(WaitFor([&] { return !recorder.regions.empty(); }));
  EXPECT_TRUE(recorder.regions.back().contains(hidden));
  recorder.regions.clear();
  shell_.window()->Present();
  QTest::qWait(100);
  EXPECT_TRUE(recorder.regions.empty());
  shell_.window()->removeEventFilter(&recorder);
}

TEST_F(WindowTest, TheCommandLineSongPlaysOnceTheWindowShowsItsFirstPicture) {
  const std::string song = TestData("he2-stereo.m4a");
  // The libraries of the sound device and of the web access are not even
  // loaded for the window.
  auto loaded = [](const char* library) {
    return test::ReadFile("/proc/self/maps").find(library) != std::string::npos;
  };
  ASSERT_TRUE(shell_.StartUp({song}, dir_.path()));
  // The window comes first: no song, no sound device, no global keys yet.
  EXPECT_EQ(playlist().Count(), 0);
  EXPECT_FALSE(SoundReady());
  EXPECT_TRUE(Playing().empty());
  EXPECT_FALSE(loaded("libSDL2"));
  EXPECT_FALSE(loaded("libcurl"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell_.window(), kPatience));
  ASSERT_TRUE(WaitFor([&] { return Playing() == song; }));
  EXPECT_TRUE(SoundReady());
  EXPECT_TRUE(loaded("libSDL2"));
  EXPECT_EQ(playlist().Count(), 1);
  EXPECT_GE(shell_.driver()->framesRun(), 1);
  // The song plays on: the end of the start leaves the sound device as it is.
  ASSERT_TRUE(WaitFor([&] { return shell_.startedBehindWindow(); }));
  EXPECT_TRUE(loaded("libSDL2"));
  EXPECT_EQ(Playing(), song);
}

// A saved list longer than the songs the first picture needs: the rest
// comes behind the window, and whatever comes first (the end of the run,
// a drop, the first picture) finds the list whole.
TEST_F(WindowTest, ALongSavedListIsWholeWhateverComesFirst) {
  const std::string song = TestData("he2-stereo.m4a");
  enum class First { kEnd, kDrop, kPicture };
  for (First first : {First::kEnd, First::kDrop, First::kPicture}) {
    SCOPED_TRACE(static_cast<int>(first));
    TempDir dir;
    std::string text = "[Main]\r\nTotalSongNo=80\r\nCurrentSongNo=70\r\n[List]\r\n";
    for (int i = 0; i < 80; ++i) {
      const std::string path = dir / ("song " + std::to_string(i) + ".m4a");
      test::WriteFile(path, "");
      char key[16];
      std::snprintf(key, sizeof key, "File%04d", i);
      text += std::string(key) + "=" + path + "\r\n";
    }
    test::WriteFile(dir / "Lumo.ini", text);
    PlayerShell shell;
    ASSERT_TRUE(shell.StartUp({}, dir.path()));
    if (first == First::kEnd) {
      shell.ShutDown();
      IniFile saved;
      ASSERT_TRUE(saved.Load(dir / "Lumo.ini"));
      EXPECT_EQ(saved.sections["List"].size(), 80u);
      EXPECT_EQ(saved.sections["List"]["File0079"], dir / "song 79.m4a");
      EXPECT_EQ(saved.GetInt("Main", "CurrentSongNo", 0), 70);
    } else if (first == First::kDrop) {
      Drop({song}, shell.window());
      ASSERT_EQ(shell.playlist().Count(), 81);
      EXPECT_EQ(*shell.playlist().PathOf(81), song);
    } else {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.window(), kPatience));
      ASSERT_TRUE(WaitFor([&] { return shell.startedBehindWindow(); }));
      EXPECT_EQ(shell.playlist().Count(), 80);
      EXPECT_EQ(shell.playlist().currentSongNo, 70);
    }
    shell.ShutDown();
  }
}

// Idle after the start, the player holds no sound libraries (SDL, ALSA):
// they come back with the first song, which plays.
TEST_F(WindowTest, TheSoundLibrariesWaitForTheFirstSongWhenNothingPlaysAtTheStart) {
  auto loaded = [](const char* library) {
    return test::ReadFile("/proc/self/maps").find(library) != std::string::npos;
  };
  Start();
  ASSERT_TRUE(WaitFor([&] { return shell_.startedBehindWindow(); }));
  EXPECT_TRUE(SoundReady());
  EXPECT_FALSE(loaded("libSDL2"));
  EXPECT_FALSE(loaded("libasound"));

  const std::string song = TestData("he2-stereo.m4a");
  Drop({song});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() == 1; }));
  const auto audio = std::filesystem::path(std::getenv("SDL_DISKAUDIOFILE"));
  std::filesystem::remove(audio);
  Click(kPlay);
  ASSERT_TRUE(WaitFor([&] { return Playing() == song; }));
  EXPECT_TRUE(loaded("libSDL2"));
  ASSERT_TRUE(WaitFor(
      [&] { return std::filesystem::exists(audio) && std::filesystem::file_size(audio) > 44100; }));
}

// The GBK and BIG5 tables cost a few megabytes: only traditional mode,
// which alone converts between the two, loads them.
TEST_F(WindowTest, TheChineseTablesLoadOnlyInTraditionalMode) {
  for (const int codePage : {kCodePageGbk, kCodePageBig5}) {
    SetAnsiCodePage(codePage);
    TempDir dir;
    PlayerShell shell;
    ASSERT_TRUE(shell.StartUp({}, dir.path()));
    ASSERT_TRUE(WaitFor([&] { return shell.startedBehindWindow(); }));
    std::string guo = "\xB9\xFA";  // 国 in GBK; 國 in BIG5 is B0 EA
    GbkToBig5(guo);
    EXPECT_EQ(guo, codePage == kCodePageBig5 ? "\xB0\xEA" : "\xB9\xFA") << codePage;
    shell.ShutDown();
  }
  SetAnsiCodePage(0);
}

TEST_F(WindowTest, HotkeysReachTheWindowInTheTray) {
  Start();
  if (!TrayIcon::Available()) GTEST_SKIP() << "no notification area on the test bus";
  Drop({TestData("he2-stereo.m4a"), TestData("long-he1.m4a")});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() == 2; }));

  Click(kMinimize);
  ASSERT_TRUE(WaitFor([&] { return !shell_.window()->isVisible() && shell_.tray()->Shown(); }));
  EXPECT_FALSE(shell_.frame()->state().frameActive);

  // Ctrl+Alt+Right plays the next song; the window stays in the tray.
  Xdo({"key", "ctrl+alt+Right"});
  ASSERT_TRUE(WaitFor([&] { return !Playing().empty(); }));
  EXPECT_FALSE(shell_.window()->isVisible());

  // Ctrl+Alt+R brings it back.
  Xdo({"key", "ctrl+alt+r"});
  ASSERT_TRUE(WaitFor([&] { return shell_.window()->isVisible() && !shell_.tray()->Shown(); }));
  EXPECT_TRUE(shell_.frame()->state().frameActive);

  // And so does a click on the tray icon, as the desktop reports it.
  Click(kMinimize);
  ASSERT_TRUE(WaitFor([&] { return !shell_.window()->isVisible() && shell_.tray()->Shown(); }));
  ASSERT_TRUE(CallTrayIcon("Activate"));
  ASSERT_TRUE(WaitFor([&] { return shell_.window()->isVisible() && !shell_.tray()->Shown(); }));
}

TEST_F(WindowTest, TheTrayNamesThePlayingSongAndOffersNoRowCommands) {
  Start();
  if (!TrayIcon::Available()) GTEST_SKIP() << "no notification area on the test bus";
  TempDir music;
  std::filesystem::copy_file(TestData("long-he1.m4a"), music / "plain song.m4a");
  Drop({TestData("tagged-ff.m4a"), TestData("tagged-gnre.m4a"), music / "plain song.m4a"});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() == 3; }));
  shell_.frame()->ExecuteMenuCommand(menu::kModeSingleRepeat);  // each case's song goes on
  Click(kMinimize);
  ASSERT_TRUE(WaitFor([&] { return shell_.tray()->Shown(); }));
  auto shows = [&](const std::string& text) {
    return WaitFor([&] { return shell_.tray()->ToolTip().toStdString() == text; });
  };
  EXPECT_TRUE(shows("Lumo\n已停止"));
  struct Case {
    int songNo;
    std::string text;
  } cases[] = {{1, "中文标题 - 歌手\n正在播放"},  // title and artist
               {2, "Numeric genre\n正在播放"},    // a title only
               {3, "plain song\n正在播放"}};      // no tags: the file's name
  for (const Case& c : cases) {
    playlist().currentSongNo = c.songNo;
    shell_.frame()->StartSong();
    EXPECT_TRUE(shows(c.text)) << shell_.tray()->ToolTip().toStdString();
  }
  shell_.frame()->PauseCommand();
  EXPECT_TRUE(shows("plain song\n已暂停")) << shell_.tray()->ToolTip().toStdString();
  shell_.frame()->StopCommand();
  EXPECT_TRUE(shows("Lumo\n已停止"));

  // The tray's menu: no commands on list rows, with no list in view; the
  // window's menu keeps them.
  const int rowCommands[] = {menu::kPlay, menu::kDelete, menu::kSaveAsWav, menu::kEditTags,
                             menu::kRemoveLyrics};
  ASSERT_TRUE(CallTrayIcon("ContextMenu"));
  ASSERT_TRUE(WaitFor([&] { return shell_.menu()->IsOpen(); }));
  for (int id : rowCommands) EXPECT_FALSE(shell_.menu()->Action(id)->isVisible()) << id;
  EXPECT_TRUE(shell_.menu()->Action(menu::kQuit)->isVisible());
  shell_.menu()->Close();
  ASSERT_TRUE(CallTrayIcon("Activate"));
  ASSERT_TRUE(WaitFor([&] { return shell_.window()->isVisible(); }));
  Click({100, 35}, 3);
  ASSERT_TRUE(WaitFor([&] { return shell_.menu()->IsOpen(); }));
  for (int id : rowCommands) EXPECT_TRUE(shell_.menu()->Action(id)->isVisible()) << id;
  shell_.menu()->Close();
}

// The dialog runs modally inside the frame that opened it: what the user
// does in it happens from a timer of that dialog's own event loop.
struct DialogSeen {
  QString title, folder;
  QStringList filters;
  QString selectedFilter;
  int fileMode = -1;
};

void AnswerNextFileDialog(DialogSeen* seen, const std::string& choice) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, seen, choice] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    seen->title = dialog->windowTitle();
    seen->folder = dialog->directory().absolutePath();
    seen->filters = dialog->nameFilters();
    seen->selectedFilter = dialog->selectedNameFilter();
    seen->fileMode = dialog->fileMode();
    if (choice.empty()) {
      dialog->reject();
      return;
    }
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(choice));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  poll->start();
}

TEST_F(WindowTest, OpenDialogAddsTheChosenFileAndRemembersItsFolder) {
  Start();
  const std::string song = TestData("he2-stereo.m4a");
  DialogSeen first, second;
  AnswerNextFileDialog(&first, song);
  MoveTo(kList);
  // Ctrl is held as a hand holds it, until the command has run (the frame
  // reads it when it takes the key from the queue).
  Xdo({"keydown", "ctrl"});
  Xdo({"key", "f"});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() == 1; }));
  EXPECT_EQ(*playlist().PathOf(1), song);
  EXPECT_EQ(first.title, "Insert/Delete");
  EXPECT_EQ(first.fileMode, QFileDialog::ExistingFiles);
  ASSERT_EQ(first.filters.size(), 3);
  // The first filter is chosen; the dialog shows the labels as they stand.
  EXPECT_EQ(first.selectedFilter, "Audio (*.m4a)");
  EXPECT_TRUE(first.filters[1].startsWith("Encoded (*.wav,*.ape,*.apl,"))
      << first.filters[1].toStdString();
  EXPECT_TRUE(first.filters[2].startsWith("All Files (*.*)"));

  // The next dialog opens in the folder of that single file.
  AnswerNextFileDialog(&second, "");
  Xdo({"key", "f"});
  ASSERT_TRUE(WaitFor([&] { return !second.title.isEmpty(); }));
  Xdo({"keyup", "ctrl"});
  EXPECT_EQ(second.folder.toStdString(), std::filesystem::path(song).parent_path().string());
  EXPECT_EQ(playlist().Count(), 1);
}

TEST_F(WindowTest, TooltipFollowsTheHoveredControl) {
  Start();
  MoveTo(kNext);
  QLabel* tip = nullptr;
  auto visibleTip = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* label = qobject_cast<QLabel*>(w);
      if (label && label->isVisible() && label->windowFlags().testFlag(Qt::ToolTip)) {
        tip = label;
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(WaitFor(visibleTip));
  EXPECT_EQ(tip->text(), QString::fromUtf8("下一首"));
  EXPECT_LE(tip->width(), 400);
  MoveTo(kStop);
  ASSERT_TRUE(WaitFor([&] { return visibleTip() && tip->text() != QString::fromUtf8("下一首"); }));
  Xdo({"mousemove", "0", "0"});
  ASSERT_TRUE(WaitFor([&] { return !visibleTip(); }));
}

TEST_F(WindowTest, DraggingOutsideTheControlsMovesTheWindow) {
  Start();
  const QPoint before = shell_.window()->pos();
  MoveTo({8, 60});
  Xdo({"mousedown", "1"});
  // The frame starts the drag; without a window manager the window
  // follows the pointer itself.
  ASSERT_TRUE(WaitFor([&] { return shell_.window()->FollowingPointer(); }));
  Xdo({"mousemove_relative", "--", "40", "30"});
  Xdo({"mousemove_relative", "--", "20", "10"});
  Xdo({"mouseup", "1"});
  ASSERT_TRUE(WaitFor([&] { return shell_.window()->pos() == before + QPoint(60, 40); }))
      << shell_.window()->pos().x() << "," << shell_.window()->pos().y();
}

TEST(PlayerProgram, ExitsWithOneWithoutADisplay) {
  struct Case {
    const char* display;  // nullptr: not set
    const char* says;
  };
  // An X display nobody serves (no socket of that number).
  const Case cases[] = {{nullptr, "no display"}, {":4711", "window system could not be started"}};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
    if (c.display) {
      argv.push_back(std::string("DISPLAY=") + c.display);
    } else {
      argv.insert(argv.end(), {"-u", "DISPLAY"});
    }
    argv.push_back(LUMO_PLAYER_PATH);
    auto r = test::Run(argv);
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace lumo
