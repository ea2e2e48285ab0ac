// What a hand does to the real window on the virtual X server, and what
// the desktop hands the player: held keys, quick clicks, fast chords, the
// controls' boxes, what the window shows, a second start, folders and
// other formats. Each case waits for what the engine, the frame, the menu
// or the screen shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/effect_values.h"
#include "engine/sound_output.h"
#include "graphics/skin.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/menu_ids.h"
#include "shell/frame/player_frame.h"
#include "shell/frame_driver.h"
#include "shell/popup_menu.h"
#include "support/play_button.h"
#include "window_fixture.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class HandTest : public WindowTest {
 protected:
  // Songs in the list (the first current), the pointer over the list.
  void StartWithSongs(int count) {
    Start();
    std::vector<std::string> songs;
    for (int i = 0; i < count; ++i)
      songs.push_back(TestData(i % 2 ? "he2-stereo.m4a" : "long-he1.m4a"));
    Drop(songs);
    ASSERT_TRUE(WaitFor([&] { return playlist().Count() == count; }));
    playlist().currentSongNo = 1;
    MoveTo(kList);
  }
  void PlayFirst() {
    Click(kPlay);
    ASSERT_TRUE(WaitFor([&] { return !Playing().empty(); }));
    MoveTo(kList);
  }
  // The frame has taken every key event and the keyboard is idle.
  bool KeysSettled() {
    const ShellState& s = shell_.frame()->state();
    return s.keys.Empty() && !s.keys.AnyKeyDown() && !s.AnyHeld();
  }
  // How often `observe` changes value while `act` runs and until the keys
  // have settled afterwards; sampled far faster than frames run.
  int Changes(const std::function<int()>& observe, const std::function<void()>& act) {
    int last = observe(), changes = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
      const int now = observe();
      if (now != last) ++changes;
      last = now;
    });
    sample.start(2);
    act();
    EXPECT_TRUE(WaitFor([&] { return KeysSettled(); }));
    sample.stop();
    if (observe() != last) ++changes;
    return changes;
  }
  void Hold(const std::vector<std::string>& keys, int ms) {
    for (const auto& k : keys) Xdo({"keydown", k});
    QTest::qWait(ms);  // the hand holds the keys this long
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) Xdo({"keyup", *k});
  }
  // The screen's picture of the window's rows [top, bottom) matches the
  // composition surface inside the window's outline.
  bool ScreenShowsSurface(int top, int bottom, std::string* why) {
    Xdo({"mousemove", "0", "0"});
    if (!WaitFor([&] { return !shell_.driver()->Scheduled(); })) return false;
    TempDir shot;
    const QPoint at = shell_.window()->pos();
    const std::string crop = "300x" + std::to_string(bottom - top) + "+" + std::to_string(at.x()) +
                             "+" + std::to_string(at.y() + top);
    auto r = test::Run({"import", "-window", "root", "-crop", crop, "+repage", shot / "s.png"});
    if (r.status != 0) return false;
    QImage screen(QString::fromStdString(shot / "s.png"));
    const QRegion outline = shell_.window()->mask();
    int compared = 0, different = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 300; x += 2) {
        if (!outline.contains(QPoint(x, y))) continue;
        Rgb want = shell_.skin().compositionSurface->ColourAt(x, y);
        QRgb got = screen.pixel(x, y - top);
        ++compared;
        if (std::abs(qRed(got) - want.r) > 8 || std::abs(qGreen(got) - want.g) > 8 ||
            std::abs(qBlue(got) - want.b) > 8)
          ++different;
      }
    }
    *why = std::to_string(different) + " of " + std::to_string(compared) + " pixels differ";
    return compared > 1000 && different == 0;
  }
  // The media controls are on the test's session bus.
  bool MprisUp() {
    return WaitFor([] {
      auto* bus = QDBusConnection::sessionBus().interface();
      return bus && bus->isServiceRegistered("org.mpris.MediaPlayer2.lumo").value();
    });
  }
  // Hands `path` to the running player as the desktop does: `way` is
  // "start" (a second start of the program) or "open" (playerctl open).
  bool HandOver(const std::string& way, const std::string& path) {
    QProcess other;
    if (way == "start") {
      other.start(LUMO_PLAYER_PATH, {QString::fromStdString(path)});
    } else {
      other.start("playerctl", {"open", QString::fromStdString(FileUri(path))});
    }
    const bool ended = WaitFor([&] { return other.state() == QProcess::NotRunning; });
    if (!ended) {
      other.kill();
      other.waitForFinished();
    }
    return ended && other.exitCode() == 0;
  }
  static std::string FileUri(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path))
        .toString(QUrl::FullyEncoded)
        .toStdString();
  }
  // The disk driver's output grows by a second of sound that is not all
  // silence, after `from` bytes.
  bool SoundAfter(uintmax_t from) {
    const auto audio = fs::path(std::getenv("SDL_DISKAUDIOFILE"));
    const uintmax_t second = 44100 * 4;
    if (!WaitFor([&] { return fs::exists(audio) && fs::file_size(audio) >= from + second; }))
      return false;
    const std::string bytes = test::ReadFile(audio).substr(from, second);
    return bytes.find_first_not_of('\0') != std::string::npos;
  }
  static uintmax_t SoundSoFar() {
    std::error_code error;
    const uintmax_t size = fs::file_size(std::getenv("SDL_DISKAUDIOFILE"), error);
    return error ? 0 : size;
  }
  double PositionSeconds() const {
    PlaybackEngine* e = shell_.engine();
    if (!e->IsOpen() || e->sampleRate() == 0 || e->channels() == 0) return 0;
    return static_cast<double>(e->bytesPlayed()) / 2 / e->sampleRate() / e->channels();
  }
};

// --- Input ---

struct HeldKeyCase {
  const char* name;
  std::vector<std::string> keys;
  std::function<int()> observe;
  int fewest, most;  // how often the observed value may change
};

TEST_F(HandTest, AHeldKeyActsOnceUnlessItRepeatsByThePlayersClock) {
  StartWithSongs(3);
  PlayFirst();
  shell_.settings().volume = 50;
  const std::vector<HeldKeyCase> cases = {
      {"Space pauses once", {"space"}, [this] { return int{shell_.engine()->IsPaused()}; }, 1, 1},
      {"E switches the equalizer once",
       {"e"},
       [this] { return shell_.engine()->effects().equalizerOn.load(); },
       1,
       1},
      {"Ctrl+Right goes one song on",
       {"ctrl", "Right"},
       [this] { return playlist().currentSongNo; },
       1,
       1},
      // Ctrl+Up repeats after half a second by the player's own clock.
      {"Ctrl+Up keeps raising the volume",
       {"ctrl", "Up"},
       [this] { return shell_.settings().volume; },
       10,
       100},
  };
  for (const HeldKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int changes = Changes(c.observe, [&] { Hold(c.keys, 1600); });
    EXPECT_GE(changes, c.fewest);
    EXPECT_LE(changes, c.most);
  }
}

struct QuickClickCase {
  const char* name;
  QPoint at;
  std::function<bool()> acted;
};

TEST_F(HandTest, AClickWithinOneFrameIsActedOn) {
  StartWithSongs(8);
  PlayFirst();
  ASSERT_TRUE(WaitFor([&] { return !shell_.frame()->state().list.scrollDown.IsUnset(); }));
  const std::vector<QuickClickCase> cases = {
      {"the seek bar's channel",
       {200, 8},
       [this] { return shell_.frame()->state().seek.seekBarTarget > 0; }},
      {"the list's down arrow",
       {269, 84},
       [this] { return shell_.frame()->state().list.scrollTop == 1; }},
  };
  for (const QuickClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // xdotool's click presses and releases at once, as a touchpad tap does.
    Click(c.at);
    EXPECT_TRUE(WaitFor(c.acted));
  }
}

struct ChordCase {
  const char* chord;
  const char* what;
  std::function<bool()> acted;
};

TEST_F(HandTest, AFastChordIsReadAsTyped) {
  StartWithSongs(3);
  shell_.settings().volume = 50;
  shell_.frame()->state().list.focusRow = 1;
  const std::vector<ChordCase> cases = {
      {"ctrl+s", "mutes", [this] { return shell_.frame()->state().muted; }},
      {"ctrl+s", "and back", [this] { return !shell_.frame()->state().muted; }},
      {"ctrl+Up", "raises the volume, the focus stays",
       [this] {
         return shell_.settings().volume == 51 && shell_.frame()->state().list.focusRow == 1;
       }},
  };
  for (const ChordCase& c : cases) {
    SCOPED_TRACE(std::string(c.chord) + " " + c.what);
    Xdo({"key", c.chord});
    EXPECT_TRUE(WaitFor([&] { return KeysSettled(); }));
    EXPECT_TRUE(WaitFor(c.acted));
  }
  EXPECT_EQ(shell_.frame()->state().list.focusRow, 1);
}

TEST_F(HandTest, TheMinimiseButtonIsNotTheSeekBars) {
  Start();
  for (int x : {246, 247}) {
    SCOPED_TRACE(x);
    // A press the frame takes on its own, then the release.
    MoveTo({x, 7});
    Xdo({"mousedown", "1"});
    ASSERT_TRUE(WaitFor([&] {
      const InputRecords& in = shell_.frame()->state().input;
      return in.leftDown && !in.leftPressed;
    }));
    Xdo({"mouseup", "1"});
    EXPECT_TRUE(
        WaitFor([&] { return !shell_.window()->isVisible() || shell_.window()->isMinimized(); }));
    EXPECT_FALSE(shell_.frame()->state().seek.pressed);
    Xdo({"key", "ctrl+alt+r"});
    ASSERT_TRUE(
        WaitFor([&] { return shell_.window()->isVisible() && !shell_.window()->isMinimized(); }));
  }
}

// --- What the window shows ---

TEST_F(HandTest, ASongFromTheCommandLineShowsThePauseSymbol) {
  Start({TestData("long-he1.m4a")});
  ASSERT_TRUE(WaitFor([&] {
    return !Playing().empty() && shell_.frame()->state().frameStage == FrameStage::kRunning;
  }));
  Xdo({"mousemove", "0", "0"});
  EXPECT_TRUE(WaitFor([&] { return test::PlayButtonShowsPauseSymbol(shell_.skin()); }));
}

TEST_F(HandTest, EnterDoesNotSeekToAPlaceInTheSongBefore) {
  Start();
  Drop({TestData("long-he1.m4a"), TestData("long-he1.m4a")});
  ASSERT_TRUE(WaitFor([&] { return playlist().Count() == 2; }));
  playlist().currentSongNo = 1;
  PlayFirst();
  Click({200, 8});  // far into song 1
  ASSERT_TRUE(WaitFor([&] { return shell_.frame()->state().seek.seekBarTarget > 20; }));
  const double target = shell_.frame()->state().seek.seekBarTarget;
  ASSERT_TRUE(WaitFor([&] { return PositionSeconds() > target - 2; }));
  Click(kNext);  // song 2, from its start
  ASSERT_TRUE(WaitFor([&] { return playlist().currentSongNo == 2 && PositionSeconds() < 5; }));
  MoveTo(kList);
  Xdo({"key", "Return"});  // pause
  ASSERT_TRUE(WaitFor([&] { return shell_.engine()->IsPaused(); }));
  Xdo({"key", "Return"});  // and on
  ASSERT_TRUE(WaitFor([&] { return !shell_.engine()->IsPaused(); }));
  const double resumed = PositionSeconds();
  ASSERT_TRUE(WaitFor([&] { return PositionSeconds() > resumed + 0.5; }));
  EXPECT_LT(PositionSeconds(), target / 2) << "target " << target;
}

TEST_F(HandTest, TheLyricPanelIsOnTheScreenOnceSwitchedOn) {
  // A song without lyrics: the panel gets its notice while it is hidden.
  Start({TestData("long-he1.m4a")});
  ASSERT_TRUE(WaitFor([&] {
    return !Playing().empty() && shell_.frame()->state().frameStage == FrameStage::kRunning;
  }));
  shell_.frame()->PauseCommand();  // the frames come to rest
  Xdo({"mousemove", "0", "0"});
  ASSERT_TRUE(WaitFor([&] { return !shell_.driver()->Scheduled(); }));
  Click({220, 110});  // the lyric button
  ASSERT_TRUE(WaitFor([&] { return shell_.window()->mask().boundingRect().height() > 120; }));
  std::string why;
  EXPECT_TRUE(ScreenShowsSurface(130, 210, &why)) << why;
}

TEST_F(HandTest, OnlyTheSettingsInTheMenuCarryAMark) {
  Start();
  PopupMenu& menu = *shell_.menu();
  for (int id : {menu::kPlay, menu::kDelete, menu::kSaveAsWav, menu::kEditTags, menu::kRemoveLyrics,
                 menu::kQuit}) {
    SCOPED_TRACE(menu.Text(id).toStdString());
    EXPECT_FALSE(menu.Action(id)->isCheckable());
  }
  for (int id : {menu::kAlwaysOnTop, menu::kEqualizerOn, menu::kMuteOn, menu::kModeShuffle}) {
    SCOPED_TRACE(menu.Text(id).toStdString());
    EXPECT_TRUE(menu.Action(id)->isCheckable());
  }
}

// --- What the desktop hands the player ---

TEST_F(HandTest, OpenUriOfALyricFileAnswersAtOnceAndAsksInChinese) {
  if (QStandardPaths::findExecutable("playerctl").isEmpty()) GTEST_SKIP() << "no playerctl";
  StartWithSongs(1);
  // The media controls come up once the window shows.
  ASSERT_TRUE(WaitFor([] {
    auto* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered("org.mpris.MediaPlayer2.lumo").value();
  }));
  TempDir lyrics;
  test::WriteFile(lyrics / "song.lrc", "[00:01.00]line\n");
  QProcess open;
  bool answeredWhileAsking = false;
  QStringList buttons;
  QTimer watch;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (buttons.isEmpty())
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
    if (open.state() == QProcess::NotRunning && open.exitCode() == 0) answeredWhileAsking = true;
    if (answeredWhileAsking || clock.elapsed() > kPatience / 2) box->reject();
  });
  watch.start(20);
  open.start("playerctl", {"open", QString::fromStdString("file://" + lyrics / "song.lrc")});
  ASSERT_TRUE(WaitFor([&] { return open.state() == QProcess::NotRunning && !buttons.isEmpty(); }));
  EXPECT_TRUE(answeredWhileAsking);
  EXPECT_EQ(buttons.join(',').toStdString(), "是,否");
}

TEST_F(HandTest, ASecondStartHandsItsFileToTheRunningPlayer) {
  Start();
  // With the test's session bus and without one: the display's socket.
  const std::vector<const char*> busAddresses = {nullptr, "unix:path=/nonexistent/bus"};
  const std::vector<std::string> songs = {TestData("he2-stereo.m4a"), TestData("long-he1.m4a")};
  for (size_t i = 0; i < busAddresses.size(); ++i) {
    SCOPED_TRACE(busAddresses[i] ? busAddresses[i] : "the test's bus");
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (busAddresses[i]) env.insert("DBUS_SESSION_BUS_ADDRESS", busAddresses[i]);
    second.setProcessEnvironment(env);
    second.start(LUMO_PLAYER_PATH, {QString::fromStdString(songs[i])});
    EXPECT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return Playing() == songs[i]; }));
    EXPECT_EQ(playlist().Count(), static_cast<int>(i + 1));
    if (second.state() != QProcess::NotRunning) {
      second.kill();
      second.waitForFinished();
    }
  }
  // A script hands a file over on the session bus, once the start is done.
  ASSERT_TRUE(WaitFor([&] {
    auto* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered("org.lumo.Lumo").value();
  }));
  const std::string third = TestData("short-lc.m4a");
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.lumo.Lumo", "/org/lumo/Lumo", "org.lumo.Lumo", "Open");
  call << QStringList{QString::fromStdString(third)};
  QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
  EXPECT_TRUE(WaitFor([&] { return pending.isFinished(); }));
  EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Playing() == third; }));
  EXPECT_EQ(playlist().Count(), 3);
}

TEST_F(HandTest, PlayerctlOpenAddsTheSongAndPlaysIt) {
  if (QStandardPaths::findExecutable("playerctl").isEmpty()) GTEST_SKIP() << "no playerctl";
  StartWithSongs(1);
  ASSERT_TRUE(MprisUp());
  TempDir music;
  const std::string song = music / "新歌 a.m4a";
  fs::copy_file(TestData("long-he1.m4a"), song);
  const uintmax_t before = SoundSoFar();
  ASSERT_TRUE(HandOver("open", song));
  ASSERT_TRUE(WaitFor([&] { return Playing() == song; })) << Playing();
  EXPECT_EQ(playlist().Count(), 2);
  EXPECT_EQ(playlist().currentSongNo, 2);
  EXPECT_TRUE(SoundAfter(before));
}

TEST_F(HandTest, AFolderIsItsSongsInNameOrder) {
  TempDir music;
  fs::create_directories(music / "a");
  fs::copy_file(TestData("short-lc.m4a"), music / "b.m4a");
  fs::copy_file(TestData("he2-stereo.m4a"), music / "a/c.m4a");
  test::WriteFile(music / "a/notes.txt", "not a song");
  fs::create_directory_symlink(music.path(), music / "a/loop");  // back to the top
  const std::vector<std::string> inOrder = {music / "a/c.m4a", music / "b.m4a"};
  // On the command line: its songs, the first of which plays.
  Start({music.path()});
  ASSERT_TRUE(WaitFor([&] { return !Playing().empty(); }));
  EXPECT_EQ(Playing(), inOrder[0]);
  // Dropped: its songs again, after them.
  Drop({music.path()});
  ASSERT_TRUE(WaitFor([this] { return playlist().Count() >= 4; }));
  std::vector<std::string> listed;
  for (int n = 1; n <= playlist().Count(); ++n) listed.push_back(*playlist().PathOf(n));
  EXPECT_EQ(listed, (std::vector<std::string>{inOrder[0], inOrder[1], inOrder[0], inOrder[1]}));
  // Handed to the running player: its songs after the others, and again
  // its first one plays.
  std::vector<std::string> ways{"start"};
  if (!QStandardPaths::findExecutable("playerctl").isEmpty() && MprisUp()) ways.push_back("open");
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    shell_.frame()->StopCommand();
    ASSERT_TRUE(WaitFor([&] { return Playing().empty(); }));
    const int before = playlist().Count();
    ASSERT_TRUE(HandOver(way, music.path()));
    ASSERT_TRUE(WaitFor([&] { return playlist().Count() == before + 2 && !Playing().empty(); }));
    EXPECT_EQ(Playing(), inOrder[0]);
    EXPECT_EQ(playlist().currentSongNo, before + 1);
  }
}

TEST_F(HandTest, AnUnplayableEntryIsNamedAndPassedOver) {
  Start();
  TempDir folder;
  test::WriteFile(folder / "broken.m4a", "not a song at all");
  const std::string shortSong = TestData("short-lc.m4a"), after = TestData("he2-stereo.m4a");
  // List repeat: the song after the broken one plays.
  Drop({shortSong, folder / "broken.m4a", after});
  ASSERT_TRUE(WaitFor([&] { return playlist().Count() == 3; }));
  playlist().currentSongNo = 1;
  PlayFirst();
  EXPECT_TRUE(WaitFor([&] { return Playing() == after; })) << Playing();
  // Normal play: the list ends at the broken song, and the song line says so.
  shell_.frame()->ExecuteMenuCommand(menu::kModeNormal);
  shell_.frame()->StopCommand();
  playlist().RemoveAt(2);
  playlist().currentSongNo = 1;
  shell_.frame()->PlayCommand();
  ASSERT_TRUE(WaitFor([&] { return Playing() == shortSong; }));
  EXPECT_TRUE(WaitFor(
      [&] { return shell_.frame()->state().shownNotice.find("broken") != std::string::npos; }));
  EXPECT_EQ(Playing(), "");
}

TEST_F(HandTest, AnotherFormatOnTheCommandLinePlaysOnceConverted) {
  TempDir folder;
  fs::copy_file(TestData("conv-stereo.mp3"), folder / "tune.mp3");
  Start({folder / "tune.mp3"});
  EXPECT_TRUE(WaitFor([&] { return Playing() == folder / "tune.m4a"; })) << Playing();
}

}  // namespace
}  // namespace lumo
