#pragma once
// lumo-tool's sub-commands. Each cmd_*.cpp file defines one or more
// commands and registers them with a static ToolCommand object:
//
//   static ToolCommand probe{"probe", "FILE", "print the song's format", &RunProbe};
//
// A command returns the process exit status: 0 success, 1 a refusal that
// the caller may expect (documented per command), 2 usage, 3 failure.
#include <cstddef>
#include <string>
#include <vector>

namespace lumo::tool {

// A command's arguments, the "--" that ends the options taken out: from
// `operandsFrom` on, every argument is an operand, whatever it begins with.
struct Args : std::vector<std::string> {
  using std::vector<std::string>::vector;
  size_t operandsFrom = static_cast<size_t>(-1);
  // True when argument i is an option: it begins with "--" and comes
  // before the end of the options.
  bool IsOption(size_t i) const {
    return i < operandsFrom && i < size() && (*this)[i].rfind("--", 0) == 0;
  }
};
using CommandFn = int (*)(const Args& args);

struct ToolCommand {
  ToolCommand(const char* name, const char* usage, const char* help, CommandFn run);
  const char* name;
  const char* usage;
  const char* help;
  CommandFn run;
};

// Prints "lumo-tool: MESSAGE" to stderr and returns status.
int Fail(const std::string& message, int status = 3);
// Prints the usage line of the named command to stderr and returns 2.
int Usage(const char* name);

}  // namespace lumo::tool
