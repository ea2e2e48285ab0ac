// Child programs are not started by the Windows build yet: Start refuses
// as it does for a missing program, so the converter reports the program
// it could not start.
#include "platform/child_process.h"

namespace lumo {

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  std::string line = "Unable to start " + CommandLineOf(argv) + "\n";
  OnStdout(std::string_view(line.c_str(), line.size()));
  return false;
}

bool ChildProcess::IsRunning() const { return false; }

bool ChildProcess::WaitForExit(int timeoutMs) { return true; }

void ChildProcess::Close() {}

}  // namespace lumo
