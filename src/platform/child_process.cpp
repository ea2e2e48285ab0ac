// What the child process classes of both systems share.
#include "platform/child_process.h"

namespace lumo {

ChildProcess::~ChildProcess() { Close(); }

std::string ChildProcess::CommandLineOf(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    line += quote ? "\"" + arg + "\"" : arg;
  }
  return line;
}

}  // namespace lumo
