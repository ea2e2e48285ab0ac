// The player's command line as a shell user meets it: --help and --version
// answer on standard output without a display and add nothing, an unknown
// option is refused, and after "--" a name that begins with "-" is a song.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>

#include "desktop_support.h"
#include "lumo_version.h"
#include "shell/command_line.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::PlayerCtlBecomes;

#ifdef LUMO_PLAYER_PATH
struct ReadCase {
  const char* name;
  std::vector<std::string> args;
  CommandLine::Action action;
  std::vector<size_t> files;
};

const ReadCase kReadCases[] = {
    {"files", {"a.m4a", "b.mp3"}, CommandLine::Action::kPlay, {0, 1}},
    {"help", {"a.m4a", "--help"}, CommandLine::Action::kHelp, {}},
    {"short version", {"-V"}, CommandLine::Action::kVersion, {}},
    {"after two dashes", {"--", "-x.m4a", "--help"}, CommandLine::Action::kPlay, {1, 2}},
    {"unknown option", {"-x", "a.m4a"}, CommandLine::Action::kRefuse, {}},
    {"a lone dash is a name", {"-"}, CommandLine::Action::kPlay, {0}},
};

TEST(PlayerCommandLine, ReadsOptionsUntilTwoDashes) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = ReadCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.files, c.files);
  }
}

struct AnswerCase {
  const char* option;
  int status;
  std::string out;
  const char* err;
};

TEST(PlayerCommandLine, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
  const AnswerCase cases[] = {
      {"--help", 0, HelpText(), ""},
      {"-h", 0, HelpText(), ""},
      {"--version", 0, std::string("Lumo ") + LUMO_VERSION + "\n", ""},
  };
  // A copy of its own, so that a start that should not happen would
  // write its settings there and not beside the built player.
  test::TempDir dir;
  std::filesystem::copy_file(LUMO_PLAYER_PATH, dir / "lumo");
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.option);
    auto r = test::Run({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", dir / "lumo", c.option});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(test::FileExists(dir / "Lumo.ini"));
  }
  EXPECT_NE(HelpText().find("Usage: lumo [OPTION]... [FILE]..."), std::string::npos);
}

TEST(PlayerCommandLine, AfterTwoDashesANameWithADashIsASong) {
  if (!test::HaveProgram("playerctl")) GTEST_SKIP() << "no playerctl";
  if (!test::FileExists(test::TestData("he2-stereo.m4a"))) GTEST_SKIP() << "no test media";
  test::VirtualDisplay display;
  test::PrivateBus bus;
  if (!display.ok() || !bus.ok()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::TempDir dir;
  std::filesystem::copy_file(LUMO_PLAYER_PATH, dir / "lumo");
  test::CopyMedia(dir, "he2-stereo.m4a", "-song.m4a");
  // An unknown option is refused once the toolkit has taken its own.
  auto refused = test::Run({dir / "lumo", "--shuffle", dir / "-song.m4a"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "lumo: unknown option '--shuffle'\nTry 'lumo --help'.\n");
  EXPECT_FALSE(test::FileExists(dir / "Lumo.ini"));
  // A player that runs without files (and so keeps its list at the end)
  // takes what a second start hands it.
  test::BackgroundProcess player({dir / "lumo"});
  ASSERT_TRUE(PlayerCtlBecomes({"status"}, "Stopped")) << "the player never came on the bus";
  auto second = test::Run({"sh", "-c", "cd \"$0\" && exec ./lumo -- -song.m4a", dir.path()});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(PlayerCtlBecomes({"metadata", "xesam:title"}, "-song"));
  auto quit = test::Run({"dbus-send", "--session", "--type=method_call",
                         "--dest=org.mpris.MediaPlayer2.lumo", "/org/mpris/MediaPlayer2",
                         "org.mpris.MediaPlayer2.Quit"});
  ASSERT_EQ(quit.status, 0) << quit.err;
  const int status = player.WaitEnd(std::chrono::seconds(30));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string ini = test::ReadFile(dir / "Lumo.ini");
  EXPECT_NE(ini.find("-song.m4a\r\n"), std::string::npos)
      << ini << testing::PrintToString(test::FolderNames(dir.path()));
  EXPECT_EQ(ini.find("File0001="), std::string::npos) << "one entry only: " << ini;
}
#endif

}  // namespace
}  // namespace lumo
