// The test helpers' Windows side: programs through the player's own
// ChildProcess (CreateProcessW in a job object), folders in the user's
// temporary folder, file times by SetFileTime, paths through UTF-16.
// Wine keeps no access rights and mounts nothing: LockedFolder and
// SmallDisk report that they do not hold, and their tests skip.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/child_process.h"
#include "platform/new_files.h"
#include "platform/win32/wide_text.h"
#include "support/test_support.h"

namespace lumo::test {

std::filesystem::path FsPath(const std::string& path) {
  return std::filesystem::path(WideOf(path));
}

std::string PathString(const std::filesystem::path& path) {
  return InnerPathOfWide(path.native());
}

TempDir::TempDir() {
  wchar_t folder[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  // GetTempPathW returns 0 on failure and the size needed when the buffer is too small.
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::string base = InnerPathOfWide(std::wstring_view(folder, n));
  // The system's path ends in a separator; dropping it avoids a doubled "/" in the names built
  // below.
  if (!base.empty() && base.back() == '/') base.pop_back();
  // The process id in the seed sets test programs running at once apart.
  std::mt19937 random(std::random_device{}() ^ GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = base + "/lumo-test-" + RandomNamePart(random);
    // Creation fails for a name that exists, so success means the folder is new. A clash just
    // leads to the next of 100 attempts.
    if (CreateDirectoryW(WideOf(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FsPath(path_), ec);
}

namespace {

// A program whose output is kept (Run) or dropped (BackgroundProcess).
class Program : public ChildProcess {
 public:
  explicit Program(bool keep) : keep_(keep) {}
  // Closes here and not only in the base class, because the output callbacks use mutex_ and the
  // strings, which are destroyed before the base destructor runs.
  ~Program() override { Close(); }
  std::string Out() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return out_;
  }
  std::string Err() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return err_;
  }

 protected:
  void OnStdout(std::string_view chunk) override { Keep(&out_, chunk); }
  void OnStderr(std::string_view chunk) override { Keep(&err_, chunk); }

 private:
  void Keep(std::string* to, std::string_view chunk) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A dropped chunk is still received, so nothing piles up in memory during a long background
    // run.
    if (keep_) to->append(chunk);
  }
  const bool keep_;
  mutable std::mutex mutex_;
  std::string out_, err_;
};

// Undoes the cast in BackgroundProcess's constructor; valid only while pid_ is greater than 0.
Program* ProgramOf(intptr_t id) { return reinterpret_cast<Program*>(id); }

}  // namespace

CommandResult Run(const std::vector<std::string>& argv, const std::string& input) {
  CommandResult result;
  Program program(true);
  // Input is requested before Start and only when there is some to write.
  if (!input.empty()) program.KeepInputOpen();
  if (!program.Start(argv)) {
    result.err = "cannot start " + (argv.empty() ? std::string() : argv[0]);
    return result;
  }
  if (!input.empty()) {
    program.WriteInput(input);
    program.CloseInput();
  }
  program.WaitForExit();
  program.Close();
  result.status = program.ExitStatus();
  result.out = program.Out();
  result.err = program.Err();
  return result;
}

// pid_ holds the Program.
BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  // Allocated on the heap because pid_ owns it from a successful Start until Stop deletes it.
  auto* program = new Program(false);
  if (program->Start(argv)) {
    pid_ = reinterpret_cast<intptr_t>(program);
  } else {
    delete program;
  }
}

void BackgroundProcess::Kill() { Stop(0); }

// The signal number is ignored. The Program is closed but not deleted, so pid_ remains valid and
// the later Stop still frees it.
void BackgroundProcess::Signal(int signal) {
  if (pid_ > 0) ProgramOf(pid_)->Close();
}

void BackgroundProcess::Stop(int signal) {
  if (pid_ <= 0) return;
  // The destructor closes the program; clearing pid_ then keeps a second Stop, or the Kill in the
  // destructor, from deleting it twice.
  delete ProgramOf(pid_);
  pid_ = -1;
}

int BackgroundProcess::WaitEnd(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  Program* program = ProgramOf(pid_);
  // On a timeout the Program is kept, so the caller can wait again or stop it.
  if (!program->WaitForExit(static_cast<int>(limit.count()))) return -1;
  // Read before Stop, which deletes the object holding it.
  int status = program->ExitStatus();
  Stop(0);
  return status;
}

LockedFolder::LockedFolder(std::string folder) : folder_(std::move(folder)) {}
LockedFolder::~LockedFolder() = default;

SmallDisk::SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
  // The folder is made even though nothing is mounted, so paths in it stay usable.
  std::filesystem::create_directories(FsPath(folder));
}
SmallDisk::~SmallDisk() = default;

void AgeTemporaryFiles(const std::string& folder) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  // The two 32-bit halves are joined so that the subtraction can borrow from the high one.
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= 120ull * 10000000ull;  // two minutes in 100 ns
  const FILETIME old{.dwLowDateTime = t.LowPart, .dwHighDateTime = t.HighPart};
  for (const auto& [name, size] : TemporaryFiles(folder)) {
    // Asks only for the right to change attributes and shares everything, so a file that another
    // handle holds open can still be aged if that handle's sharing allows it.
    OwnedHandle file(CreateFileW(WideOf(folder + "/" + name).c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    // The null pointer leaves the creation time as it is; a file that could not be opened is
    // skipped.
    if (file.ok()) SetFileTime(file.get(), nullptr, &old, &old);
  }
}

}  // namespace lumo::test
