// MPRIS against playerctl, the desktop's own client: a player with the
// real engine and playlist on a private session bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "desktop_support.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;
using test::Trim;
using test::WaitFor;

// Each test gets its own bus, song copies and player process. The bus comes first because the
// player finds it through the environment it inherits. The tests act through playerctl and wait
// for the answer to change, since a command may return before the player has carried it out.
class MprisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves out the test body, but TearDown still runs, so it must cope with a
    // bus and player that were never made.
    if (!test::HaveProgram("playerctl")) GTEST_SKIP() << "playerctl is not installed";
    bus_ = std::make_unique<test::PrivateBus>();
    if (!bus_->ok()) GTEST_SKIP() << "no dbus-daemon";
    // SDL's dummy driver lets the player run on a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Two songs with tags, then a longer one without (titled by its name).
    first_ = Copy("tagged-ap.m4a", "first.m4a");
    second_ = Copy("long-he1.m4a", "second.m4a");
    third_ = Copy("tagged-ff.m4a", "third.m4a");
    player_ = std::make_unique<test::BackgroundProcess>(
        std::vector<std::string>{MPRIS_TEST_PLAYER, first_, second_});
    // The process needs time to appear on the bus; until then the answer differs from "Stopped".
    ASSERT_TRUE(WaitFor([this] { return Ctl({"status"}) == "Stopped"; }))
        << "the player never came on the bus";
  }
  void TearDown() override {
    // The player goes before the bus, so it does not lose its connection while still running.
    player_.reset();
    bus_.reset();
  }
  std::string Copy(const std::string& media, const std::string& name) {
    return test::CopyMedia(dir_, media, name);
  }
  std::string Ctl(const std::vector<std::string>& args) { return test::PlayerCtl(args); }
  bool Becomes(const std::vector<std::string>& query, const std::string& value) {
    return test::PlayerCtlBecomes(query, value);
  }
  // An empty or unreadable answer becomes 0 here, so the callers wait for a value above a bound.
  double Position() { return std::atof(Ctl({"position"}).c_str()); }

  TempDir dir_;
  std::unique_ptr<test::PrivateBus> bus_;
  std::unique_ptr<test::BackgroundProcess> player_;
  std::string first_, second_, third_;
};

TEST_F(MprisTest, StatusFollowsPlayPauseAndStopAndEveryChangeIsAnnounced) {
  // A follower sees the changes only through PropertiesChanged.
  std::string log = dir_ / "follow.txt";
  // The log's path is passed as $0, and exec puts playerctl in the shell's place, so the process
  // held here is playerctl itself.
  test::BackgroundProcess follow(
      {"/bin/sh", "-c", "exec playerctl --player=lumo --follow status > \"$0\"", log});
  // The first line shows that the follower is listening; a command sent earlier could change the
  // status before it was there to see it.
  ASSERT_TRUE(WaitFor([&] { return Trim(test::ReadFile(log)) == "Stopped"; }));
  struct Step {
    const char* command;
    const char* status;
  } steps[] = {{"play", "Playing"},      {"pause", "Paused"}, {"play-pause", "Playing"},
               {"play-pause", "Paused"}, {"play", "Playing"}, {"stop", "Stopped"}};
  std::string expected = "Stopped";
  for (const Step& step : steps) {
    Ctl({step.command});
    EXPECT_TRUE(Becomes({"status"}, step.status)) << step.command;
    // The whole history is compared, not just the last line: after two steps the log must read
    // Stopped, Playing, Paused, so a change that was missed or came out of order fails.
    expected += std::string("\n") + step.status;
    EXPECT_TRUE(WaitFor([&] { return Trim(test::ReadFile(log)) == expected; }))
        << step.command << ": the follower saw\n"
        << test::ReadFile(log);
  }
}

TEST_F(MprisTest, NextAndPreviousChangeTheMetadata) {
  Ctl({"play"});
  ASSERT_TRUE(Becomes({"metadata", "xesam:title"}, "AP Title"));
  EXPECT_EQ(Ctl({"metadata", "xesam:artist"}), "AP Artist");
  EXPECT_EQ(Ctl({"metadata", "xesam:album"}), "AP Album");
  EXPECT_EQ(Ctl({"metadata", "xesam:url"}), "file://" + first_);
  EXPECT_EQ(Ctl({"metadata", "mpris:trackid"}), "'/org/lumo/Lumo/track/1'");
  std::string log = dir_ / "follow.txt";
  test::BackgroundProcess follow(
      {"/bin/sh", "-c", "exec playerctl --player=lumo --follow metadata xesam:title > \"$0\"",
       log});
  ASSERT_TRUE(WaitFor([&] { return Trim(test::ReadFile(log)) == "AP Title"; }));
  Ctl({"next"});
  EXPECT_TRUE(Becomes({"metadata", "xesam:title"}, "second"));
  EXPECT_TRUE(WaitFor([&] { return Trim(test::ReadFile(log)) == "AP Title\nsecond"; }))
      << test::ReadFile(log);
  // MPRIS gives the length in microseconds, so 1e6 turns it into seconds to compare with ffprobe's
  // answer.
  double length = std::atof(Ctl({"metadata", "mpris:length"}).c_str()) / 1e6;
  // The song's real length is its source's: the encoder's priming and
  // padding are not part of it.
  auto probe = test::Run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "csv=p=0", test::TestData("long-stereo.wav")});
  EXPECT_NEAR(length, std::atof(probe.out.c_str()), 0.1);
  Ctl({"previous"});
  EXPECT_TRUE(Becomes({"metadata", "xesam:title"}, "AP Title"));
  // Changing songs twice must not have stopped the playback begun at the top.
  EXPECT_EQ(Ctl({"status"}), "Playing");
}

TEST_F(MprisTest, PositionMovesAndSeeks) {
  // No play command is sent in this test, so the position can move below only if next also starts
  // the song.
  Ctl({"next"});  // the long song
  ASSERT_TRUE(Becomes({"metadata", "xesam:title"}, "second"));
  double start = Position();
  EXPECT_TRUE(WaitFor([&] { return Position() > start + 0.5; }))
      << "the position stays at " << Position();
  Ctl({"position", "30"});
  // The song plays on between the seek and the answer, so a range is accepted instead of exactly
  // 30.
  EXPECT_TRUE(WaitFor([&] { return Position() >= 30.0 && Position() < 40.0; })) << Position();
  // The trailing minus seeks back by 10 s from the current position. The upper bound of 28 lies
  // below the 30 reached before, so only a real step back can satisfy it.
  Ctl({"position", "10-"});
  EXPECT_TRUE(WaitFor([&] { return Position() >= 20.0 && Position() < 28.0; })) << Position();
}

TEST_F(MprisTest, VolumeSetsTheVolumeSetting) {
  EXPECT_EQ(Ctl({"volume"}), "1.000000");
  for (const char* level : {"0.3", "0", "0.75"}) {
    Ctl({"volume", level});
    // Both sides are compared as numbers, because playerctl answers "0.300000" where the command
    // said "0.3".
    EXPECT_TRUE(WaitFor([&] { return std::atof(Ctl({"volume"}).c_str()) == std::atof(level); }))
        << level;
  }
  Ctl({"volume", "7"});  // beyond the range: full volume
  EXPECT_TRUE(Becomes({"volume"}, "1.000000"));
}

TEST_F(MprisTest, OpenAddsASongToThePlaylist) {
  Ctl({"open", "file://" + third_});
  Ctl({"play"});
  // Waits for the first song before moving on, so that the two next commands lead to the second
  // song and then to the added third.
  ASSERT_TRUE(Becomes({"metadata", "xesam:title"}, "AP Title"));
  Ctl({"next"});
  Ctl({"next"});
  EXPECT_TRUE(Becomes({"metadata", "xesam:title"}, "中文标题"));
  Ctl({"next"});  // list repeat: back to the first
  EXPECT_TRUE(Becomes({"metadata", "xesam:title"}, "AP Title"));
}

// Loop and shuffle are two views of one play mode, so setting one can change the other: after
// "None", turning shuffle on makes the loop read "Playlist". The steps build on each other and
// must keep their order; the first only asks, which shows the default.
TEST_F(MprisTest, LoopAndShuffleAreThePlayMode) {
  struct Step {
    std::vector<std::string> command;
    const char* loop;
    const char* shuffle;
  } steps[] = {
      {{"loop"}, "Playlist", "Off"},          // list repeat, the default mode
      {{"loop", "Track"}, "Track", "Off"},    // single repeat
      {{"loop", "None"}, "None", "Off"},      // normal
      {{"shuffle", "On"}, "Playlist", "On"},  // shuffle
      {{"shuffle", "Off"}, "Playlist", "Off"},
  };
  for (const Step& step : steps) {
    Ctl(step.command);
    EXPECT_TRUE(Becomes({"loop"}, step.loop)) << step.command.back();
    EXPECT_EQ(Ctl({"shuffle"}), step.shuffle) << step.command.back();
  }
}

}  // namespace
}  // namespace lumo
