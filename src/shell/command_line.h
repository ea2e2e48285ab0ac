#pragma once
// The player's command line: lumo [OPTION]... [FILE]...
// --help and --version answer on standard output and end the start; "--"
// ends the options (every argument after it is a file, also one whose name
// begins with "-"); any other argument that begins with "-" before it is
// refused.
#include <string>
#include <vector>

namespace lumo {

struct CommandLine {
  enum class Action { kPlay, kHelp, kVersion, kRefuse };
  Action action = Action::kPlay;
  std::vector<size_t> files;  // indexes into the arguments, in order
  std::string refused;        // the option refused
};

// `args`: the arguments after the program's name.
CommandLine ReadCommandLine(const std::vector<std::string>& args);
// What --help and --version print (each ends with a newline).
std::string HelpText();
std::string VersionText();

}  // namespace lumo
