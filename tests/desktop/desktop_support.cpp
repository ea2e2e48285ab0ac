/*
 * Gives the desktop tests their surroundings by running outside programs and polling them until
 * they answer as expected. The bus and display objects start a server, then put its address into
 * this process's environment, so they must exist before the programs that are to use them are
 * started. When a server does not come up, its constructor returns early with pid_ at -1, and the
 * caller learns it from ok().
 */
#include "desktop_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace lumo::test {

// The condition is asked before the clock, so it is checked at least once even with a timeout of
// zero.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool HaveProgram(const std::string& program) {
  // The name reaches the shell as $0, not as part of the script, so blanks or quotes in it are not
  // parsed.
  return Run({"/bin/sh", "-c", "command -v \"$0\" >/dev/null", program}).status == 0;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string CopyMedia(const TempDir& dir, const std::string& media, const std::string& name) {
  std::string path = dir / name;
  WriteFile(path, ReadFile(TestData(media)));
  return path;
}

std::string PlayerCtl(std::vector<std::string> args) {
  args.insert(args.begin(), {"playerctl", "--player=lumo"});
  return Trim(Run(args).out);
}

bool PlayerCtlBecomes(const std::vector<std::string>& query, const std::string& value) {
  return WaitFor([&] { return PlayerCtl(query) == value; });
}

PrivateBus::PrivateBus() {
  if (!HaveProgram("dbus-daemon")) return;
  CommandResult r =
      Run({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
  // The daemon prints its address on one line and its process id on the next, so the first newline
  // separates the two.
  size_t newline = r.out.find('\n');
  if (r.status != 0 || newline == std::string::npos) return;
  std::string address = r.out.substr(0, newline);
  int pid = std::atoi(r.out.c_str() + newline + 1);
  if (address.empty() || pid <= 0) return;
  // The environment is touched only after every check has passed. An empty oldAddress_ later tells
  // the destructor to unset the variable.
  if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) oldAddress_ = old;
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  pid_ = pid;
}

PrivateBus::~PrivateBus() {
  if (pid_ <= 0) return;
  // The daemon forked away from the command that started it and is no child of this process, so
  // there is nothing to wait for.
  kill(pid_, SIGTERM);
  if (oldAddress_.empty()) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_.c_str(), 1);
  }
}

VirtualDisplay::VirtualDisplay() {
  if (!HaveProgram("Xvfb")) return;
  // Xvfb picks a free display and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                   "0",    "1024x768x24", "-nolisten", "tcp"};
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn is
  // done.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end open, the read below would never see the end of the pipe
  // if the server died early.
  close(fds[1]);
  std::string number;
  char c;
  while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (spawned != 0) return;
  // The pipe closed without a number, so no display is usable; the child is ended and reaped here
  // because pid_ will not record it.
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  pid_ = pid;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // a paused server goes on, to end
  waitpid(pid_, nullptr, 0);
}

void VirtualDisplay::Pause() {
  // The check matters: kill with -1 would signal every process this user may signal.
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void VirtualDisplay::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // The id is reaped and may be given to another process, so the destructor must not use it again.
  pid_ = -1;
  // A killed server leaves its lock file and socket behind.
  if (const char* display = std::getenv("DISPLAY"); display && display[0] == ':') {
    std::string number = display + 1;
    unlink(("/tmp/.X" + number + "-lock").c_str());
    unlink(("/tmp/.X11-unix/X" + number).c_str());
  }
}

}  // namespace lumo::test
