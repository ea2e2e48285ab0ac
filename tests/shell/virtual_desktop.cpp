/*
 * Starts three helper programs in turn, an X server, a session bus and a Python script on that
 * bus, and puts each result into the process environment before the next one starts. Each start
 * waits for one line on the child's standard output, which carries a value or the word that it is
 * ready. The first failure sets error_ and leaves the later programs unstarted.
 */
#include "virtual_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace lumo::test {

namespace {

std::string ShellTestDir() { return SourceDir() + "/tests/shell"; }

}  // namespace

VirtualDesktop::VirtualDesktop() {
  // Xvfb picks a free display number and writes it once it accepts clients.
  // What it says (also about display numbers in use) goes to a log, shown
  // when it does not start.
  const std::string log = dir_ / "xvfb.log";
  // The shell receives the log path as $0, so it needs no quoting, and exec keeps the pid, so
  // Stop() signals Xvfb itself.
  std::string number = StartAndReadLine({"/bin/sh", "-c",
                                         "exec Xvfb -displayfd 1 -screen 0 1280x800x24 "
                                         "-nolisten tcp 2>\"$0\"",
                                         log},
                                        &xvfb_);
  if (number.empty()) {
    error_ = "Xvfb did not start: " + ReadFile(log);
    return;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", audioFile().c_str(), 1);

  std::string address = StartAndReadLine(
      {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"}, &bus_);
  if (address.empty()) {
    error_ = "dbus-daemon did not start";
    return;
  }
  // Must come before the watcher starts, which inherits the address through environ.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  if (StartAndReadLine({"/usr/bin/python3", ShellTestDir() + "/fake_sni_watcher.py"}, &watcher_) !=
      "ready") {
    error_ = "the notification-area stand-in did not start";
  }
}

VirtualDesktop::~VirtualDesktop() {
  Stop(&watcher_);
  Stop(&bus_);
  Stop(&xvfb_);
}

std::string VirtualDesktop::StartAndReadLine(const std::vector<std::string>& argv, Child* child,
                                             int seconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a child that exits early gives end of file instead of a
  // wait until the deadline.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return {};
  }
  // Stored before the wait, so the destructor also stops a child that never wrote its line.
  child->pid = pid;
  std::string line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') {
      close(fds[0]);
      return line;
    }
    line += c;
  }
  close(fds[0]);
  return {};
}

void VirtualDesktop::Stop(Child* child) {
  // A pid of -1 marks a child not started; kill() would take it as every process.
  if (child->pid <= 0) return;
  kill(child->pid, SIGTERM);
  waitpid(child->pid, nullptr, 0);
  child->pid = -1;
}

}  // namespace lumo::test
