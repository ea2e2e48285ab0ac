// The real player started where there is no session bus (no bus address, no
// bus socket in the runtime folder), as in a bare X session or a container:
// it runs, says nothing about the bus, and leaves no process behind once it
// has ended (libdbus would otherwise start a bus through dbus-launch).
#include <dirent.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "support/test_support.h"

namespace lumo {
namespace {

// The processes (but `except`) whose environment holds `marker`: the
// player's descendants, also those that left its process group.
std::vector<int> ProcessesWith(const std::string& marker, int except) {
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0 || pid == except) continue;
    const std::string environ = test::ReadFile("/proc/" + std::to_string(pid) + "/environ");
    if (environ.find(marker) != std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

std::string CommandLine(int pid) {
  std::string line = test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  return line;
}

TEST(PlayerWithoutBusTest, RunsSilentlyAndLeavesNoProcessBehind) {
#ifndef LUMO_PLAYER_PATH
  GTEST_SKIP() << "the player is not built";
#else
  if (!test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  test::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no Xvfb";
  test::TempDir dir;
  std::filesystem::create_directory(dir / "runtime");
  std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string marker = "LUMO_NO_BUS_TEST=" + std::to_string(getpid());
  const std::string song = test::CopyMedia(dir, "long-he1.m4a", "song.m4a");
  std::filesystem::copy_file(LUMO_PLAYER_PATH, dir / "lumo");
  const std::string errors = dir / "errors.txt";
  {
    test::BackgroundProcess player({"/usr/bin/env", marker, "/bin/sh", "-c",
                                    "exec \"$0\" \"$1\" 2>\"$2\"", dir / "lumo", song, errors});
    ASSERT_TRUE(player.started());
    // Start-up (tray, media controls) has ended once the window shows.
    ASSERT_TRUE(test::WaitFor([] {
      return test::Run({"xdotool", "search", "--onlyvisible", "--name", "^Lumo$"}).status == 0;
    })) << "the player's window never showed; it said: " << test::ReadFile(errors);
  }
  std::vector<int> left = ProcessesWith(marker, getpid());
  std::string names;
  for (int pid : left) {
    names += "\n  " + std::to_string(pid) + ": " + CommandLine(pid);
    kill(pid, SIGKILL);
  }
  EXPECT_TRUE(left.empty()) << "left behind by the player:" << names;
  const std::string said = test::ReadFile(errors);
  for (const char* word : {"bus", "Bus", "BUS"}) {
    EXPECT_EQ(said.find(word), std::string::npos) << "the player said: " << said;
  }
#endif
}

}  // namespace
}  // namespace lumo
