// ChildProcess over POSIX: posix_spawn from an argument array, pipes read
// with poll(), and the program's end seen through a process file
// descriptor (pidfd), with a 1 ms polling fallback where the kernel has
// none.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/child_process.h"

extern char** environ;

namespace lumo {

namespace {

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

void CloseFd(intptr_t* fd) {
  if (*fd >= 0) ::close(static_cast<int>(*fd));
  *fd = -1;
}

void Signal(int eventFd) {
  uint64_t one = 1;
  if (eventFd < 0) return;
  while (::write(eventFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Waits until `fd` is readable or `timeoutMs` passed (negative: no limit);
// returns the poll result for `fd` and sets *stopped when `stopFd` fired.
short PollTwo(int fd, int stopFd, int timeoutMs, bool* stopped) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  int count = stopFd >= 0 ? 2 : 1;
  for (;;) {
    int r = ::poll(fds, count, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    *stopped = count == 2 && (fds[1].revents & POLLIN);
    return r < 0 ? POLLERR : fds[0].revents;
  }
}

// The spawn attributes: a process group of its own (so that ending it
// reaches whatever it started), default signal handling and an empty
// signal mask whatever this process uses.
struct SpawnAttributes {
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
  posix_spawnattr_t attr;
};

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  if (pid_ >= 0 || waitThread_.joinable()) return false;
  std::string commandLine = CommandLineOf(argv);
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // A kept input is a socket: writing to it after the program closed its
  // end fails with EPIPE instead of raising SIGPIPE in this process.
  bool inputMade = keepInput_ ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) == 0
                              : ::pipe2(in, O_CLOEXEC) == 0;
  bool ok =
      !argv.empty() && inputMade && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0;
  pid_t pid = -1;
  if (ok) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    SpawnAttributes spawn;
    ok = ::posix_spawn(&pid, args[0], &actions, &spawn.attr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  // The program holds its own ends now. Unless kept open, its input is at
  // its end at once: nothing is written to it, and a program that reads it
  // must not wait forever.
  if (ok && keepInput_) stdinWrite_ = std::exchange(in[1], -1);
  for (int* fd : {&in[0], &in[1], &out[1], &err[1]}) CloseFd(fd);
  if (!ok) {
    CloseFd(&out[0]);
    CloseFd(&err[0]);
    std::string message = "Unable to start " + commandLine + "\n";
    OnStdout(message);
    return false;
  }
  pid_ = pid;
  stdoutRead_ = out[0];
  stderrRead_ = err[0];
  waitStop_ = ::eventfd(0, EFD_CLOEXEC);
  readStop_ = ::eventfd(0, EFD_CLOEXEC);
  {
    std::lock_guard<std::mutex> hold(mutex_);
    reaped_ = false;
    readersOpen_ = 2;
  }
  exitStatus_ = -1;
  childRunning_ = true;
  // Before the service threads exist, so that what OnStarted prepares is
  // in place when the first output arrives.
  OnStarted(commandLine);
  stdoutThread_ = std::thread(&ChildProcess::ReadLoop, this, stdoutRead_, false);
  stderrThread_ = std::thread(&ChildProcess::ReadLoop, this, stderrRead_, true);
  waitThread_ = std::thread(&ChildProcess::WaitLoop, this);
  return true;
}

bool ChildProcess::WriteInput(std::string_view data) {
  while (!data.empty() && stdinWrite_ >= 0) {
    ssize_t n = ::send(stdinWrite_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return data.empty();
}

void ChildProcess::CloseInput() { CloseFd(&stdinWrite_); }

bool ChildProcess::IsRunning() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return !reaped_;
}

bool ChildProcess::WaitForExit(int timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (timeoutMs < 0) {
    changed_.wait(hold, [this] { return reaped_; });
  } else {
    changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return reaped_; });
  }
  return reaped_;
}

void ChildProcess::ReadLoop(intptr_t pipe, bool isStderr) {
  const int fd = static_cast<int>(pipe);
  char buffer[kChunkBytes + 1];
  for (;;) {
    bool stopped = false;
    short events = PollTwo(fd, readStop_, -1, &stopped);
    if (stopped) break;
    if (!(events & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = ::read(fd, buffer, kChunkBytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the pipe's end: every writer has closed it
    buffer[n] = '\0';
    std::string_view chunk(buffer, static_cast<size_t>(n));
    if (isStderr) {
      OnStderr(chunk);
    } else {
      OnStdout(chunk);
    }
  }
  std::lock_guard<std::mutex> hold(mutex_);
  --readersOpen_;
  changed_.notify_all();
}

void ChildProcess::MarkEnded(int status) {
  std::lock_guard<std::mutex> hold(mutex_);
  reaped_ = true;
  exitStatus_ = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  childRunning_ = false;
  changed_.notify_all();
}

bool ChildProcess::TryReap(bool block) {
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return false;
    // r < 0 (ECHILD): someone reaped it already; its status is lost.
    MarkEnded(r == pid_ ? status : -1);
    return true;
  }
}

void ChildProcess::WaitLoop() {
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  while (childRunning_) {
    bool stopped = false;
    if (pidFd >= 0) {
      short events = PollTwo(pidFd, waitStop_, -1, &stopped);
      if (stopped) break;
      if (events & POLLIN) {
        TryReap(true);
        break;
      }
    } else {
      if (TryReap(false)) break;
      PollTwo(waitStop_, -1, 1, &stopped);
      if (stopped) break;
    }
  }
  CloseFd(&pidFd);
  OnTerminated();
}

void ChildProcess::EndProgram() {
  if (pid_ < 0 || !IsRunning() || TryReap(false)) return;
  ::kill(-pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (TryReap(false)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(-pid_, SIGKILL);
  TryReap(true);
}

bool ChildProcess::WaitForReaders(int timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                           [this] { return readersOpen_ == 0; });
}

void ChildProcess::CloseHandles() {
  CloseFd(&stdinWrite_);
  CloseFd(&stdoutRead_);
  CloseFd(&stderrRead_);
  CloseFd(&waitStop_);
  CloseFd(&readStop_);
  pid_ = -1;
}

void ChildProcess::Close() {
  childRunning_ = false;
  if (waitThread_.joinable()) {
    Signal(waitStop_);
    waitThread_.join();
  }
  // Only now, with the wait thread gone, may this thread reap the program.
  EndProgram();
  if (stdoutThread_.joinable() || stderrThread_.joinable()) {
    // Pipes still open after the program ended are held by what it left
    // running in its process group: that ends too.
    if (!WaitForReaders(kGraceMs) && pid_ >= 0) {
      ::kill(-pid_, SIGKILL);
      WaitForReaders(kGraceMs);
    }
    Signal(readStop_);
    if (stdoutThread_.joinable()) stdoutThread_.join();
    if (stderrThread_.joinable()) stderrThread_.join();
  }
  CloseHandles();
}

}  // namespace lumo
