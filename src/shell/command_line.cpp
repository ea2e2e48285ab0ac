/*
 * Sorts the arguments in one pass: files are gathered by index, while a help, version or unknown
 * option returns at once with a fresh result, so files seen before it are dropped.
 */
#include "shell/command_line.h"

#include "lumo_version.h"

namespace lumo {

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only the first "--" is swallowed; with options off, a second one falls through to the files,
    // as does "--help" after it.
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      return {CommandLine::Action::kHelp, {}, {}};
    } else if (options && (a == "--version" || a == "-V")) {
      return {CommandLine::Action::kVersion, {}, {}};
    } else if (options && a.size() > 1 && a[0] == '-') {
      // The size test lets a lone "-" pass as a file.
      return {CommandLine::Action::kRefuse, {}, a};
    } else {
      line.files.push_back(i);
    }
  }
  return line;
}

std::string HelpText() {
  return "Usage: lumo [OPTION]... [FILE]...\n"
         "Plays M4A (AAC) songs; other audio files are converted to M4A first.\n"
         "The FILEs (or the songs of a folder) are added to the playlist and the\n"
         "last one plays; when a player runs already, it takes them.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "  -V, --version  print the version and exit\n"
         "  --             end of the options: what follows are files\n";
}

std::string VersionText() { return std::string("Lumo ") + LUMO_VERSION + "\n"; }

}  // namespace lumo
