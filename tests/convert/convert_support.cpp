/*
 * Makes the test tones with ffmpeg and reads the process table under /proc for the conversion
 * tests. ChildPids and ProcessAlive both rest on ReadStat, which treats a process that has
 * vanished as a plain false. A zombie still counts as a child but not as alive, so a program
 * nobody waited for is noticed.
 */
#include "convert_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace lumo::test {

namespace {

// The state letter and parent id from /proc/PID/stat; false when gone.
bool ReadStat(const std::string& pid, char* state, int* parent) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  size_t close = line.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  return static_cast<bool>(rest >> *state >> *parent);
}

}  // namespace

void MakeTone(const std::string& path, int seconds, const std::vector<std::string>& metadata) {
  std::vector<std::string> argv{
      "ffmpeg",   "-v", "error",
      "-nostdin", "-y", "-f",
      "lavfi",    "-i", "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds),
      "-ac",      "2"};
  // ffmpeg applies options to the output named after them, so the metadata has to come before the
  // path.
  argv.insert(argv.end(), metadata.begin(), metadata.end());
  argv.push_back(path);
  auto made = Run(argv);
  EXPECT_EQ(made.status, 0) << made.err;
}

std::vector<int> ChildPids() {
  // The link /proc/self resolves to the reader's own process id.
  int self = std::stoi(std::filesystem::read_symlink("/proc/self").string());
  std::vector<int> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // A process can end between the listing and this read; it is then skipped.
    if (ReadStat(name, &state, &parent) && parent == self) children.push_back(std::stoi(name));
  }
  // Directory order is unspecified, so sorting makes the result comparable.
  std::sort(children.begin(), children.end());
  return children;
}

bool ProcessAlive(int pid) {
  char state = 0;
  int parent = 0;
  return ReadStat(std::to_string(pid), &state, &parent) && state != 'Z' && state != 'X';
}

}  // namespace lumo::test
