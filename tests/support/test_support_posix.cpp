// The test helpers' POSIX side: processes through posix_spawn, folders
// from mkdtemp, locked folders by mode (and chattr for root), small disks
// by tmpfs, file times by utimes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "support/test_support.h"

// Handed to posix_spawnp, so children inherit the variables TestSession sets.
extern char** environ;

namespace lumo::test {

namespace {

// Every test process (and what it starts) runs as in a bare session: no
// session bus unless a test starts its own (so nothing autolaunches one
// through dbus-launch), and a private runtime folder when the machine gives
// none (so Qt neither warns nor leaves /tmp/runtime-USER behind), removed at
// the end.
class TestSession {
 public:
  TestSession() {
    // The last argument 0 keeps an address that is already in the environment.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return;
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/lumo-runtime-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return;
    // mkdtemp has replaced the X's in place, so tmpl now holds the real name.
    runtime_ = tmpl;
    owner_ = getpid();
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~TestSession() {
    // Only the process that made it (not a forked child) removes it.
    std::error_code ec;
    if (!runtime_.empty() && getpid() == owner_) std::filesystem::remove_all(runtime_, ec);
  }

 private:
  std::string runtime_;
  pid_t owner_ = 0;
};
// Constructed during static initialization, so the variables are in place before the tests start
// programs; destroyed at normal exit.
const TestSession testSession;

}  // namespace

std::filesystem::path FsPath(const std::string& path) { return path; }
std::string PathString(const std::filesystem::path& path) { return path.string(); }

TempDir::TempDir() {
  std::string tmpl = std::filesystem::temp_directory_path().string() + "/lumo-test-XXXXXX";
  // mkdtemp writes the final name into its argument, which therefore has to be a writable,
  // terminated buffer.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// One poll loop feeds the input and drains both outputs. Doing these one after another could
// deadlock: the child would block on a full output pipe while this side waits on another.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input) {
  CommandResult result;
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the child from inheriting this side's pipe ends. If it held the write end of
  // its own input, it would never see the end of that input. The copies made by adddup2 on 0, 1
  // and 2 stay open.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno, which is why strerror gets rc below.
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here: while this process still held a write end, reading the
  // outputs would never reach their end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  } else {
    // A blocking write of more than the pipe has room for would stall the loop while the child
    // waits for its output to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  bool outOpen = true, errOpen = true;
  char buf[65536];
  // Runs until both outputs are closed, not until the child exits; a grandchild that inherited
  // them keeps it going.
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    nfds_t n = in[1] >= 0 ? 3 : 2;
    // poll skips negative descriptors, so a finished output keeps its slot and the indexes below
    // stay fixed.
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (poll(fds, n, -1) < 0) break;
    if (n == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = write(in[1], input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (w < 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read too, since bytes may still be in the pipe; the read that returns 0 marks
      // the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(r));
      }
    }
  }
  // The child may close its outputs before it has taken all the input.
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Standard input is not redirected, so the child shares the test's. When the start fails, pid_
// stays -1 and the other methods do nothing.
BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

void BackgroundProcess::Kill() { Stop(SIGKILL); }

// Does not reap the child, so pid_ stays valid for a later Stop or WaitEnd.
void BackgroundProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

void BackgroundProcess::Stop(int signal) {
  // Besides making repeated calls harmless, this keeps -1 from kill, where it would address every
  // process the caller may signal.
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // Waits without a limit, so the signal must be one that ends the program.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The result is the raw wait status: on Linux an exit code of 1 appears as 256. A limit of 0
// checks once.
int BackgroundProcess::WaitEnd(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the id may be given to another process; clearing it stops the destructor from
      // signalling that one.
      pid_ = -1;
      return status;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    // Polling the child's end: waitpid has no timeout of its own.
    usleep(10000);
  }
}

LockedFolder::LockedFolder(std::string folder) : folder_(std::move(folder)) {
  ::chmod(folder_.c_str(), 0555);
  if (::geteuid() == 0) immutable_ = Run({"chattr", "+i", folder_}).status == 0;
  std::string probe = folder_ + "/.lock-probe";
  // Tries a real file creation, because neither chmod's nor chattr's success proves that the
  // folder refuses new files.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  }
  locked_ = fd < 0;
}

LockedFolder::~LockedFolder() {
  // The attribute has to go first: the mode of an immutable folder cannot be changed.
  if (immutable_) Run({"chattr", "-i", folder_});
  ::chmod(folder_.c_str(), 0755);
}

void AgeTemporaryFiles(const std::string& folder) {
  const time_t old = ::time(nullptr) - 120;
  const timeval times[2] = {{.tv_sec = old, .tv_usec = 0}, {.tv_sec = old, .tv_usec = 0}};
  for (const auto& [name, size] : TemporaryFiles(folder)) {
    ::utimes((folder + "/" + name).c_str(), times);
  }
}

SmallDisk::SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
  std::filesystem::create_directories(folder);
  // Mounting needs privileges. Without them the folder stays an ordinary one and mounted_ is
  // false, so the destructor unmounts nothing.
  mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount(folder_.c_str());
}

}  // namespace lumo::test
