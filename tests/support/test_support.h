#pragma once
// Helpers shared by every test executable: the shared media folder,
// temporary folders, and running real programs as independent oracles.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lumo::test {

// The folder made by tests/data/make-media.sh. Each of these three can be
// overridden by its environment variable (LUMO_TESTDATA, LUMO_TOOL, LUMO_SOURCE).
std::string TestData(const std::string& name = "");
// lumo-tool's path.
std::string ToolPath();
// The source tree.
std::string SourceDir();
// Every file of the real-world test material from other projects
// ("shared/peer-data" beside the source tree or a parent of it, or
// $LUMO_PEER_DATA), sorted; empty when it is absent.
std::vector<std::string> PeerDataFiles();
// That material's folder ("" when it is absent).
std::string PeerDataDir();

// A fresh folder removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct CommandResult {
  int status = -1;  // exit status, or -1 when the program did not end normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv (no shell), feeding `input` to its standard input.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input = "");

// A program started in the background (no shell, output discarded); it is
// killed with SIGKILL when the object dies, unless Kill ran before. On
// Windows every ending is TerminateProcess, whatever the signal, and
// WaitEnd gives the exit code.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess() { Kill(); }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  bool started() const { return pid_ > 0; }
  // SIGKILL, then waits for the end; harmless when already killed.
  void Kill();
  // Waits up to `limit` for the program to end by itself: its wait status
  // (as waitpid gives it), or -1 when it still runs.
  int WaitEnd(std::chrono::milliseconds limit);
  // Sends `signal` (SIGTERM lets a server clean up), then waits for the end.
  void Stop(int signal);
  // Sends `signal` and returns at once.
  void Signal(int signal);

 private:
  intptr_t pid_ = -1;  // the process id (Linux) or its HANDLE (Windows)
};

// A folder made to refuse new files and renames for the object's life
// (mode 0555, and for root, whom modes do not stop, the immutable
// attribute). `locked()` is false when neither holds on this file system
// (always on Windows, where wine keeps no access rights).
class LockedFolder {
 public:
  explicit LockedFolder(std::string folder);
  ~LockedFolder();
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool locked() const { return locked_; }

 private:
  std::string folder_;
  bool immutable_ = false;
  bool locked_ = false;
};

// A small file system that fills up, mounted on `folder` (made when
// missing) for the object's life, where the system allows mounting one
// (`mounted()` says; never on Windows).
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder, const std::string& size = "64k");
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// The program's temporary files in `folder` (IsTemporaryFileName), with
// their sizes.
std::vector<std::pair<std::string, uintmax_t>> TemporaryFiles(const std::string& folder);
// Makes every temporary file in the folder look two minutes old: left by
// a writer that was killed long ago.
void AgeTemporaryFiles(const std::string& folder);

// A path in the form used inside (UTF-8, "/" between names) as the
// standard library's path, and back: the same bytes on Linux; on Windows
// through UTF-16, whatever the code page, and "\\" turned into "/".
std::filesystem::path FsPath(const std::string& path);
std::string PathString(const std::filesystem::path& path);

std::string ReadFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Decodes any audio file to interleaved 16-bit PCM with ffmpeg.
std::vector<int16_t> FfmpegDecode(const std::string& path, int channels = 0);
// Reads the data chunk of a 16-bit PCM WAV file.
std::vector<int16_t> WavSamples(const std::string& path);

// Signal-to-noise ratio (dB) of `test` against `reference` after finding the
// best alignment within +/- maxShift frames; `aligned` receives the shift.
double BestAlignedSnr(const std::vector<int16_t>& reference, const std::vector<int16_t>& test,
                      int channels, int maxShift, int* aligned = nullptr);

}  // namespace lumo::test
