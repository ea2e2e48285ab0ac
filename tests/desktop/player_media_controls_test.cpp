// The real player program on a virtual X server and a private session bus,
// driven as the desktop drives it: playerctl through MPRIS, and the media
// keys through xdotool. Songs are added with playerctl's "open", which
// plays each.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "desktop_support.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::PlayerCtl;
using test::PlayerCtlBecomes;
using test::WaitFor;

class PlayerMediaControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef LUMO_PLAYER_PATH
    GTEST_SKIP() << "the player is not built";
#else
    for (const char* program : {"playerctl", "xdotool"}) {
      if (!test::HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    if (!test::FileExists(test::TestData("long-he1.m4a"))) GTEST_SKIP() << "no test media";
    display_ = std::make_unique<test::VirtualDisplay>();
    bus_ = std::make_unique<test::PrivateBus>();
    if (!display_->ok() || !bus_->ok()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A copy of the player in a folder of its own: its settings and
    // playlist are written beside it.
    std::filesystem::copy_file(LUMO_PLAYER_PATH, dir_ / "lumo");
    player_ = std::make_unique<test::BackgroundProcess>(std::vector<std::string>{dir_ / "lumo"});
    ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Stopped")) << "the player never came on the bus";

    // A long song without tags (titled by its name), then a tagged one;
    // each plays once opened.
    first_ = test::CopyMedia(dir_, "long-he1.m4a", "first.m4a");
    second_ = test::CopyMedia(dir_, "tagged-ap.m4a", "second.m4a");
    PlayerCtl({"open", "file://" + first_});
    ASSERT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "first"));
    ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Playing"));
    PlayerCtl({"open", "file://" + second_});
    ASSERT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "AP Title"));
    // Each test starts stopped at the first song.
    PlayerCtl({"previous"});
    ASSERT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "first"));
    PlayerCtl({"stop"});
    ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Stopped"));
#endif
  }

  // xdotool as the keyboard: the key goes to the X server like a real one.
  static void Key(const std::string& key) {
    auto r = test::Run({"xdotool", "key", key});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static double Position() { return std::atof(PlayerCtl({"position"}).c_str()); }
  // After the display was lost with the volume at 0.3: the player ended with
  // status 1 (not by a signal) and wrote the volume and both songs.
  // With `orZero`, a quit that ended before the display went (status 0)
  // counts too.
  void ExpectEndedAsAQuitWithStatusOne(bool orZero = false) {
    const int status = player_->WaitEnd(std::chrono::seconds(60));
    ASSERT_NE(status, -1) << "the player still runs";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (!orZero || WEXITSTATUS(status) != 0) {
      EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    const std::string ini = test::ReadFile(dir_ / "Lumo.ini");
    EXPECT_NE(ini.find("\nVolume=30\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("File0000=" + first_), std::string::npos) << ini;
    EXPECT_NE(ini.find("File0001=" + second_), std::string::npos) << ini;
  }

  test::TempDir dir_;
  std::unique_ptr<test::VirtualDisplay> display_;
  std::unique_ptr<test::PrivateBus> bus_;
  std::unique_ptr<test::BackgroundProcess> player_;
  std::string first_, second_;
};

TEST_F(PlayerMediaControlsTest, PlayerctlDrivesPlaybackAndSeesTheSong) {
  PlayerCtl({"play"});
  ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Playing"));
  EXPECT_EQ(PlayerCtl({"metadata", "xesam:title"}), "first");
  EXPECT_EQ(PlayerCtl({"metadata", "xesam:url"}), "file://" + first_);
  const double start = Position();
  EXPECT_TRUE(WaitFor([&] { return Position() > start + 0.5; }))
      << "the position stays at " << Position();

  PlayerCtl({"pause"});
  EXPECT_TRUE(PlayerCtlBecomes({"status"}, "Paused"));
  PlayerCtl({"play"});
  EXPECT_TRUE(PlayerCtlBecomes({"status"}, "Playing"));
  EXPECT_EQ(PlayerCtl({"metadata", "xesam:title"}), "first");

  // Both opened songs are in the list: next reaches the second, and list
  // repeat brings back the first after it.
  PlayerCtl({"next"});
  EXPECT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "AP Title"));
  EXPECT_EQ(PlayerCtl({"metadata", "xesam:artist"}), "AP Artist");
  PlayerCtl({"next"});
  EXPECT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "first"));
  EXPECT_EQ(PlayerCtl({"status"}), "Playing");

  PlayerCtl({"stop"});
  EXPECT_TRUE(PlayerCtlBecomes({"status"}, "Stopped"));
}

TEST_F(PlayerMediaControlsTest, VolumeIsTheVolumeSettingWrittenAtClose) {
  EXPECT_EQ(PlayerCtl({"volume"}), "1.000000");
  PlayerCtl({"volume", "0.5"});
  EXPECT_TRUE(PlayerCtlBecomes({"volume"}, "0.500000"));
  // playerctl has no quit command: the desktop's Quit as dbus-send sends it.
  auto quit = test::Run({"dbus-send", "--session", "--type=method_call",
                         "--dest=org.mpris.MediaPlayer2.lumo", "/org/mpris/MediaPlayer2",
                         "org.mpris.MediaPlayer2.Quit"});
  ASSERT_EQ(quit.status, 0) << quit.err;
  const std::string ini = dir_ / "Lumo.ini";
  EXPECT_TRUE(WaitFor([&] {
    return test::ReadFile(ini).find("\nVolume=50\r\n") != std::string::npos;
  })) << test::ReadFile(ini);
}

TEST_F(PlayerMediaControlsTest, MediaKeysReachThePlayer) {
  Key("XF86AudioPlay");
  ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Playing"));
  EXPECT_EQ(PlayerCtl({"metadata", "xesam:title"}), "first");
  Key("XF86AudioNext");
  EXPECT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "AP Title"));
  Key("XF86AudioPlay");  // the same key pauses
  EXPECT_TRUE(PlayerCtlBecomes({"status"}, "Paused"));
  Key("XF86AudioStop");
  EXPECT_TRUE(PlayerCtlBecomes({"status"}, "Stopped"));
}

// The X server going away under the player: the player stops its workers,
// writes its settings and playlist as at a quit, and ends with status 1
// (not an abort).
TEST_F(PlayerMediaControlsTest, ALostDisplayEndsTheRunAsAQuitWouldWithStatusOne) {
  PlayerCtl({"play"});
  ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Playing"));
  PlayerCtl({"volume", "0.3"});
  ASSERT_TRUE(PlayerCtlBecomes({"volume"}, "0.300000"));
  display_->Kill();
  ExpectEndedAsAQuitWithStatusOne();
}

// The X server going away while the player is already quitting (a session
// ending: SIGTERM to the player and the server at once): the player's last
// requests to the server (hiding the window) find the connection gone, and
// the window system library ends the process from inside them. The run
// still ends as a quit would, with status 1, not an abort. The server is
// paused first, so that the quit has begun before the connection breaks:
// the player's answer to later starts is gone from the bus.
TEST_F(PlayerMediaControlsTest, ADisplayLostWhileQuittingEndsTheRunWithStatusOne) {
  PlayerCtl({"volume", "0.3"});
  ASSERT_TRUE(PlayerCtlBecomes({"volume"}, "0.300000"));
  auto hasInstanceName = [] {
    return test::Run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:org.lumo.Lumo"})
               .out.find("boolean true") != std::string::npos;
  };
  ASSERT_TRUE(hasInstanceName());
  display_->Pause();
  player_->Signal(SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return !hasInstanceName(); })) << "the player never began to quit";
  display_->Kill();
  // The quit may end before the display goes (nothing it does waits on the
  // stopped server), or meet the lost display on its way: never an abort.
  ExpectEndedAsAQuitWithStatusOne(true);
}

}  // namespace
}  // namespace lumo
