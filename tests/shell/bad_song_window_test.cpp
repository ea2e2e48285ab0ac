// Bad songs among good ones in the real player: each one says why on the
// song line, the play button and the media controls agree that nothing
// plays, no lyrics are looked for, and the next song starts by itself;
// the good song after them is heard through SDL's disk driver.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QLabel>
#include <QVariant>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../search/lyric_server.h"
#include "lyrics/lyric_state.h"
#include "platform/code_page.h"
#include "shell/frame/player_frame.h"
#include "support/play_button.h"
#include "window_fixture.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

class BadSongTest : public WindowTest {
 protected:
  std::string MprisStatus() {
    QDBusInterface player("org.mpris.MediaPlayer2.lumo", "/org/mpris/MediaPlayer2",
                          "org.mpris.MediaPlayer2.Player", QDBusConnection::sessionBus());
    return player.property("PlaybackStatus").toString().toStdString();
  }
  std::string Notice() { return AnsiToUtf8(shell_.frame()->state().shownNotice); }
  bool PauseSymbol() { return test::PlayButtonShowsPauseSymbol(shell_.skin()); }
  // The bytes SDL's disk driver has written so far.
  static std::string Heard() {
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    return file ? test::ReadFile(file) : std::string();
  }
};

struct BadSong {
  const char* name;  // also its title
  const char* says;  // the reason on the song line
};

TEST_F(BadSongTest, EachSaysWhyAndTheNextGoodSongPlays) {
  test::LyricServer lyrics({});
  ASSERT_FALSE(lyrics.base().empty());
  test::WriteFile(dir_ / "Lumo.ini",
                  "[Main]\r\nPlayMode=0\r\nLyricSources=lrclib\r\nLrclibBase=" + lyrics.base() +
                      "\r\nLyricCaFile=" + test::Authorities().caFile + "\r\n");
  TempDir songs;
  const std::string song = test::ReadFile(TestData("long-he1.m4a"));
  fs::copy_file(TestData("short-lc.m4a"), songs / "first.m4a");
  test::WriteFile(songs / "noise.m4a", std::string(30000, '\x3C'));
  test::WriteFile(songs / "hollow.m4a", "");
  test::WriteFile(songs / "halfway.m4a", song.substr(0, 20000));
  fs::copy_file(TestData("he2-stereo.m4a"), songs / "last.m4a");
  const BadSong bads[] = {
      {"gone", "文件不存在: gone"},
      {"noise", "不是 M4A 文件: noise"},
      {"hollow", "不是 M4A 文件: hollow"},
      {"halfway", "文件已损坏: halfway"},
  };
  std::vector<std::string> list = {songs / "first.m4a"};
  for (const BadSong& b : bads) list.push_back(songs / (std::string(b.name) + ".m4a"));
  list.push_back(songs / "last.m4a");
  Start();
  ASSERT_TRUE(WaitFor([] {
    auto* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered("org.mpris.MediaPlayer2.lumo").value();
  }));
  Click({220, 110});  // lyric mode: every song that plays is looked up
  ASSERT_TRUE(WaitFor([&] { return shell_.lyrics().lyricMode == 1; }));
  Drop(list);
  ASSERT_TRUE(WaitFor([&] { return playlist().Count() == 6; }));
  playlist().currentSongNo = 1;
  Click(kPlay);
  ASSERT_TRUE(WaitFor([&] { return Playing() == list[0]; }));
  MoveTo({8, 60});  // away from the list and the buttons
  for (const BadSong& b : bads) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(WaitFor([&] { return Notice() == b.says; })) << Notice();
    EXPECT_EQ(Playing(), "");
    EXPECT_FALSE(PauseSymbol());
    EXPECT_EQ(MprisStatus(), "Stopped");
  }
  const size_t before = Heard().size();
  ASSERT_TRUE(WaitFor([&] { return Playing() == list.back(); }));
  EXPECT_TRUE(WaitFor([&] { return PauseSymbol(); }));
  EXPECT_EQ(MprisStatus(), "Playing");
  // The last song is heard: a tenth of a second of sound that is not silence.
  ASSERT_TRUE(WaitFor([&] {
    const std::string heard = Heard();
    return heard.size() > before + 17640 &&
           heard.find_first_not_of('\0', heard.size() - 17640) != std::string::npos;
  }));
  // The good songs were looked up; the bad ones never, and left no empty
  // lyric file.
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& r : lyrics.Requests())
      if (r.find("last") != std::string::npos) return true;
    return false;
  })) << testing::PrintToString(lyrics.Requests());
  for (const std::string& r : lyrics.Requests())
    for (const BadSong& b : bads) EXPECT_EQ(r.find(b.name), std::string::npos) << r;
  for (const BadSong& b : bads)
    EXPECT_FALSE(fs::exists(dir_ / ("Lyrics/" + std::string(b.name) + ".lrc"))) << b.name;
}

TEST_F(BadSongTest, WithoutASoundDeviceTheWindowSaysSo) {
  const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "none-such", 1);  // SDL finds no device
  Start({TestData("he2-stereo.m4a")});
  const bool told = WaitFor([&] { return Notice() == "没有可用的声音设备"; });
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  ASSERT_TRUE(told) << Notice();
  EXPECT_EQ(Playing(), "");
  EXPECT_FALSE(PauseSymbol());
  MoveTo(kPlay);
  QLabel* tip = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* label = qobject_cast<QLabel*>(w);
      if (label && label->isVisible() && label->windowFlags().testFlag(Qt::ToolTip)) tip = label;
    }
    return tip != nullptr;
  }));
  EXPECT_EQ(tip->text(), QString::fromUtf8("没有可用的声音设备"));
}

}  // namespace
}  // namespace lumo
