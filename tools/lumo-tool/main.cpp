// lumo-tool: the scriptable companion of the player. It runs the player's
// own code paths from the command line, for users, tests and benchmarks.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "command.h"

namespace lumo::tool {
namespace {

// ToolCommand objects in several files register before main, in no fixed order between files. A
// static inside the function exists from the first call, whichever file makes it. The map also
// keeps the help sorted by name.
std::map<std::string, const ToolCommand*>& Registry() {
  static std::map<std::string, const ToolCommand*> commands;
  return commands;
}

void PrintHelp() {
  std::fprintf(stderr, "usage: lumo-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& [name, command] : Registry()) {
    std::fprintf(stderr, "  %s %s\n      %s\n", name.c_str(), command->usage, command->help);
  }
}

}  // namespace

// Stores the object's address, so a ToolCommand must live as long as the program; a second one of
// the same name would replace the first.
ToolCommand::ToolCommand(const char* name, const char* usage, const char* help, CommandFn run)
    : name(name), usage(usage), help(help), run(run) {
  Registry()[name] = this;
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "lumo-tool: %s\n", message.c_str());
  return status;
}

int Usage(const char* name) {
  auto it = Registry().find(name);
  if (it != Registry().end()) {
    std::fprintf(stderr, "usage: lumo-tool %s %s\n", it->second->name, it->second->usage);
  }
  return 2;
}

}  // namespace lumo::tool

int main(int argc, char** argv) {
  using namespace lumo::tool;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    // Help that was asked for is a success; a call without a command is a usage error.
    return argc < 2 ? 2 : 0;
  }
  auto it = Registry().find(argv[1]);
  if (it == Registry().end()) {
    std::fprintf(stderr, "lumo-tool: unknown command '%s'\n", argv[1]);
    PrintHelp();
    return 2;
  }
  Args args;
  for (int i = 2; i < argc; ++i) {
    // Only the first "--" is dropped. In "play -- --x.m4a" operandsFrom becomes 0, so "--x.m4a" is
    // a song, not an option.
    if (args.operandsFrom == static_cast<size_t>(-1) && std::strcmp(argv[i], "--") == 0) {
      args.operandsFrom = args.size();
    } else {
      args.emplace_back(argv[i]);
    }
  }
  return it->second->run(args);
}
